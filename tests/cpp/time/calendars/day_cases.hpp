#pragma once
// Tables of (date, weekday, business day or not) for the market rule sets.
// Each row states the weekday too, so that a mistyped date in a table shows
// up as such instead of as a wrong holiday.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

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

// Two markets of one country side by side.
struct PairCase {
    int day;
    int month;
    int year;
    Weekday weekday;
    bool first;
    bool second;
};

inline void expect_pair(const Calendar& first, const Calendar& second, std::initializer_list<PairCase> cases) {
    for (const PairCase& c : cases) {
        const Date date(c.day, c.month, c.year);
        EXPECT_EQ(date.weekday(), c.weekday) << "table row " << date;
        EXPECT_EQ(first.is_business_day(date), c.first) << first.name() << " on " << date;
        EXPECT_EQ(second.is_business_day(date), c.second) << second.name() << " on " << date;
    }
}

struct YearRow {
    int year;
    const char* dates;  // "Jan 19, 20; Feb 3", as published
};

// The rows as published, one line per year, read into dates.
inline std::vector<Date> read_rows(const std::vector<YearRow>& rows) {
    static constexpr std::string_view months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::vector<Date> dates;
    for (const YearRow& row : rows) {
        std::string_view text = row.dates;
        while (!text.empty()) {
            const std::size_t end = std::min(text.find(';'), text.size());
            std::string group(text.substr(0, end));
            text.remove_prefix(end == text.size() ? end : end + 1);
            while (!group.empty() && group.front() == ' ') group.erase(0, 1);
            const auto month = std::find(std::begin(months), std::end(months), group.substr(0, 3)) - months + 1;
            const char* p = group.c_str() + 3;
            while (*p != '\0') {
                char* next = nullptr;
                dates.emplace_back(static_cast<int>(std::strtol(p, &next, 10)), static_cast<int>(month), row.year);
                p = next;
                while (*p == ',' || *p == ' ') ++p;
            }
        }
    }
    return dates;
}

// Every holiday of one year that is not a weekend day, as published
// ("Jan 1; Mar 29; Apr 1"): a missing row and an extra row both show.
inline void expect_year_holidays(const Calendar& calendar, int year, const char* dates) {
    EXPECT_EQ(calendar.holiday_list(Date(1, 1, year), Date(31, 12, year), false), read_rows({{year, dates}}))
        << calendar.name() << " in " << year;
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
