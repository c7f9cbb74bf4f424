#pragma once
// Tables of (date, weekday, business day or not) for the market rule sets.
// Each row states the weekday too, so that a mistyped date in a table shows
// up as such instead of as a wrong holiday.

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "errors.hpp"
#include "time/calendar.hpp"
#include "time/date.hpp"

namespace kestrone::testing {

struct DayCase {
    int day;
    int month;
    int year;
    Weekday weekday;
    bool business_day;
};

inline constexpr bool H = false;  // holiday
inline constexpr bool B = true;   // business day

inline void expect_days(const Calendar& calendar, std::initializer_list<DayCase> cases) {
    for (const DayCase& c : cases) {
        const Date date(c.day, c.month, c.year);
        EXPECT_EQ(date.weekday(), c.weekday) << "table row " << date;
        EXPECT_EQ(calendar.is_business_day(date), c.business_day) << calendar.name() << " on " << date;
    }
}

// A date past a market's tables is refused with this message, weekends included.
inline void expect_refused(const Calendar& c, Date date, const std::string& message) {
    try {
        (void)c.is_business_day(date);
        ADD_FAILURE() << c.name() << ": no error on " << date;
    } catch (const KestroneError& e) {
        EXPECT_EQ(e.message(), message) << date;
    }
}

}  // namespace kestrone::testing
