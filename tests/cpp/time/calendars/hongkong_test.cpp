/*
 * Checks the calendar returned by hong_kong() against hand-worked dates: fixed holidays and their
 * Sunday-to-Monday moves, the extra closings after a weekend Christmas, the tabulated dates of
 * 2004 to 2025, two whole-year holiday lists, and the refusal of any year after 2025. Most cases
 * go through expect_days, whose rows give day, month and year, the weekday that date falls on, and
 * H for an expected holiday or B for an expected business day. The year lists compare the
 * calendar's full output, so one missing or extra date fails the test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "day_cases.hpp"
#include "time/calendars/hongkong.hpp"

namespace {

using namespace kestrone;
using namespace kestrone::calendars;
using enum Weekday;
using kestrone::testing::B;
using kestrone::testing::expect_days;
using kestrone::testing::H;
using kestrone::testing::expect_refused;


// Covers the fixed rules that hold with or without a table. A fixed holiday on a Sunday closes the
// following Monday (1 May 2022, 1 October 2017, 1 January 2023, 1 July 2018), while the day after
// a fixed weekday holiday stays open, as Tuesday 2 May 2023 shows. Good Friday, Easter Monday and
// 26 December still close in 2003, before the table starts, and 31 December is an ordinary
// business day.
TEST(HongKongCalendar, FixedHolidaysAndTheirMondays) {
    const Calendar c = hong_kong();
    // The name is compared as an exact string, so any change to the calendar's name text must be
    // matched here.
    EXPECT_EQ(c.name(), "Hong Kong stock exchange");
    // 27 December closes on a Tuesday after a Sunday Christmas (2011, 2016, 2022) and on a Monday
    // after a Saturday one (2021). Friday 2 October 2020 closes only because the table lists it,
    // and Monday 3 February 2003 trades because no table covers that year.
    expect_days(c, {
                       {2, 5, 2022, Monday, H},      // 1 May a Sunday
                       {2, 5, 2023, Tuesday, B},
                       {27, 12, 2011, Tuesday, H},   // first weekday after a weekend Christmas
                       {27, 12, 2016, Tuesday, H},
                       {27, 12, 2021, Monday, H},
                       {27, 12, 2022, Tuesday, H},
                       {2, 10, 2020, Friday, H},     // tabulated
                       {2, 10, 2017, Monday, H},     // 1 October a Sunday
                       {3, 2, 2003, Monday, B},      // no table before 2004
                       {2, 1, 2023, Monday, H},
                       {2, 7, 2018, Monday, H},
                       {18, 4, 2003, Friday, H},     // Good Friday and Easter Monday
                       {21, 4, 2003, Monday, H},
                       {26, 12, 2003, Friday, H},
                       {31, 12, 2025, Wednesday, B},
                   });
}

// 2024, worked out by hand: the fixed holidays on weekdays (1 January,
// Good Friday 29 March, Easter Monday 1 April, 1 May, 1 July, 1 October,
// 25 and 26 December) and the seven tabulated dates.
TEST(HongKongCalendar, HolidaysOf2024) {
    // Fifteen dates in ascending order: the eight fixed weekday holidays named above plus the
    // seven tabulated ones (12 and 13 February, 4 April, 15 May, 10 June, 18 September, 11
    // October). 2024 needs no weekend moves, since 1 January, 1 May, 1 July, 1 October and 25 and
    // 26 December all fall on weekdays.
    const std::vector<Date> expected = {
        Date(1, 1, 2024),  Date(12, 2, 2024), Date(13, 2, 2024), Date(29, 3, 2024), Date(1, 4, 2024),
        Date(4, 4, 2024),  Date(1, 5, 2024),  Date(15, 5, 2024), Date(10, 6, 2024), Date(1, 7, 2024),
        Date(18, 9, 2024), Date(1, 10, 2024), Date(11, 10, 2024), Date(25, 12, 2024), Date(26, 12, 2024),
    };
    // The whole vector is compared, so holiday_list must return the range's holidays in date order
    // without duplicates, and it must include the range's first day, 1 January.
    EXPECT_EQ(hong_kong().holiday_list(Date(1, 1, 2024), Date(31, 12, 2024)), expected);
}

// The first weekday after Christmas Day closes in every year: Monday
// 27 December after a Saturday Christmas, Tuesday 27 December after a Sunday
// one. And the table's corrected rows.
TEST(HongKongCalendar, DayAfterWeekendChristmasAndCorrectedTableRows) {
    // Saturday-Christmas years (2004, 2010, 2021) close Monday 27 December. Sunday-Christmas years
    // (2005, 2011, 2022) close Monday 26 and Tuesday 27, and Wednesday 28 stays open. When
    // Christmas falls on a weekday, as on Monday in 2023 or Wednesday in 2019, 27 December trades.
    // The 1999 and 1994 rows show the rule runs without a table. The later rows pin single table
    // entries: 2 October 2012, Monday 13 May 2019 and Tuesday 6 April 2021 close, while Thursday
    // 10 May 2012 must stay open.
    expect_days(hong_kong(), {
                                 {27, 12, 2004, Monday, H},
                                 {27, 12, 2010, Monday, H},
                                 {27, 12, 2021, Monday, H},
                                 {27, 12, 2005, Tuesday, H},
                                 {27, 12, 2011, Tuesday, H},
                                 {27, 12, 2022, Tuesday, H},
                                 {28, 12, 2022, Wednesday, B},
                                 {27, 12, 2023, Wednesday, B},  // Christmas a Monday
                                 {27, 12, 2019, Friday, B},
                                 {27, 12, 1999, Monday, H},     // before the table too
                                 {27, 12, 1994, Tuesday, H},
                                 {2, 10, 2012, Tuesday, H},     // Mid-Autumn's next day on National Day
                                 {13, 5, 2019, Monday, H},      // Buddha's Birthday on a Sunday
                                 {6, 4, 2021, Tuesday, H},      // Ching Ming on a Sunday, then Easter Monday
                                 {10, 5, 2012, Thursday, B},    // Buddha's Birthday 2012 was a Saturday
                                 {3, 2, 2003, Monday, B},       // no table before 2004
                             });
}

// 2022 by hand: Good Friday 15 April and Easter Monday 18 April, 2 May
// (1 May a Sunday), 1 July, 26 and 27 December (Christmas a Sunday), with
// the eight tabulated dates; 1 January and 1 October fell on a Saturday.
TEST(HongKongCalendar, HolidaysOf2022) {
    // The expected string names months by short name, separates days with commas and months with
    // semicolons. For 2022 it holds 14 dates: the 6 fixed closings named above and 8 tabulated
    // ones (1 to 3 February, 5 April, 9 May, 3 June, 12 September, 4 October). Saturday 1 January
    // and Saturday 1 October are absent because a Saturday holiday is not moved.
    kestrone::testing::expect_year_holidays(
        hong_kong(), 2022, "Feb 1, 2, 3; Apr 5, 15, 18; May 2, 9; Jun 3; Jul 1; Sep 12; Oct 4; Dec 26, 27");
}

// One row per tabulated date from 2004 to 2025, grouped by year and each given with its weekday.
// Every row expects a closure except Thursday 10 May 2012, which must come back as a business day,
// so one wrong entry in any year fails here.
TEST(HongKongCalendar, TabulatedDatesAnswerAsPublished) {
    expect_days(hong_kong(), {
                    {22, 1, 2004, Thursday, H}, {23, 1, 2004, Friday, H}, {5, 4, 2004, Monday, H},
                    {26, 5, 2004, Wednesday, H}, {22, 6, 2004, Tuesday, H}, {29, 9, 2004, Wednesday, H},
                    {22, 10, 2004, Friday, H},
                    {9, 2, 2005, Wednesday, H}, {10, 2, 2005, Thursday, H}, {11, 2, 2005, Friday, H},
                    {5, 4, 2005, Tuesday, H}, {16, 5, 2005, Monday, H}, {19, 9, 2005, Monday, H},
                    {11, 10, 2005, Tuesday, H},
                    {30, 1, 2006, Monday, H}, {31, 1, 2006, Tuesday, H}, {5, 4, 2006, Wednesday, H},
                    {5, 5, 2006, Friday, H}, {31, 5, 2006, Wednesday, H}, {30, 10, 2006, Monday, H},
                    {19, 2, 2007, Monday, H}, {20, 2, 2007, Tuesday, H}, {5, 4, 2007, Thursday, H},
                    {24, 5, 2007, Thursday, H}, {19, 6, 2007, Tuesday, H}, {26, 9, 2007, Wednesday, H},
                    {19, 10, 2007, Friday, H},
                    {7, 2, 2008, Thursday, H}, {8, 2, 2008, Friday, H}, {4, 4, 2008, Friday, H},
                    {12, 5, 2008, Monday, H}, {9, 6, 2008, Monday, H}, {15, 9, 2008, Monday, H},
                    {7, 10, 2008, Tuesday, H},
                    {26, 1, 2009, Monday, H}, {27, 1, 2009, Tuesday, H}, {28, 1, 2009, Wednesday, H},
                    {28, 5, 2009, Thursday, H}, {26, 10, 2009, Monday, H},
                    {15, 2, 2010, Monday, H}, {16, 2, 2010, Tuesday, H}, {6, 4, 2010, Tuesday, H},
                    {21, 5, 2010, Friday, H}, {16, 6, 2010, Wednesday, H}, {23, 9, 2010, Thursday, H},
                    {3, 2, 2011, Thursday, H}, {4, 2, 2011, Friday, H}, {5, 4, 2011, Tuesday, H},
                    {10, 5, 2011, Tuesday, H}, {6, 6, 2011, Monday, H}, {13, 9, 2011, Tuesday, H},
                    {5, 10, 2011, Wednesday, H}, {27, 12, 2011, Tuesday, H},
                    {23, 1, 2012, Monday, H}, {24, 1, 2012, Tuesday, H}, {25, 1, 2012, Wednesday, H},
                    {4, 4, 2012, Wednesday, H}, {10, 5, 2012, Thursday, B}, {2, 10, 2012, Tuesday, H},
                    {23, 10, 2012, Tuesday, H},
                    {11, 2, 2013, Monday, H}, {12, 2, 2013, Tuesday, H}, {13, 2, 2013, Wednesday, H},
                    {4, 4, 2013, Thursday, H}, {17, 5, 2013, Friday, H}, {12, 6, 2013, Wednesday, H},
                    {20, 9, 2013, Friday, H}, {14, 10, 2013, Monday, H},
                    {31, 1, 2014, Friday, H}, {3, 2, 2014, Monday, H}, {6, 5, 2014, Tuesday, H},
                    {2, 6, 2014, Monday, H}, {9, 9, 2014, Tuesday, H}, {2, 10, 2014, Thursday, H},
                    {19, 2, 2015, Thursday, H}, {20, 2, 2015, Friday, H}, {7, 4, 2015, Tuesday, H},
                    {25, 5, 2015, Monday, H}, {3, 9, 2015, Thursday, H}, {28, 9, 2015, Monday, H},
                    {21, 10, 2015, Wednesday, H},
                    {8, 2, 2016, Monday, H}, {9, 2, 2016, Tuesday, H}, {10, 2, 2016, Wednesday, H},
                    {4, 4, 2016, Monday, H}, {9, 6, 2016, Thursday, H}, {16, 9, 2016, Friday, H},
                    {10, 10, 2016, Monday, H}, {27, 12, 2016, Tuesday, H},
                    {30, 1, 2017, Monday, H}, {31, 1, 2017, Tuesday, H}, {4, 4, 2017, Tuesday, H},
                    {3, 5, 2017, Wednesday, H}, {30, 5, 2017, Tuesday, H}, {5, 10, 2017, Thursday, H},
                    {16, 2, 2018, Friday, H}, {19, 2, 2018, Monday, H}, {5, 4, 2018, Thursday, H},
                    {22, 5, 2018, Tuesday, H}, {18, 6, 2018, Monday, H}, {25, 9, 2018, Tuesday, H},
                    {17, 10, 2018, Wednesday, H},
                    {5, 2, 2019, Tuesday, H}, {6, 2, 2019, Wednesday, H}, {7, 2, 2019, Thursday, H},
                    {5, 4, 2019, Friday, H}, {13, 5, 2019, Monday, H}, {7, 6, 2019, Friday, H},
                    {7, 10, 2019, Monday, H},
                    {27, 1, 2020, Monday, H}, {28, 1, 2020, Tuesday, H}, {30, 4, 2020, Thursday, H},
                    {25, 6, 2020, Thursday, H}, {2, 10, 2020, Friday, H}, {26, 10, 2020, Monday, H},
                    {12, 2, 2021, Friday, H}, {15, 2, 2021, Monday, H}, {6, 4, 2021, Tuesday, H},
                    {19, 5, 2021, Wednesday, H},
                    {14, 6, 2021, Monday, H}, {22, 9, 2021, Wednesday, H}, {14, 10, 2021, Thursday, H},
                    {1, 2, 2022, Tuesday, H}, {2, 2, 2022, Wednesday, H}, {3, 2, 2022, Thursday, H},
                    {5, 4, 2022, Tuesday, H}, {9, 5, 2022, Monday, H}, {3, 6, 2022, Friday, H},
                    {12, 9, 2022, Monday, H}, {4, 10, 2022, Tuesday, H},
                    {23, 1, 2023, Monday, H}, {24, 1, 2023, Tuesday, H}, {25, 1, 2023, Wednesday, H},
                    {5, 4, 2023, Wednesday, H}, {26, 5, 2023, Friday, H}, {22, 6, 2023, Thursday, H},
                    {23, 10, 2023, Monday, H},
                    {12, 2, 2024, Monday, H}, {13, 2, 2024, Tuesday, H}, {4, 4, 2024, Thursday, H},
                    {15, 5, 2024, Wednesday, H}, {10, 6, 2024, Monday, H}, {18, 9, 2024, Wednesday, H},
                    {11, 10, 2024, Friday, H},
                    {29, 1, 2025, Wednesday, H}, {30, 1, 2025, Thursday, H}, {31, 1, 2025, Friday, H},
                    {4, 4, 2025, Friday, H}, {5, 5, 2025, Monday, H}, {7, 10, 2025, Tuesday, H},
                    {29, 10, 2025, Wednesday, H},
                });
}

// Every date from 1 January 2026 on must be refused, with an error whose text names the year.
// Saturday 3 January 2026 is refused too, so a weekend day past the horizon is not simply answered
// as a non-business day.
TEST(HongKongCalendar, RefusesYearsAfter2025) {
    // One calendar object answers all three dates, so each refusal must hold regardless of the
    // queries made before it.
    const Calendar c = hong_kong();
    // The dates cover the first day past the horizon, a weekend day just after it and a far date.
    // The message is rebuilt from d.year() on each pass, giving year 2026 for the first two dates
    // and year 2199 for the last.
    for (const Date d : {Date(3, 1, 2026), Date(1, 1, 2026), Date(31, 12, 2199)})
        expect_refused(c, d,
                       kestrone::format("Hong Kong public/lunar holidays are tabulated only through 2025 (matching "
                                        "Kestrone); year {} is beyond the supported horizon",
                                        d.year()));
}

}  // namespace
