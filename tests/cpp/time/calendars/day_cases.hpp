#pragma once
// Tables of (date, weekday, business day or not) for the market rule sets.
// Each row states the weekday too, so that a mistyped date in a table shows
// up as such instead of as a wrong holiday.

#include <gtest/gtest.h>

#include <initializer_list>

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

inline void expect_days(const Calendar& calendar, std::initializer_list<DayCase> cases) {
    for (const DayCase& c : cases) {
        const Date date(c.day, c.month, c.year);
        EXPECT_EQ(date.weekday(), c.weekday) << "table row " << date;
        EXPECT_EQ(calendar.is_business_day(date), c.business_day) << calendar.name() << " on " << date;
    }
}

}  // namespace kestrone::testing
