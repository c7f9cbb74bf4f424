/*
 * Tests the Thailand stock exchange and Jakarta stock exchange calendars through the shared
 * helpers of day_cases.hpp, with rows that give a date, its expected weekday and H for a holiday
 * or B for a business day. Each calendar is checked on its moving rules, on a whole year of
 * holidays worked out by hand, on every date of its table, and on refusing years past that table
 * with a formatted error. Every test builds its own calendar from the thailand() or indonesia()
 * factory, so no state is shared between tests and they may run in any order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "day_cases.hpp"
#include "time/calendars/indonesia.hpp"
#include "time/calendars/thailand.hpp"

namespace {

using namespace kestrone;
using namespace kestrone::calendars;
using enum Weekday;
using kestrone::testing::B;
using kestrone::testing::expect_days;
using kestrone::testing::H;
using kestrone::testing::expect_refused;


// Weekend holidays move to the following Monday, so Sunday 10 December 1905 gives Monday 11
// December and Saturday 6 April 2024 gives Monday 8 April. Some days stay open although a rule
// would close them: Songkran 2020, and Monday 25 October 2021, whose closing the table puts on
// Friday 22 October instead.
TEST(ThailandCalendar, SubstitutesAndOpenedDays) {
    const Calendar c = thailand();
    // The name is compared as an exact string, so any change to the calendar's display name breaks
    // this check.
    EXPECT_EQ(c.name(), "Thailand stock exchange");
    // Rows run from 1902 to 2024 so that both sides of each starting year are covered; for
    // example, King's Birthday is H on 28 July 2017 and B on 28 July 2016.
    expect_days(c, {
                       {13, 4, 2020, Monday, B},     // Songkran 2020 postponed
                       {14, 4, 2020, Tuesday, B},
                       {15, 4, 2020, Wednesday, B},
                       {15, 4, 2019, Monday, H},     // Songkran
                       {16, 4, 2019, Tuesday, H},    // 16 April on a Monday or a Tuesday
                       {25, 10, 2021, Monday, B},    // opened although 23 October was a Saturday
                       {22, 10, 2021, Friday, H},    // tabulated instead
                       {16, 4, 1906, Monday, H},
                       {16, 4, 1902, Wednesday, B},
                       {11, 12, 1905, Monday, H},    // 10 December a Sunday
                       {28, 7, 2017, Friday, H},     // King's Birthday from 2017
                       {28, 7, 2016, Thursday, B},
                       {17, 2, 2003, Monday, B},     // no table for 2003
                       {8, 4, 2024, Monday, H},      // 6 April a Saturday: the Monday two days on
                       {3, 1, 2022, Monday, H},      // 1 January a Saturday
                       {6, 5, 2019, Monday, H},      // Coronation Day from 2019, 4 May a Saturday
                       {4, 5, 2018, Friday, B},
                       {3, 6, 2019, Monday, H},      // Queen's Birthday from 2019
                       {4, 6, 2018, Monday, B},
                       {13, 10, 2017, Friday, H},    // Memorial Day from 2017
                       {13, 10, 2016, Thursday, B},
                       {31, 12, 2021, Friday, H},
                       {2, 1, 2023, Monday, H},      // 31 December 2022 a Saturday: only 1 January moves
                       {30, 12, 2022, Friday, B},
                   });
}

// 2024 by hand: 1 January; 6 April a Saturday, so Monday 8 April; Songkran
// 13-14 April on the weekend leaves Monday 15 and Tuesday 16 April; 1 May;
// 4 May a Saturday, so Monday 6 May; 3 June; 28 July a Sunday, so Monday
// 29 July; 12 August; 13 October a Sunday, so Monday 14 October; 23 October;
// 5 and 10 December; 31 December; and the four tabulated dates.
TEST(ThailandCalendar, HolidaysOf2024) {
    // There are eighteen dates. Fourteen come from the rules in the comment above, and four come
    // from the table: 26 February, 12 April, 22 May and 22 July. Songkran's 13 and 14 April fall
    // on the weekend and are left out, so the two-argument holiday_list is expected to return
    // weekday holidays only.
    const std::vector<Date> expected = {
        Date(1, 1, 2024),  Date(26, 2, 2024), Date(8, 4, 2024),   Date(12, 4, 2024),  Date(15, 4, 2024),
        Date(16, 4, 2024), Date(1, 5, 2024),  Date(6, 5, 2024),   Date(22, 5, 2024),  Date(3, 6, 2024),
        Date(22, 7, 2024), Date(29, 7, 2024), Date(12, 8, 2024),  Date(14, 10, 2024), Date(23, 10, 2024),
        Date(5, 12, 2024), Date(10, 12, 2024), Date(31, 12, 2024),
    };
    // Vector equality depends on order, so the expected dates must stay in ascending order, the
    // order holiday_list returns them in.
    EXPECT_EQ(thailand().holiday_list(Date(1, 1, 2024), Date(31, 12, 2024)), expected);
}

// New Year's Eve on a weekend gives the Tuesday, New Year's Day or its
// substitute taking the Monday. 3 January 2006 and 2 January 2024 are left
// open: the published calendars disagree on them.
TEST(ThailandCalendar, TuesdaysForAWeekendNewYearsEve) {
    // Worked case: 31 December 2011 is a Saturday, so Sunday 1 January 2012 moves to Monday 2
    // January and the Eve takes Tuesday 3 January. When 31 December is a Sunday, as in 2017, New
    // Year's Day already holds the Monday and the Eve takes Tuesday 2 January. Wednesday 3 January
    // 2018 stays open because the Eve's day is always the Tuesday.
    expect_days(thailand(), {
                                {2, 1, 2001, Tuesday, H},   // 31 December 2000 a Sunday
                                {2, 1, 2007, Tuesday, H},   // 31 December 2006 a Sunday
                                {3, 1, 2012, Tuesday, H},   // 31 December 2011 a Saturday
                                {3, 1, 2017, Tuesday, H},   // 31 December 2016 a Saturday
                                {2, 1, 2018, Tuesday, H},   // 31 December 2017 a Sunday
                                {3, 1, 2023, Tuesday, H},   // 31 December 2022 a Saturday
                                {3, 1, 2018, Wednesday, B},
                                {3, 1, 2006, Tuesday, B},
                                {2, 1, 2024, Tuesday, B},
                            });
}

// 2017 by hand: 1 January a Sunday, so Monday 2 January, and Tuesday
// 3 January for New Year's Eve; Chakri Day 6 April; Songkran 13-14 April
// (16 April a Sunday); 1 May; King's Birthday 28 July; 12 August a Saturday,
// so Monday 14 August; Memorial Day 13 October; 23 October; 5 December;
// 10 December a Sunday, so Monday 11 December (31 December a Sunday is lost);
// and the four tabulated dates.
TEST(ThailandCalendar, HolidaysOf2017) {
    // The string lists dates by month, with days separated by commas and months by semicolons. It
    // holds sixteen dates, and the four tabulated ones are 13 February, 10 May, 10 July and 26
    // October. Tuesday 3 January also appears among the table rows of the next test.
    kestrone::testing::expect_year_holidays(
        thailand(), 2017, "Jan 2, 3; Feb 13; Apr 6, 13, 14; May 1, 10; Jul 10, 28; Aug 14; Oct 13, 23, 26; Dec 5, 11");
}

// Every row must be a holiday that falls on the stated weekday. The weekday check catches a
// mistyped day or month before it can pass unnoticed as a holiday.
TEST(ThailandCalendar, EveryTabulatedDateIsAWeekdayHoliday) {
    // Rows are grouped into one run of lines per year, for 2000, 2001 and 2005 to 2025. No rows
    // are given for 2002 to 2004, which agrees with the B row for 17 February 2003 above. The New
    // Year's Eve Tuesdays sit on lines of their own.
    expect_days(thailand(), {
                    {21, 2, 2000, Monday, H}, {5, 5, 2000, Friday, H}, {17, 5, 2000, Wednesday, H},
                    {17, 7, 2000, Monday, H},
                    {2, 1, 2001, Tuesday, H},
                    {8, 2, 2001, Thursday, H}, {7, 5, 2001, Monday, H}, {8, 5, 2001, Tuesday, H},
                    {6, 7, 2001, Friday, H},
                    {23, 2, 2005, Wednesday, H}, {5, 5, 2005, Thursday, H}, {23, 5, 2005, Monday, H},
                    {1, 7, 2005, Friday, H}, {22, 7, 2005, Friday, H},
                    {13, 2, 2006, Monday, H}, {19, 4, 2006, Wednesday, H}, {5, 5, 2006, Friday, H},
                    {12, 5, 2006, Friday, H}, {12, 6, 2006, Monday, H}, {13, 6, 2006, Tuesday, H},
                    {11, 7, 2006, Tuesday, H},
                    {2, 1, 2007, Tuesday, H},
                    {5, 3, 2007, Monday, H}, {7, 5, 2007, Monday, H}, {31, 5, 2007, Thursday, H},
                    {30, 7, 2007, Monday, H}, {24, 12, 2007, Monday, H},
                    {21, 2, 2008, Thursday, H}, {5, 5, 2008, Monday, H}, {19, 5, 2008, Monday, H},
                    {1, 7, 2008, Tuesday, H}, {17, 7, 2008, Thursday, H},
                    {2, 1, 2009, Friday, H}, {9, 2, 2009, Monday, H}, {5, 5, 2009, Tuesday, H},
                    {8, 5, 2009, Friday, H}, {1, 7, 2009, Wednesday, H}, {6, 7, 2009, Monday, H},
                    {7, 7, 2009, Tuesday, H},
                    {1, 3, 2010, Monday, H}, {5, 5, 2010, Wednesday, H}, {20, 5, 2010, Thursday, H},
                    {21, 5, 2010, Friday, H}, {28, 5, 2010, Friday, H}, {1, 7, 2010, Thursday, H},
                    {26, 7, 2010, Monday, H}, {13, 8, 2010, Friday, H},
                    {18, 2, 2011, Friday, H}, {5, 5, 2011, Thursday, H}, {16, 5, 2011, Monday, H},
                    {17, 5, 2011, Tuesday, H}, {1, 7, 2011, Friday, H}, {15, 7, 2011, Friday, H},
                    {3, 1, 2012, Tuesday, H}, {7, 3, 2012, Wednesday, H}, {9, 4, 2012, Monday, H},
                    {7, 5, 2012, Monday, H}, {4, 6, 2012, Monday, H}, {2, 8, 2012, Thursday, H},
                    {25, 2, 2013, Monday, H}, {6, 5, 2013, Monday, H}, {24, 5, 2013, Friday, H},
                    {1, 7, 2013, Monday, H}, {22, 7, 2013, Monday, H}, {30, 12, 2013, Monday, H},
                    {14, 2, 2014, Friday, H}, {5, 5, 2014, Monday, H}, {13, 5, 2014, Tuesday, H},
                    {1, 7, 2014, Tuesday, H}, {11, 7, 2014, Friday, H}, {11, 8, 2014, Monday, H},
                    {2, 1, 2015, Friday, H}, {4, 3, 2015, Wednesday, H}, {4, 5, 2015, Monday, H},
                    {5, 5, 2015, Tuesday, H}, {1, 6, 2015, Monday, H}, {1, 7, 2015, Wednesday, H},
                    {30, 7, 2015, Thursday, H},
                    {22, 2, 2016, Monday, H}, {5, 5, 2016, Thursday, H}, {6, 5, 2016, Friday, H},
                    {20, 5, 2016, Friday, H}, {1, 7, 2016, Friday, H}, {18, 7, 2016, Monday, H},
                    {19, 7, 2016, Tuesday, H},
                    {3, 1, 2017, Tuesday, H},
                    {13, 2, 2017, Monday, H}, {10, 5, 2017, Wednesday, H}, {10, 7, 2017, Monday, H},
                    {26, 10, 2017, Thursday, H},
                    {2, 1, 2018, Tuesday, H},
                    {1, 3, 2018, Thursday, H}, {29, 5, 2018, Tuesday, H}, {27, 7, 2018, Friday, H},
                    {19, 2, 2019, Tuesday, H}, {20, 5, 2019, Monday, H}, {16, 7, 2019, Tuesday, H},
                    {10, 2, 2020, Monday, H}, {6, 5, 2020, Wednesday, H}, {6, 7, 2020, Monday, H},
                    {27, 7, 2020, Monday, H}, {4, 9, 2020, Friday, H}, {7, 9, 2020, Monday, H},
                    {11, 12, 2020, Friday, H},
                    {12, 2, 2021, Friday, H}, {26, 2, 2021, Friday, H}, {26, 5, 2021, Wednesday, H},
                    {26, 7, 2021, Monday, H}, {24, 9, 2021, Friday, H}, {22, 10, 2021, Friday, H},
                    {16, 2, 2022, Wednesday, H}, {16, 5, 2022, Monday, H}, {13, 7, 2022, Wednesday, H},
                    {29, 7, 2022, Friday, H}, {14, 10, 2022, Friday, H},
                    {3, 1, 2023, Tuesday, H},
                    {6, 3, 2023, Monday, H}, {5, 5, 2023, Friday, H}, {1, 8, 2023, Tuesday, H},
                    {29, 12, 2023, Friday, H},
                    {26, 2, 2024, Monday, H}, {12, 4, 2024, Friday, H}, {22, 5, 2024, Wednesday, H},
                    {22, 7, 2024, Monday, H},
                    {12, 2, 2025, Wednesday, H}, {12, 5, 2025, Monday, H}, {10, 7, 2025, Thursday, H},
                });
}

// The table ends with 2025. Any date from 2026 on must raise an error naming its year, instead of
// being answered from the fixed rules alone.
TEST(ThailandCalendar, RefusesYearsAfter2025) {
    // Tuesday 30 December 2025, in the last tabulated year, still gets a normal answer. This pins
    // the refusal to start exactly at 2026.
    EXPECT_TRUE(thailand().is_business_day(Date(30, 12, 2025)));
    // Saturday 3 January 2026 is refused just like the weekdays, so the year check has to come
    // before any weekend shortcut. The message is built with the date's own year, so each date
    // expects its own text.
    for (const Date d : {Date(1, 1, 2026), Date(3, 1, 2026), Date(31, 12, 2199)})
        expect_refused(thailand(), d,
                       kestrone::format("Thailand public/lunar holidays are tabulated only through 2025 (matching "
                                        "Kestrone); year {} is beyond the supported horizon",
                                        d.year()));
}

// Fixed holidays apply even outside the table: 1 January 2004 is H, while 31 December 2004 is B
// because the table only starts in 2005. Holidays are not moved (Sunday 17 August 2014 leaves
// Monday 18 August open), and Easter Monday 2010 stays a business day next to Good Friday.
TEST(IndonesiaCalendar, FixedHolidaysAndTable) {
    const Calendar c = indonesia();
    // The exact name string is checked here just as for Thailand.
    EXPECT_EQ(c.name(), "Jakarta stock exchange");
    // Ascension on 13 May 2010 is expected as H. Along with Good Friday, this makes two
    // Easter-based dates that the calendar must derive for any year.
    expect_days(c, {
                       {31, 12, 2014, Wednesday, H},  // tabulated
                       {31, 12, 2004, Friday, B},     // no table before 2005
                       {13, 5, 2010, Thursday, H},    // Ascension
                       {17, 8, 2009, Monday, H},
                       {2, 4, 2010, Friday, H},       // Good Friday
                       {5, 4, 2010, Monday, B},
                       {18, 8, 2014, Monday, B},      // 17 August a Sunday: not moved
                       {1, 1, 2004, Thursday, H},
                       {25, 12, 2013, Wednesday, H},
                   });
}

// 2014 by hand: 1 January, Good Friday 18 April, Ascension 29 May and
// 25 December (17 August a Sunday), with the thirteen tabulated dates.
TEST(IndonesiaCalendar, HolidaysOf2014) {
    // There are seventeen dates. Four come from rules: 1 January, Good Friday 18 April, Ascension
    // 29 May and 25 December. Thirteen come from the table, among them 1 May and the run from 28
    // July to 1 August. Sunday 17 August is left out because holiday_list returns weekday holidays
    // only.
    const std::vector<Date> expected = {
        Date(1, 1, 2014),  Date(14, 1, 2014), Date(31, 1, 2014), Date(31, 3, 2014),  Date(18, 4, 2014),
        Date(1, 5, 2014),  Date(15, 5, 2014), Date(27, 5, 2014), Date(29, 5, 2014),  Date(28, 7, 2014),
        Date(29, 7, 2014), Date(30, 7, 2014), Date(31, 7, 2014), Date(1, 8, 2014),   Date(25, 12, 2014),
        Date(26, 12, 2014), Date(31, 12, 2014),
    };
    // The expected dates must stay in ascending order, since vector equality compares element by
    // element.
    EXPECT_EQ(indonesia().holiday_list(Date(1, 1, 2014), Date(31, 12, 2014)), expected);
}

// The weekday stated in each row is checked as well as the H flag, so a mistyped table date shows
// up here.
TEST(IndonesiaCalendar, EveryTabulatedDateIsAWeekdayHoliday) {
    // Rows are grouped by year from 2005 through 2014, matching the years this calendar accepts. A
    // date added to one year's run must still fall on a weekday.
    expect_days(indonesia(), {
                    {21, 1, 2005, Friday, H}, {9, 2, 2005, Wednesday, H}, {10, 2, 2005, Thursday, H},
                    {11, 3, 2005, Friday, H}, {22, 4, 2005, Friday, H}, {24, 5, 2005, Tuesday, H},
                    {2, 9, 2005, Friday, H}, {2, 11, 2005, Wednesday, H}, {3, 11, 2005, Thursday, H},
                    {4, 11, 2005, Friday, H}, {7, 11, 2005, Monday, H}, {8, 11, 2005, Tuesday, H},
                    {26, 12, 2005, Monday, H},
                    {10, 1, 2006, Tuesday, H}, {31, 1, 2006, Tuesday, H}, {30, 3, 2006, Thursday, H},
                    {10, 4, 2006, Monday, H}, {21, 8, 2006, Monday, H}, {23, 10, 2006, Monday, H},
                    {24, 10, 2006, Tuesday, H}, {25, 10, 2006, Wednesday, H}, {26, 10, 2006, Thursday, H},
                    {27, 10, 2006, Friday, H},
                    {19, 3, 2007, Monday, H}, {18, 5, 2007, Friday, H}, {1, 6, 2007, Friday, H},
                    {12, 10, 2007, Friday, H}, {15, 10, 2007, Monday, H}, {16, 10, 2007, Tuesday, H},
                    {24, 10, 2007, Wednesday, H}, {20, 12, 2007, Thursday, H},
                    {10, 1, 2008, Thursday, H}, {11, 1, 2008, Friday, H}, {7, 2, 2008, Thursday, H},
                    {8, 2, 2008, Friday, H}, {7, 3, 2008, Friday, H}, {20, 3, 2008, Thursday, H},
                    {20, 5, 2008, Tuesday, H}, {30, 7, 2008, Wednesday, H}, {18, 8, 2008, Monday, H},
                    {30, 9, 2008, Tuesday, H}, {1, 10, 2008, Wednesday, H}, {2, 10, 2008, Thursday, H},
                    {3, 10, 2008, Friday, H}, {8, 12, 2008, Monday, H}, {29, 12, 2008, Monday, H},
                    {31, 12, 2008, Wednesday, H},
                    {2, 1, 2009, Friday, H}, {26, 1, 2009, Monday, H}, {9, 3, 2009, Monday, H},
                    {26, 3, 2009, Thursday, H}, {9, 4, 2009, Thursday, H}, {20, 7, 2009, Monday, H},
                    {18, 9, 2009, Friday, H}, {21, 9, 2009, Monday, H}, {22, 9, 2009, Tuesday, H},
                    {23, 9, 2009, Wednesday, H}, {27, 11, 2009, Friday, H}, {18, 12, 2009, Friday, H},
                    {24, 12, 2009, Thursday, H}, {31, 12, 2009, Thursday, H},
                    {26, 2, 2010, Friday, H}, {16, 3, 2010, Tuesday, H}, {28, 5, 2010, Friday, H},
                    {8, 9, 2010, Wednesday, H}, {9, 9, 2010, Thursday, H}, {10, 9, 2010, Friday, H},
                    {13, 9, 2010, Monday, H}, {14, 9, 2010, Tuesday, H}, {17, 11, 2010, Wednesday, H},
                    {7, 12, 2010, Tuesday, H}, {24, 12, 2010, Friday, H}, {31, 12, 2010, Friday, H},
                    {3, 2, 2011, Thursday, H}, {15, 2, 2011, Tuesday, H}, {17, 5, 2011, Tuesday, H},
                    {29, 6, 2011, Wednesday, H}, {29, 8, 2011, Monday, H}, {30, 8, 2011, Tuesday, H},
                    {31, 8, 2011, Wednesday, H}, {1, 9, 2011, Thursday, H}, {2, 9, 2011, Friday, H},
                    {26, 12, 2011, Monday, H},
                    {23, 1, 2012, Monday, H}, {23, 3, 2012, Friday, H}, {20, 8, 2012, Monday, H},
                    {21, 8, 2012, Tuesday, H}, {22, 8, 2012, Wednesday, H}, {26, 10, 2012, Friday, H},
                    {15, 11, 2012, Thursday, H}, {16, 11, 2012, Friday, H}, {24, 12, 2012, Monday, H},
                    {31, 12, 2012, Monday, H},
                    {24, 1, 2013, Thursday, H}, {12, 3, 2013, Tuesday, H}, {6, 6, 2013, Thursday, H},
                    {5, 8, 2013, Monday, H}, {6, 8, 2013, Tuesday, H}, {7, 8, 2013, Wednesday, H},
                    {8, 8, 2013, Thursday, H}, {9, 8, 2013, Friday, H}, {14, 10, 2013, Monday, H},
                    {15, 10, 2013, Tuesday, H}, {5, 11, 2013, Tuesday, H}, {26, 12, 2013, Thursday, H},
                    {31, 12, 2013, Tuesday, H},
                    {14, 1, 2014, Tuesday, H}, {31, 1, 2014, Friday, H}, {31, 3, 2014, Monday, H},
                    {1, 5, 2014, Thursday, H}, {15, 5, 2014, Thursday, H}, {27, 5, 2014, Tuesday, H},
                    {28, 7, 2014, Monday, H}, {29, 7, 2014, Tuesday, H}, {30, 7, 2014, Wednesday, H},
                    {31, 7, 2014, Thursday, H}, {1, 8, 2014, Friday, H}, {26, 12, 2014, Friday, H},
                    {31, 12, 2014, Wednesday, H},
                });
}

// The table ends with 2014, so from 2015 on every date must raise an error whose message includes
// that year.
TEST(IndonesiaCalendar, RefusesYearsAfter2014) {
    // Thursday 1 January 2015 tests the first refused year. Saturday 3 January 2015 checks that
    // weekends are refused too, and 2 January 2199 checks a year far past the limit.
    for (const Date d : {Date(1, 1, 2015), Date(3, 1, 2015), Date(2, 1, 2199)})
        expect_refused(indonesia(), d,
                       kestrone::format("Indonesia public holidays are tabulated only through 2014 (matching "
                                        "Kestrone); year {} is beyond the supported horizon",
                                        d.year()));
}

}  // namespace
