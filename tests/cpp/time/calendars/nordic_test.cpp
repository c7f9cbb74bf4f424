/*
 * Checks the Danish, Norwegian, Swedish, Finnish and weekends-only calendars through two shared
 * helpers. expect_days checks single dates, each with its weekday and an H or B mark.
 * expect_year_holidays compares one year's weekday holidays with a month-by-day text. Each test
 * builds its calendar once and checks the name before the dates, and the dated rows sit on the
 * first or last year of a rule that changed.
 */
#include <gtest/gtest.h>

#include "day_cases.hpp"
#include "time/calendars/nordic.hpp"
#include "time/calendars/weekendsonly.hpp"

namespace {

using namespace kestrone;
using namespace kestrone::calendars;
using enum Weekday;
using kestrone::testing::B;
using kestrone::testing::expect_days;
using kestrone::testing::expect_year_holidays;
using kestrone::testing::H;

TEST(NordicCalendars, Denmark) {
    const Calendar c = denmark();
    EXPECT_EQ(c.name(), "Denmark");
    expect_days(c, {
                       {2, 5, 2008, Friday, B},  // day after Ascension from 2009
                       {22, 5, 2009, Friday, H},
                       {5, 5, 2023, Friday, H},  // General Prayer Day up to 2023
                       {26, 4, 2024, Friday, B},
                       {28, 3, 2024, Thursday, H},
                       {5, 6, 2024, Wednesday, H},
                       {31, 12, 2024, Tuesday, H},
                       {20, 5, 2024, Monday, H},
                   });
    // Easter 2024 is 31 March, so 28 and 29 March and 1 April are Maundy Thursday, Good Friday and
    // Easter Monday, and 9, 10 and 20 May are Ascension, the day after it and Whit Monday (Easter
    // plus 39, 40 and 50 days).
    expect_year_holidays(c, 2024, "Jan 1; Mar 28, 29; Apr 1; May 9, 10, 20; Jun 5; Dec 24, 25, 26, 31");
    // 5 May 2023 is General Prayer Day, which 2024 no longer has. 24 and 31 December 2023 are
    // Sundays, so they are absent from the weekday list.
    expect_year_holidays(c, 2023, "Apr 6, 7, 10; May 5, 18, 19, 29; Jun 5; Dec 25, 26");
}

TEST(NordicCalendars, Norway) {
    const Calendar c = norway();
    EXPECT_EQ(c.name(), "Norway");
    expect_days(c, {
                       {24, 12, 2001, Monday, B},  // Christmas Eve from 2002
                       {24, 12, 2002, Tuesday, H},
                       {17, 5, 2024, Friday, H},
                       {28, 3, 2024, Thursday, H},
                       {31, 12, 2024, Tuesday, B},
                       {9, 5, 2024, Thursday, H},
                   });
    // 17 May and 1 May are Norway's fixed May rows, and there is no 31 December, as the single-day
    // rows above also show.
    expect_year_holidays(c, 2024, "Jan 1; Mar 28, 29; Apr 1; May 1, 9, 17, 20; Dec 24, 25, 26");
}

TEST(NordicCalendars, Sweden) {
    const Calendar c = sweden();
    EXPECT_EQ(c.name(), "Sweden");
    expect_days(c, {
                       {31, 5, 2004, Monday, H},  // Whit Monday up to 2004
                       {16, 5, 2005, Monday, B},
                       {6, 6, 2005, Monday, H},  // National Day from 2005
                       {7, 6, 2004, Monday, B},
                       {21, 6, 2024, Friday, H},  // Midsummer Eve
                       {24, 6, 2024, Monday, B},
                       {31, 12, 2024, Tuesday, H},
                   });
    // 6 January 2024 is a Saturday and so not listed. Midsummer Eve is the Friday falling between
    // 19 and 25 June, which is 21 June in 2024 and 20 June in 2025.
    expect_year_holidays(c, 2024, "Jan 1; Mar 29; Apr 1; May 1, 9; Jun 6, 21; Dec 24, 25, 26, 31");
    expect_year_holidays(c, 2025, "Jan 1, 6; Apr 18, 21; May 1, 29; Jun 6, 20; Dec 24, 25, 26, 31");
}

TEST(NordicCalendars, Finland) {
    const Calendar c = finland();
    EXPECT_EQ(c.name(), "Finland");
    expect_days(c, {
                       {6, 12, 2024, Friday, H},
                       {21, 6, 2024, Friday, H},
                       {6, 1, 2023, Friday, H},
                       {20, 5, 2024, Monday, B},  // Whit Monday
                       {31, 12, 2024, Tuesday, B},
                   });
    // Finland has no Whit Monday and no 31 December. 6 January 2024 falls on a Saturday and 6
    // December 2025 on a Saturday, so neither appears in its year.
    expect_year_holidays(c, 2024, "Jan 1; Mar 29; Apr 1; May 1, 9; Jun 21; Dec 6, 24, 25, 26");
    expect_year_holidays(c, 2025, "Jan 1, 6; Apr 18, 21; May 1, 29; Jun 20; Dec 24, 25, 26");
}

TEST(WeekendsOnlyCalendar, EveryWeekdayIsABusinessDay) {
    const Calendar c = weekends_only();
    EXPECT_EQ(c.name(), "weekends only");
    expect_days(c, {
                       {1, 1, 2024, Monday, B},
                       {25, 12, 2024, Wednesday, B},
                       {29, 3, 2024, Friday, B},
                       {30, 3, 2024, Saturday, H},
                       {31, 3, 2024, Sunday, H},
                   });
    // Only Saturdays and Sundays are closed here, so no weekday is a holiday and the list is
    // empty.
    expect_year_holidays(c, 2024, "");
}

}  // namespace
