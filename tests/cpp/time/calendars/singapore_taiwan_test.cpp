/*
 * Tests for the Singapore and Taiwan exchange calendars, each built by the factories `singapore()`
 * and `taiwan()`. Single days are checked through `expect_days` rows. Whole years are checked by
 * comparing `holiday_list` with a hand-built vector, or through `expect_year_holidays` with a
 * compact string. Refusal of years past 2026 is checked through `expect_refused`. The tests
 * together cover three sources of closures: fixed-date rules, per-year tabulated dates, and the
 * weekday given in lieu when a holiday lands on a weekend.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "day_cases.hpp"
#include "time/calendars/singapore.hpp"
#include "time/calendars/taiwan.hpp"

namespace {

using namespace kestrone;
using namespace kestrone::calendars;
using enum Weekday;
using kestrone::testing::B;
using kestrone::testing::expect_days;
using kestrone::testing::H;
using kestrone::testing::expect_refused;


// Fixed-date holidays apply every year, and under Singapore's rule a Sunday holiday gives the
// following Monday off. For example, 1 January 2017 was a Sunday, so Monday 2 January is expected
// closed. 25 December 2017 fell on a Monday, so Tuesday the 26th stays a business day.
TEST(SingaporeCalendar, FixedHolidaysAndTheirMondays) {
    const Calendar c = singapore();
    // The name is compared as an exact string, so any change to the label returned by the factory
    // breaks this line.
    EXPECT_EQ(c.name(), "Singapore exchange");
    // Each row gives day, month, year, the weekday the date falls on, and H for an expected
    // holiday or B for an expected business day.
    expect_days(c, {
                       {2, 1, 2017, Monday, H},      // 1 January a Sunday
                       {10, 8, 2020, Monday, H},     // 9 August a Sunday
                       {26, 12, 2022, Monday, H},    // tabulated
                       {26, 12, 2017, Tuesday, B},
                       {8, 2, 2016, Monday, H},      // Chinese New Year
                       {3, 2, 2011, Thursday, H},
                       {5, 2, 2019, Tuesday, H},
                       {14, 4, 2017, Friday, H},     // Good Friday
                       {17, 4, 2017, Monday, B},     // Easter Monday is not a holiday
                       {1, 5, 2017, Monday, H},
                       {2, 5, 2016, Monday, H},      // 1 May a Sunday
                       {26, 12, 2016, Monday, H},    // 25 December a Sunday
                       {31, 12, 2026, Thursday, B},
                   });
}

// 2024 by hand: 1 January, Good Friday 29 March, 1 May, 9 August and
// 25 December, with the five tabulated dates.
TEST(SingaporeCalendar, HolidaysOf2024) {
    // `std::vector` equality compares element by element in order, so these dates must ascend in
    // the order `holiday_list` is expected to return them. The five fixed holidays are interleaved
    // with the five tabulated ones, 12 February, 10 April, 22 May, 17 June and 31 October, ten
    // dates in all.
    const std::vector<Date> expected = {
        Date(1, 1, 2024),  Date(12, 2, 2024), Date(29, 3, 2024), Date(10, 4, 2024),  Date(1, 5, 2024),
        Date(22, 5, 2024), Date(17, 6, 2024), Date(9, 8, 2024),  Date(31, 10, 2024), Date(25, 12, 2024),
    };
    // Both bounds cover the whole calendar year, so a holiday on 1 January or 25 December is
    // inside the range and appears in the result.
    EXPECT_EQ(singapore().holiday_list(Date(1, 1, 2024), Date(31, 12, 2024)), expected);
}

// These rows cover the published table year by year from 2004 to 2026, which is the last year
// before the refusal horizon.
TEST(SingaporeCalendar, TabulatedDatesAnswerAsPublished) {
    // Nearly every row expects a closure. The few B rows, 28 October 2008, 15 January 2010, 23
    // October 2014 and 20 March 2026, pin dates that the table must not close.
    expect_days(singapore(), {
                    {22, 1, 2004, Thursday, H}, {23, 1, 2004, Friday, H}, {2, 2, 2004, Monday, H},
                    {2, 6, 2004, Wednesday, H}, {11, 11, 2004, Thursday, H}, {15, 11, 2004, Monday, H},
                    {21, 1, 2005, Friday, H}, {9, 2, 2005, Wednesday, H}, {10, 2, 2005, Thursday, H},
                    {23, 5, 2005, Monday, H}, {1, 11, 2005, Tuesday, H}, {3, 11, 2005, Thursday, H},
                    {10, 1, 2006, Tuesday, H}, {30, 1, 2006, Monday, H}, {31, 1, 2006, Tuesday, H},
                    {12, 5, 2006, Friday, H}, {24, 10, 2006, Tuesday, H},
                    {2, 1, 2007, Tuesday, H}, {19, 2, 2007, Monday, H}, {20, 2, 2007, Tuesday, H},
                    {31, 5, 2007, Thursday, H}, {8, 11, 2007, Thursday, H}, {20, 12, 2007, Thursday, H},
                    {7, 2, 2008, Thursday, H}, {8, 2, 2008, Friday, H}, {19, 5, 2008, Monday, H},
                    {1, 10, 2008, Wednesday, H}, {27, 10, 2008, Monday, H}, {28, 10, 2008, Tuesday, B},
                    {8, 12, 2008, Monday, H},
                    {26, 1, 2009, Monday, H}, {27, 1, 2009, Tuesday, H}, {21, 9, 2009, Monday, H},
                    {16, 11, 2009, Monday, H}, {27, 11, 2009, Friday, H},
                    {15, 1, 2010, Friday, B}, {15, 2, 2010, Monday, H}, {16, 2, 2010, Tuesday, H},
                    {28, 5, 2010, Friday, H}, {10, 9, 2010, Friday, H}, {5, 11, 2010, Friday, H},
                    {17, 11, 2010, Wednesday, H},
                    {3, 2, 2011, Thursday, H}, {4, 2, 2011, Friday, H}, {17, 5, 2011, Tuesday, H},
                    {30, 8, 2011, Tuesday, H}, {26, 10, 2011, Wednesday, H}, {7, 11, 2011, Monday, H},
                    {23, 1, 2012, Monday, H}, {24, 1, 2012, Tuesday, H}, {20, 8, 2012, Monday, H},
                    {26, 10, 2012, Friday, H}, {13, 11, 2012, Tuesday, H},
                    {11, 2, 2013, Monday, H}, {12, 2, 2013, Tuesday, H}, {24, 5, 2013, Friday, H},
                    {8, 8, 2013, Thursday, H}, {15, 10, 2013, Tuesday, H},
                    {31, 1, 2014, Friday, H}, {13, 5, 2014, Tuesday, H}, {28, 7, 2014, Monday, H},
                    {6, 10, 2014, Monday, H}, {22, 10, 2014, Wednesday, H}, {23, 10, 2014, Thursday, B},
                    {19, 2, 2015, Thursday, H}, {20, 2, 2015, Friday, H}, {1, 6, 2015, Monday, H},
                    {17, 7, 2015, Friday, H}, {7, 8, 2015, Friday, H}, {11, 9, 2015, Friday, H},
                    {24, 9, 2015, Thursday, H}, {10, 11, 2015, Tuesday, H},
                    {8, 2, 2016, Monday, H}, {9, 2, 2016, Tuesday, H}, {6, 7, 2016, Wednesday, H},
                    {12, 9, 2016, Monday, H},
                    {30, 1, 2017, Monday, H}, {10, 5, 2017, Wednesday, H}, {26, 6, 2017, Monday, H},
                    {1, 9, 2017, Friday, H}, {18, 10, 2017, Wednesday, H},
                    {16, 2, 2018, Friday, H}, {29, 5, 2018, Tuesday, H}, {15, 6, 2018, Friday, H},
                    {22, 8, 2018, Wednesday, H}, {6, 11, 2018, Tuesday, H},
                    {5, 2, 2019, Tuesday, H}, {6, 2, 2019, Wednesday, H}, {20, 5, 2019, Monday, H},
                    {5, 6, 2019, Wednesday, H}, {12, 8, 2019, Monday, H}, {28, 10, 2019, Monday, H},
                    {27, 1, 2020, Monday, H}, {7, 5, 2020, Thursday, H}, {25, 5, 2020, Monday, H},
                    {10, 7, 2020, Friday, H}, {31, 7, 2020, Friday, H},
                    {12, 2, 2021, Friday, H}, {13, 5, 2021, Thursday, H}, {26, 5, 2021, Wednesday, H},
                    {20, 7, 2021, Tuesday, H}, {4, 11, 2021, Thursday, H},
                    {1, 2, 2022, Tuesday, H}, {2, 2, 2022, Wednesday, H}, {2, 5, 2022, Monday, H},
                    {3, 5, 2022, Tuesday, H}, {16, 5, 2022, Monday, H}, {11, 7, 2022, Monday, H},
                    {24, 10, 2022, Monday, H}, {26, 12, 2022, Monday, H},
                    {23, 1, 2023, Monday, H}, {24, 1, 2023, Tuesday, H}, {2, 6, 2023, Friday, H},
                    {29, 6, 2023, Thursday, H}, {1, 9, 2023, Friday, H}, {13, 11, 2023, Monday, H},
                    {12, 2, 2024, Monday, H}, {10, 4, 2024, Wednesday, H}, {22, 5, 2024, Wednesday, H},
                    {17, 6, 2024, Monday, H}, {31, 10, 2024, Thursday, H},
                    {29, 1, 2025, Wednesday, H}, {30, 1, 2025, Thursday, H}, {31, 3, 2025, Monday, H},
                    {12, 5, 2025, Monday, H}, {20, 10, 2025, Monday, H},
                    {17, 2, 2026, Tuesday, H}, {18, 2, 2026, Wednesday, H}, {20, 3, 2026, Friday, B},
                    {27, 5, 2026, Wednesday, H}, {1, 6, 2026, Monday, H}, {9, 11, 2026, Monday, H},
                });
}

// Labour Day and Christmas on a Sunday give the Monday off, as New Year's
// Day and National Day do; the corrected rows and the five years added.
TEST(SingaporeCalendar, SundaySubstitutesAndCorrectedTable) {
    // The substitute rule holds outside the table as well. 1 May 1994 and 25 December 1994 were
    // Sundays, so the Mondays after them are expected closed. Only the one Monday is given, so 3
    // May 2005 stays open. A Saturday holiday gives no weekday off, which is why Friday 20 March
    // 2026 is a business day.
    expect_days(singapore(), {
                                 {8, 2, 2016, Monday, H},
                                 {9, 2, 2016, Tuesday, H},
                                 {3, 2, 2011, Thursday, H},
                                 {27, 10, 2008, Monday, H},
                                 {15, 2, 2010, Monday, H},
                                 {22, 10, 2014, Wednesday, H},
                                 {10, 7, 2020, Friday, H},     // Polling Day
                                 {2, 5, 2005, Monday, H},      // 1 May a Sunday
                                 {2, 5, 1994, Monday, H},      // before the table too
                                 {3, 5, 2005, Tuesday, B},
                                 {26, 12, 2016, Monday, H},    // 25 December a Sunday
                                 {26, 12, 2011, Monday, H},
                                 {26, 12, 1994, Monday, H},
                                 {7, 8, 2015, Friday, H},
                                 {10, 8, 2015, Monday, H},     // 9 August a Sunday
                                 {6, 11, 2018, Tuesday, H},
                                 {28, 10, 2008, Tuesday, B},
                                 {15, 1, 2010, Friday, B},
                                 {23, 10, 2014, Thursday, B},
                                 {20, 3, 2026, Friday, B},     // Hari Raya Puasa on Saturday 21 March
                                 {26, 12, 2017, Tuesday, B},   // 25 December a Monday
                                 {26, 12, 2022, Monday, H},
                                 {2, 5, 2023, Tuesday, B},
                             });
}

// 2016 by hand: 1 January, Chinese New Year 8 and 9 February, Good Friday
// 25 March, 2 May (1 May a Sunday), Hari Raya Puasa 6 July, 9 August, Hari
// Raya Haji 12 September and 26 December (25 December a Sunday).
TEST(SingaporeCalendar, HolidaysOf2016) {
    // The string groups expected holidays by month, with days separated by commas and months by
    // semicolons. 1 May and 25 December 2016 were Sundays and are absent, while their Mondays, May
    // 2 and Dec 26, are listed. Weekend dates are therefore not expected in the list.
    kestrone::testing::expect_year_holidays(singapore(), 2016,
                                            "Jan 1; Feb 8, 9; Mar 25; May 2; Jul 6; Aug 9; Sep 12; Dec 26");
}

// Unlike Singapore, Taiwan's fixed holidays never move off a weekend. 10 October 2010 was a
// Sunday, yet Monday 11 October is expected open. Any Monday closure after a weekend holiday, such
// as 2 January 2023, has to come from the table.
TEST(TaiwanCalendar, FixedHolidaysNeverMove) {
    const Calendar c = taiwan();
    // The Taiwan name is checked as an exact string, just as the Singapore one is.
    EXPECT_EQ(c.name(), "Taiwan stock exchange");
    // 28 February is closed in 1996, before any table exists, as well as in 2023. Meanwhile 24
    // January 2001 is expected open because no lunar dates are tabulated before 2002. 1 March is
    // closed in 2021 but open in 2022, so it must be a per-year table entry.
    expect_days(c, {
                       {28, 2, 1996, Wednesday, H},  // every year, with or without a table
                       {28, 2, 2023, Tuesday, H},
                       {31, 12, 2021, Friday, H},    // tabulated
                       {31, 12, 2020, Thursday, B},
                       {9, 10, 2015, Friday, H},
                       {24, 1, 2001, Wednesday, B},  // no table before 2002
                       {1, 3, 2021, Monday, H},
                       {1, 3, 2022, Tuesday, B},
                       {2, 1, 2023, Monday, H},      // tabulated, not a rule
                       {2, 1, 2012, Monday, B},      // 1 January a Sunday: not moved
                       {11, 10, 2010, Monday, B},    // 10 October a Sunday: not moved
                       {31, 12, 2026, Thursday, B},
                   });
}

// The 2010 Lunar New Year week (13 to 21 February, not January) and Dragon
// Boat Festival, the 2006 bridge day, and Teachers' Day, Retrocession Day and
// Constitution Day as holidays again from 2025 (a weekday in lieu of a
// weekend one).
TEST(TaiwanCalendar, CorrectedRowsAndTheHolidaysRestoredIn2025) {
    // The January 2010 B rows guard against closing the wrong month for that Lunar New Year. The
    // 2025 and 2026 rows show that a weekend holiday moves to the nearer weekday: Saturday 25
    // October 2025 moves to Friday the 24th, and Sunday 25 October 2026 moves to Monday the 26th.
    // Monday 27 October 2025 stays open, and the 2024 dates stay open because the restored
    // holidays begin in 2025.
    expect_days(taiwan(), {
                              {15, 2, 2010, Monday, H},
                              {19, 2, 2010, Friday, H},
                              {16, 6, 2010, Wednesday, H},
                              {13, 1, 2010, Wednesday, B},
                              {21, 1, 2010, Thursday, B},
                              {9, 10, 2006, Monday, H},
                              {29, 9, 2025, Monday, H},     // in lieu of Sunday 28 September
                              {24, 10, 2025, Friday, H},    // in lieu of Saturday 25 October
                              {25, 12, 2025, Thursday, H},
                              {28, 9, 2026, Monday, H},
                              {26, 10, 2026, Monday, H},    // in lieu of Sunday 25 October
                              {25, 12, 2026, Friday, H},
                              {25, 12, 2024, Wednesday, B},  // before the law
                              {30, 9, 2024, Monday, B},
                              {25, 10, 2024, Friday, B},
                              {27, 10, 2025, Monday, B},
                          });
}

// 2010 by hand: 1 January and the eight tabulated dates (28 February,
// 1 May and 10 October on the weekend).
TEST(TaiwanCalendar, HolidaysOf2010) {
    // 28 February, 1 May and 10 October 2010 fall on a Sunday, a Saturday and a Sunday, so none
    // appear. That leaves 1 January plus the tabulated dates: Lunar New Year 15 to 19 February, 5
    // April, 16 June and 22 September.
    kestrone::testing::expect_year_holidays(taiwan(), 2010, "Jan 1; Feb 15, 16, 17, 18, 19; Apr 5; Jun 16; Sep 22");
}

// 2024 by hand: 1 January, 28 February, 1 May and 10 October, with the nine
// tabulated dates.
TEST(TaiwanCalendar, HolidaysOf2024) {
    // The thirteen dates are the four fixed holidays, all on weekdays in 2024, and nine tabulated
    // dates: 8, 9, 12, 13 and 14 February, 4 and 5 April, 10 June and 17 September. They are kept
    // in ascending order because the vector comparison is order-sensitive.
    const std::vector<Date> expected = {
        Date(1, 1, 2024),  Date(8, 2, 2024), Date(9, 2, 2024),  Date(12, 2, 2024), Date(13, 2, 2024),
        Date(14, 2, 2024), Date(28, 2, 2024), Date(4, 4, 2024), Date(5, 4, 2024),  Date(1, 5, 2024),
        Date(10, 6, 2024), Date(17, 9, 2024), Date(10, 10, 2024),
    };
    // A duplicate in the result, such as a tabulated date that repeats a fixed holiday, would
    // lengthen the returned vector and fail this equality check.
    EXPECT_EQ(taiwan().holiday_list(Date(1, 1, 2024), Date(31, 12, 2024)), expected);
}

// These rows cover Taiwan's table from its first year, 2002, through 2026.
TEST(TaiwanCalendar, TabulatedDatesAnswerAsPublished) {
    // The 2010 block deliberately lists seven January weekdays as B before the five February
    // closures. A wrongly dated Lunar New Year week would fail on both sides.
    expect_days(taiwan(), {
                    {11, 2, 2002, Monday, H}, {12, 2, 2002, Tuesday, H}, {13, 2, 2002, Wednesday, H},
                    {14, 2, 2002, Thursday, H}, {15, 2, 2002, Friday, H}, {5, 4, 2002, Friday, H},
                    {31, 1, 2003, Friday, H}, {3, 2, 2003, Monday, H}, {4, 2, 2003, Tuesday, H},
                    {5, 2, 2003, Wednesday, H}, {4, 6, 2003, Wednesday, H}, {11, 9, 2003, Thursday, H},
                    {21, 1, 2004, Wednesday, H}, {22, 1, 2004, Thursday, H}, {23, 1, 2004, Friday, H},
                    {26, 1, 2004, Monday, H}, {22, 6, 2004, Tuesday, H}, {28, 9, 2004, Tuesday, H},
                    {7, 2, 2005, Monday, H}, {8, 2, 2005, Tuesday, H}, {9, 2, 2005, Wednesday, H},
                    {10, 2, 2005, Thursday, H}, {11, 2, 2005, Friday, H}, {5, 4, 2005, Tuesday, H},
                    {2, 5, 2005, Monday, H},
                    {30, 1, 2006, Monday, H}, {31, 1, 2006, Tuesday, H}, {1, 2, 2006, Wednesday, H},
                    {2, 2, 2006, Thursday, H}, {3, 2, 2006, Friday, H}, {5, 4, 2006, Wednesday, H},
                    {31, 5, 2006, Wednesday, H}, {6, 10, 2006, Friday, H}, {9, 10, 2006, Monday, H},
                    {19, 2, 2007, Monday, H}, {20, 2, 2007, Tuesday, H}, {21, 2, 2007, Wednesday, H},
                    {22, 2, 2007, Thursday, H}, {23, 2, 2007, Friday, H}, {5, 4, 2007, Thursday, H},
                    {6, 4, 2007, Friday, H}, {18, 6, 2007, Monday, H}, {19, 6, 2007, Tuesday, H},
                    {24, 9, 2007, Monday, H}, {25, 9, 2007, Tuesday, H},
                    {4, 2, 2008, Monday, H}, {5, 2, 2008, Tuesday, H}, {6, 2, 2008, Wednesday, H},
                    {7, 2, 2008, Thursday, H}, {8, 2, 2008, Friday, H}, {11, 2, 2008, Monday, H},
                    {4, 4, 2008, Friday, H},
                    {2, 1, 2009, Friday, H}, {26, 1, 2009, Monday, H}, {27, 1, 2009, Tuesday, H},
                    {28, 1, 2009, Wednesday, H}, {29, 1, 2009, Thursday, H}, {30, 1, 2009, Friday, H},
                    {28, 5, 2009, Thursday, H}, {29, 5, 2009, Friday, H},
                    {13, 1, 2010, Wednesday, B}, {14, 1, 2010, Thursday, B}, {15, 1, 2010, Friday, B},
                    {18, 1, 2010, Monday, B}, {19, 1, 2010, Tuesday, B}, {20, 1, 2010, Wednesday, B},
                    {21, 1, 2010, Thursday, B}, {15, 2, 2010, Monday, H}, {16, 2, 2010, Tuesday, H},
                    {17, 2, 2010, Wednesday, H}, {18, 2, 2010, Thursday, H}, {19, 2, 2010, Friday, H},
                    {5, 4, 2010, Monday, H}, {16, 6, 2010, Wednesday, H}, {22, 9, 2010, Wednesday, H},
                    {2, 2, 2011, Wednesday, H}, {3, 2, 2011, Thursday, H}, {4, 2, 2011, Friday, H},
                    {7, 2, 2011, Monday, H}, {4, 4, 2011, Monday, H}, {5, 4, 2011, Tuesday, H},
                    {2, 5, 2011, Monday, H}, {6, 6, 2011, Monday, H}, {12, 9, 2011, Monday, H},
                    {23, 1, 2012, Monday, H}, {24, 1, 2012, Tuesday, H}, {25, 1, 2012, Wednesday, H},
                    {26, 1, 2012, Thursday, H}, {27, 1, 2012, Friday, H}, {27, 2, 2012, Monday, H},
                    {4, 4, 2012, Wednesday, H}, {31, 12, 2012, Monday, H},
                    {11, 2, 2013, Monday, H}, {12, 2, 2013, Tuesday, H}, {13, 2, 2013, Wednesday, H},
                    {14, 2, 2013, Thursday, H}, {15, 2, 2013, Friday, H}, {4, 4, 2013, Thursday, H},
                    {5, 4, 2013, Friday, H}, {12, 6, 2013, Wednesday, H}, {19, 9, 2013, Thursday, H},
                    {20, 9, 2013, Friday, H},
                    {28, 1, 2014, Tuesday, H}, {29, 1, 2014, Wednesday, H}, {30, 1, 2014, Thursday, H},
                    {31, 1, 2014, Friday, H}, {3, 2, 2014, Monday, H}, {4, 2, 2014, Tuesday, H},
                    {4, 4, 2014, Friday, H}, {2, 6, 2014, Monday, H}, {8, 9, 2014, Monday, H},
                    {2, 1, 2015, Friday, H}, {18, 2, 2015, Wednesday, H}, {19, 2, 2015, Thursday, H},
                    {20, 2, 2015, Friday, H}, {23, 2, 2015, Monday, H}, {27, 2, 2015, Friday, H},
                    {3, 4, 2015, Friday, H}, {6, 4, 2015, Monday, H}, {19, 6, 2015, Friday, H},
                    {28, 9, 2015, Monday, H}, {9, 10, 2015, Friday, H},
                    {8, 2, 2016, Monday, H}, {9, 2, 2016, Tuesday, H}, {10, 2, 2016, Wednesday, H},
                    {11, 2, 2016, Thursday, H}, {12, 2, 2016, Friday, H}, {29, 2, 2016, Monday, H},
                    {4, 4, 2016, Monday, H}, {5, 4, 2016, Tuesday, H}, {2, 5, 2016, Monday, H},
                    {9, 6, 2016, Thursday, H}, {10, 6, 2016, Friday, H}, {15, 9, 2016, Thursday, H},
                    {16, 9, 2016, Friday, H},
                    {2, 1, 2017, Monday, H}, {27, 1, 2017, Friday, H}, {30, 1, 2017, Monday, H},
                    {31, 1, 2017, Tuesday, H}, {1, 2, 2017, Wednesday, H}, {27, 2, 2017, Monday, H},
                    {3, 4, 2017, Monday, H}, {4, 4, 2017, Tuesday, H}, {29, 5, 2017, Monday, H},
                    {30, 5, 2017, Tuesday, H}, {4, 10, 2017, Wednesday, H}, {9, 10, 2017, Monday, H},
                    {15, 2, 2018, Thursday, H}, {16, 2, 2018, Friday, H}, {19, 2, 2018, Monday, H},
                    {20, 2, 2018, Tuesday, H}, {4, 4, 2018, Wednesday, H}, {5, 4, 2018, Thursday, H},
                    {6, 4, 2018, Friday, H}, {18, 6, 2018, Monday, H}, {24, 9, 2018, Monday, H},
                    {31, 12, 2018, Monday, H},
                    {4, 2, 2019, Monday, H}, {5, 2, 2019, Tuesday, H}, {6, 2, 2019, Wednesday, H},
                    {7, 2, 2019, Thursday, H}, {8, 2, 2019, Friday, H}, {1, 3, 2019, Friday, H},
                    {4, 4, 2019, Thursday, H}, {5, 4, 2019, Friday, H}, {7, 6, 2019, Friday, H},
                    {13, 9, 2019, Friday, H}, {11, 10, 2019, Friday, H},
                    {23, 1, 2020, Thursday, H}, {24, 1, 2020, Friday, H}, {27, 1, 2020, Monday, H},
                    {28, 1, 2020, Tuesday, H}, {29, 1, 2020, Wednesday, H}, {2, 4, 2020, Thursday, H},
                    {3, 4, 2020, Friday, H}, {25, 6, 2020, Thursday, H}, {26, 6, 2020, Friday, H},
                    {1, 10, 2020, Thursday, H}, {2, 10, 2020, Friday, H}, {9, 10, 2020, Friday, H},
                    {10, 2, 2021, Wednesday, H}, {11, 2, 2021, Thursday, H}, {12, 2, 2021, Friday, H},
                    {15, 2, 2021, Monday, H}, {16, 2, 2021, Tuesday, H}, {1, 3, 2021, Monday, H},
                    {2, 4, 2021, Friday, H}, {5, 4, 2021, Monday, H}, {30, 4, 2021, Friday, H},
                    {14, 6, 2021, Monday, H}, {20, 9, 2021, Monday, H}, {21, 9, 2021, Tuesday, H},
                    {11, 10, 2021, Monday, H}, {31, 12, 2021, Friday, H},
                    {31, 1, 2022, Monday, H}, {1, 2, 2022, Tuesday, H}, {2, 2, 2022, Wednesday, H},
                    {3, 2, 2022, Thursday, H}, {4, 2, 2022, Friday, H}, {4, 4, 2022, Monday, H},
                    {5, 4, 2022, Tuesday, H}, {2, 5, 2022, Monday, H}, {3, 6, 2022, Friday, H},
                    {9, 9, 2022, Friday, H},
                    {2, 1, 2023, Monday, H}, {20, 1, 2023, Friday, H}, {23, 1, 2023, Monday, H},
                    {24, 1, 2023, Tuesday, H}, {25, 1, 2023, Wednesday, H}, {26, 1, 2023, Thursday, H},
                    {27, 1, 2023, Friday, H}, {27, 2, 2023, Monday, H}, {3, 4, 2023, Monday, H},
                    {4, 4, 2023, Tuesday, H}, {5, 4, 2023, Wednesday, H}, {22, 6, 2023, Thursday, H},
                    {23, 6, 2023, Friday, H}, {29, 9, 2023, Friday, H}, {9, 10, 2023, Monday, H},
                    {8, 2, 2024, Thursday, H}, {9, 2, 2024, Friday, H}, {12, 2, 2024, Monday, H},
                    {13, 2, 2024, Tuesday, H}, {14, 2, 2024, Wednesday, H}, {4, 4, 2024, Thursday, H},
                    {5, 4, 2024, Friday, H}, {10, 6, 2024, Monday, H}, {17, 9, 2024, Tuesday, H},
                    {23, 1, 2025, Thursday, H}, {24, 1, 2025, Friday, H}, {27, 1, 2025, Monday, H},
                    {28, 1, 2025, Tuesday, H}, {29, 1, 2025, Wednesday, H}, {30, 1, 2025, Thursday, H},
                    {31, 1, 2025, Friday, H}, {3, 4, 2025, Thursday, H}, {4, 4, 2025, Friday, H},
                    {30, 5, 2025, Friday, H}, {29, 9, 2025, Monday, H}, {6, 10, 2025, Monday, H},
                    {24, 10, 2025, Friday, H}, {25, 12, 2025, Thursday, H},
                    {12, 2, 2026, Thursday, H}, {13, 2, 2026, Friday, H}, {16, 2, 2026, Monday, H},
                    {17, 2, 2026, Tuesday, H}, {18, 2, 2026, Wednesday, H}, {19, 2, 2026, Thursday, H},
                    {20, 2, 2026, Friday, H}, {27, 2, 2026, Friday, H}, {3, 4, 2026, Friday, H},
                    {6, 4, 2026, Monday, H}, {19, 6, 2026, Friday, H}, {25, 9, 2026, Friday, H},
                    {28, 9, 2026, Monday, H}, {9, 10, 2026, Friday, H}, {26, 10, 2026, Monday, H},
                    {25, 12, 2026, Friday, H},
                });
}

// 1 January 2027 is a Friday and a fixed holiday in both calendars, and 2 January is a Saturday,
// yet both are expected to be refused. The refusal therefore has to come before the fixed rules
// and the weekend check. 31 December 2199 shows that every later year is refused, not just the one
// after the horizon.
TEST(SingaporeAndTaiwanCalendars, RefuseYearsAfter2026) {
    // The loop takes each `Date` by value, and the same three dates are run through both
    // calendars.
    for (const Date d : {Date(2, 1, 2027), Date(1, 1, 2027), Date(31, 12, 2199)}) {
        // The expected message is built with `kestrone::format`, which fills the `{}` placeholder
        // with the refused year. The text must match word for word, including the horizon year
        // 2026.
        expect_refused(singapore(), d,
                       kestrone::format("Singapore public/lunar holidays are tabulated only through 2026 (matching "
                                        "Kestrone); year {} is beyond the supported horizon",
                                        d.year()));
        // Taiwan's message follows the same template as Singapore's, differing only in the country
        // name. A change to the shared wording has to be made in both expectations.
        expect_refused(taiwan(), d,
                       kestrone::format("Taiwan public/lunar holidays are tabulated only through 2026 (matching "
                                        "Kestrone); year {} is beyond the supported horizon",
                                        d.year()));
    }
}

}  // namespace
