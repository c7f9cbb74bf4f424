/*
 * Checks the calendar returned by india() against hand-worked dates: fixed holidays that are never
 * moved off a Sunday, Good Friday without Easter Monday, the tabulated and announced closings of
 * 2005 to 2026, whole-year lists for 2016 and 2024, and the refusal of years after 2026. Most
 * cases go through expect_days, whose rows give a date, the weekday it falls on, and H or B for
 * the expected holiday or business day, so each row pins one day. The two year lists compare the
 * complete set, where one extra or missing date fails the test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "day_cases.hpp"
#include "time/calendars/india.hpp"

namespace {

using namespace kestrone;
using namespace kestrone::calendars;
using enum Weekday;
using kestrone::testing::B;
using kestrone::testing::expect_days;
using kestrone::testing::H;
using kestrone::testing::expect_refused;


// 1 January is not a fixed holiday here. It closes in 2010 only through the table, and Monday 3
// January 2011 trades after a Saturday New Year. The fixed days hold with or without a table,
// including 26 January 2026 at the far end of the horizon, and none of them moves off a Sunday, so
// Monday 15 April 2024 trades.
TEST(IndiaCalendar, FixedHolidaysAndYearsWithoutTable) {
    const Calendar c = india();
    // The name is compared as an exact string, so any change to the calendar's name text must be
    // matched here.
    EXPECT_EQ(c.name(), "National Stock Exchange of India");
    // Good Friday 25 March 2016 closes but Easter Monday 28 March does not. 2 October, 15 August
    // and 1 May 2017 are fixed weekday closings, and Friday 12 November 2004 trades because no
    // table covers years before 2005. Thursday 31 December 2026 shows the last day of the horizon
    // still answers.
    expect_days(c, {
                       {22, 1, 2024, Monday, H},     // tabulated
                       {7, 3, 2016, Monday, H},      // tabulated (Mahashivratri)
                       {1, 1, 2010, Friday, H},      // tabulated
                       {3, 1, 2011, Monday, B},
                       {14, 4, 2023, Friday, H},
                       {26, 1, 2026, Monday, H},
                       {12, 11, 2004, Friday, B},    // no table before 2005
                       {15, 4, 2024, Monday, B},     // 14 April a Sunday: not moved
                       {25, 3, 2016, Friday, H},     // Good Friday
                       {28, 3, 2016, Monday, B},
                       {2, 10, 2017, Monday, H},
                       {15, 8, 2017, Tuesday, H},
                       {1, 5, 2017, Monday, H},
                       {31, 12, 2026, Thursday, B},
                   });
}

// The exchange's announced closings that the table had missed; the rest of
// the table is unchanged.
TEST(IndiaCalendar, MissingExchangeClosings) {
    // Three of the added closings are paired with the next weekday, which must stay a business day
    // (14 May 2021, 21 November 2024, 28 August 2025), so an entry placed one day late fails. The
    // last two rows confirm that older entries still close.
    expect_days(india(), {
                             {13, 5, 2021, Thursday, H},    // Id-ul-Fitr
                             {19, 8, 2021, Thursday, H},    // Muharram
                             {9, 8, 2022, Tuesday, H},      // Muharram
                             {20, 11, 2024, Wednesday, H},  // Maharashtra assembly election
                             {27, 8, 2025, Wednesday, H},   // Ganesh Chaturthi
                             {14, 5, 2021, Friday, B},
                             {21, 11, 2024, Thursday, B},
                             {28, 8, 2025, Thursday, B},
                             {22, 1, 2024, Monday, H},
                             {7, 3, 2016, Monday, H},
                         });
}

// 2024 by hand: 26 January, Good Friday 29 March, 1 May, 15 August,
// 2 October and 25 December (14 April a Sunday), with the sixteen tabulated
// dates (20 November the Maharashtra assembly election).
TEST(IndiaCalendar, HolidaysOf2024) {
    // Twenty-two dates in ascending order: the six fixed weekday holidays named above plus the
    // sixteen tabulated ones. Sunday 14 April is absent and is not replaced by Monday 15 April,
    // which does not appear either.
    const std::vector<Date> expected = {
        Date(22, 1, 2024), Date(26, 1, 2024), Date(19, 2, 2024), Date(8, 3, 2024),  Date(25, 3, 2024),
        Date(29, 3, 2024), Date(1, 4, 2024),  Date(9, 4, 2024),  Date(11, 4, 2024), Date(17, 4, 2024),
        Date(1, 5, 2024),  Date(20, 5, 2024), Date(23, 5, 2024), Date(17, 6, 2024), Date(17, 7, 2024),
        Date(15, 8, 2024), Date(16, 9, 2024), Date(2, 10, 2024), Date(1, 11, 2024), Date(15, 11, 2024),
        Date(20, 11, 2024), Date(25, 12, 2024),
    };
    // The whole vector is compared, so holiday_list over 1 January to 31 December must return
    // exactly these dates in date order. Nothing outside the fixed rules and the table may be
    // added.
    EXPECT_EQ(india().holiday_list(Date(1, 1, 2024), Date(31, 12, 2024)), expected);
}

// The exchange's announced closings of 2015 to 2018. Diwali Laxmi Pujan, a
// one-hour evening session, stays a business day (11 November 2015,
// 7 November 2018), and 23 October 2015 is left open: only one published
// calendar closes it.
TEST(IndiaCalendar, AnnouncedClosingsOf2015To2018) {
    // Each announced date is set beside a same-month date of a neighbouring year that must trade,
    // so an entry filed under the wrong year fails. For example, 17 February 2015 closes while 27
    // February 2015 (the 2014 row's day) trades, and 13 February 2018 closes while 13 February
    // 2019 trades. Both muhurat-session days and 23 October 2015 must come back as business days.
    expect_days(india(), {
                             {27, 2, 2014, Thursday, H},   // the 2014 row, as before
                             {17, 2, 2015, Tuesday, H},    // Mahashivratri
                             {27, 2, 2015, Friday, B},
                             {7, 3, 2016, Monday, H},
                             {26, 6, 2017, Monday, H},     // Ramzan Id
                             {23, 11, 2018, Friday, H},    // Guru Nanak Jayanti
                             {13, 2, 2018, Tuesday, H},
                             {4, 3, 2019, Monday, H},      // the 2019 row, as before
                             {13, 2, 2019, Wednesday, B},
                             {11, 11, 2015, Wednesday, B}, // muhurat sessions
                             {7, 11, 2018, Wednesday, B},
                             {23, 10, 2015, Friday, B},
                             {22, 1, 2024, Monday, H},
                         });
}

// 2016 by hand: 26 January; Good Friday 25 March; 14 April; 15 August (1 May,
// 2 October and 25 December on Sundays); and the eleven announced dates.
TEST(IndiaCalendar, HolidaysOf2016) {
    // Fifteen dates: the four fixed weekday holidays (26 January, 25 March, 14 April, 15 August)
    // and the eleven announced ones (7 and 24 March, 15 and 19 April, 6 July, 5 and 13 September,
    // 11, 12 and 31 October, 14 November). 1 May, 2 October and 25 December 2016 fell on Sundays
    // and are not moved, so they are absent.
    kestrone::testing::expect_year_holidays(
        india(), 2016, "Jan 26; Mar 7, 24, 25; Apr 14, 15, 19; Jul 6; Aug 15; Sep 5, 13; Oct 11, 12, 31; Nov 14");
}

// Walks every tabulated date from 2005 to 2026 and expects each to close. As the test name states,
// each entry is a weekday, and the weekday column gives the day each date falls on.
TEST(IndiaCalendar, EveryTabulatedDateIsAWeekdayHoliday) {
    // 2026, the last tabulated year, has fourteen rows, from 15 January to 24 November. These are
    // the latest table dates the calendar answers before the horizon check in the next test starts
    // refusing.
    expect_days(india(), {
                    {21, 1, 2005, Friday, H}, {7, 9, 2005, Wednesday, H}, {12, 10, 2005, Wednesday, H},
                    {1, 11, 2005, Tuesday, H}, {3, 11, 2005, Thursday, H}, {15, 11, 2005, Tuesday, H},
                    {11, 1, 2006, Wednesday, H}, {9, 2, 2006, Thursday, H}, {15, 3, 2006, Wednesday, H},
                    {6, 4, 2006, Thursday, H}, {11, 4, 2006, Tuesday, H}, {24, 10, 2006, Tuesday, H},
                    {25, 10, 2006, Wednesday, H},
                    {1, 1, 2007, Monday, H}, {30, 1, 2007, Tuesday, H}, {16, 2, 2007, Friday, H},
                    {27, 3, 2007, Tuesday, H}, {2, 5, 2007, Wednesday, H}, {9, 11, 2007, Friday, H},
                    {21, 12, 2007, Friday, H},
                    {6, 3, 2008, Thursday, H}, {20, 3, 2008, Thursday, H}, {18, 4, 2008, Friday, H},
                    {19, 5, 2008, Monday, H}, {3, 9, 2008, Wednesday, H}, {9, 10, 2008, Thursday, H},
                    {28, 10, 2008, Tuesday, H}, {30, 10, 2008, Thursday, H}, {13, 11, 2008, Thursday, H},
                    {9, 12, 2008, Tuesday, H},
                    {8, 1, 2009, Thursday, H}, {23, 2, 2009, Monday, H}, {10, 3, 2009, Tuesday, H},
                    {11, 3, 2009, Wednesday, H}, {3, 4, 2009, Friday, H}, {7, 4, 2009, Tuesday, H},
                    {21, 9, 2009, Monday, H}, {28, 9, 2009, Monday, H}, {19, 10, 2009, Monday, H},
                    {2, 11, 2009, Monday, H}, {28, 12, 2009, Monday, H},
                    {1, 1, 2010, Friday, H}, {12, 2, 2010, Friday, H}, {1, 3, 2010, Monday, H},
                    {24, 3, 2010, Wednesday, H}, {10, 9, 2010, Friday, H}, {5, 11, 2010, Friday, H},
                    {17, 11, 2010, Wednesday, H}, {17, 12, 2010, Friday, H},
                    {2, 3, 2011, Wednesday, H}, {12, 4, 2011, Tuesday, H}, {31, 8, 2011, Wednesday, H},
                    {1, 9, 2011, Thursday, H}, {6, 10, 2011, Thursday, H}, {26, 10, 2011, Wednesday, H},
                    {27, 10, 2011, Thursday, H}, {7, 11, 2011, Monday, H}, {10, 11, 2011, Thursday, H},
                    {6, 12, 2011, Tuesday, H},
                    {20, 2, 2012, Monday, H}, {8, 3, 2012, Thursday, H}, {5, 4, 2012, Thursday, H},
                    {20, 8, 2012, Monday, H}, {19, 9, 2012, Wednesday, H}, {24, 10, 2012, Wednesday, H},
                    {14, 11, 2012, Wednesday, H}, {28, 11, 2012, Wednesday, H},
                    {27, 3, 2013, Wednesday, H}, {19, 4, 2013, Friday, H}, {24, 4, 2013, Wednesday, H},
                    {9, 8, 2013, Friday, H}, {9, 9, 2013, Monday, H}, {16, 10, 2013, Wednesday, H},
                    {4, 11, 2013, Monday, H}, {14, 11, 2013, Thursday, H},
                    {27, 2, 2014, Thursday, H}, {17, 3, 2014, Monday, H}, {8, 4, 2014, Tuesday, H},
                    {29, 7, 2014, Tuesday, H}, {29, 8, 2014, Friday, H}, {3, 10, 2014, Friday, H},
                    {6, 10, 2014, Monday, H}, {24, 10, 2014, Friday, H}, {4, 11, 2014, Tuesday, H},
                    {6, 11, 2014, Thursday, H},
                    {17, 2, 2015, Tuesday, H}, {6, 3, 2015, Friday, H}, {2, 4, 2015, Thursday, H},
                    {17, 9, 2015, Thursday, H}, {25, 9, 2015, Friday, H}, {22, 10, 2015, Thursday, H},
                    {12, 11, 2015, Thursday, H}, {25, 11, 2015, Wednesday, H},
                    {7, 3, 2016, Monday, H}, {24, 3, 2016, Thursday, H}, {15, 4, 2016, Friday, H},
                    {19, 4, 2016, Tuesday, H}, {6, 7, 2016, Wednesday, H}, {5, 9, 2016, Monday, H},
                    {13, 9, 2016, Tuesday, H}, {11, 10, 2016, Tuesday, H}, {12, 10, 2016, Wednesday, H},
                    {31, 10, 2016, Monday, H}, {14, 11, 2016, Monday, H},
                    {24, 2, 2017, Friday, H}, {13, 3, 2017, Monday, H}, {4, 4, 2017, Tuesday, H},
                    {26, 6, 2017, Monday, H}, {25, 8, 2017, Friday, H}, {20, 10, 2017, Friday, H},
                    {13, 2, 2018, Tuesday, H}, {2, 3, 2018, Friday, H}, {29, 3, 2018, Thursday, H},
                    {22, 8, 2018, Wednesday, H}, {13, 9, 2018, Thursday, H}, {20, 9, 2018, Thursday, H},
                    {18, 10, 2018, Thursday, H}, {8, 11, 2018, Thursday, H}, {23, 11, 2018, Friday, H},
                    {19, 2, 2019, Tuesday, H}, {4, 3, 2019, Monday, H}, {21, 3, 2019, Thursday, H},
                    {1, 4, 2019, Monday, H}, {17, 4, 2019, Wednesday, H}, {29, 4, 2019, Monday, H},
                    {5, 6, 2019, Wednesday, H}, {12, 8, 2019, Monday, H}, {2, 9, 2019, Monday, H},
                    {10, 9, 2019, Tuesday, H}, {8, 10, 2019, Tuesday, H}, {21, 10, 2019, Monday, H},
                    {28, 10, 2019, Monday, H}, {12, 11, 2019, Tuesday, H},
                    {19, 2, 2020, Wednesday, H}, {21, 2, 2020, Friday, H}, {10, 3, 2020, Tuesday, H},
                    {25, 3, 2020, Wednesday, H}, {1, 4, 2020, Wednesday, H}, {2, 4, 2020, Thursday, H},
                    {6, 4, 2020, Monday, H}, {7, 5, 2020, Thursday, H}, {25, 5, 2020, Monday, H},
                    {30, 10, 2020, Friday, H}, {16, 11, 2020, Monday, H}, {30, 11, 2020, Monday, H},
                    {19, 2, 2021, Friday, H}, {11, 3, 2021, Thursday, H}, {29, 3, 2021, Monday, H},
                    {13, 4, 2021, Tuesday, H}, {21, 4, 2021, Wednesday, H}, {13, 5, 2021, Thursday, H},
                    {26, 5, 2021, Wednesday, H}, {21, 7, 2021, Wednesday, H}, {19, 8, 2021, Thursday, H},
                    {10, 9, 2021, Friday, H}, {15, 10, 2021, Friday, H},
                    {19, 10, 2021, Tuesday, H}, {5, 11, 2021, Friday, H}, {19, 11, 2021, Friday, H},
                    {1, 3, 2022, Tuesday, H}, {18, 3, 2022, Friday, H}, {3, 5, 2022, Tuesday, H},
                    {16, 5, 2022, Monday, H}, {9, 8, 2022, Tuesday, H}, {31, 8, 2022, Wednesday, H},
                    {5, 10, 2022, Wednesday, H},
                    {26, 10, 2022, Wednesday, H}, {8, 11, 2022, Tuesday, H},
                    {7, 3, 2023, Tuesday, H}, {22, 3, 2023, Wednesday, H}, {30, 3, 2023, Thursday, H},
                    {4, 4, 2023, Tuesday, H}, {5, 5, 2023, Friday, H}, {29, 6, 2023, Thursday, H},
                    {16, 8, 2023, Wednesday, H}, {19, 9, 2023, Tuesday, H}, {29, 9, 2023, Friday, H},
                    {24, 10, 2023, Tuesday, H}, {14, 11, 2023, Tuesday, H}, {27, 11, 2023, Monday, H},
                    {22, 1, 2024, Monday, H}, {19, 2, 2024, Monday, H}, {8, 3, 2024, Friday, H},
                    {25, 3, 2024, Monday, H}, {1, 4, 2024, Monday, H}, {9, 4, 2024, Tuesday, H},
                    {11, 4, 2024, Thursday, H}, {17, 4, 2024, Wednesday, H}, {20, 5, 2024, Monday, H},
                    {23, 5, 2024, Thursday, H}, {17, 6, 2024, Monday, H}, {17, 7, 2024, Wednesday, H},
                    {16, 9, 2024, Monday, H}, {1, 11, 2024, Friday, H}, {15, 11, 2024, Friday, H},
                    {20, 11, 2024, Wednesday, H},
                    {19, 2, 2025, Wednesday, H}, {26, 2, 2025, Wednesday, H}, {14, 3, 2025, Friday, H},
                    {31, 3, 2025, Monday, H}, {10, 4, 2025, Thursday, H}, {12, 5, 2025, Monday, H},
                    {27, 8, 2025, Wednesday, H}, {5, 9, 2025, Friday, H}, {22, 10, 2025, Wednesday, H},
                    {5, 11, 2025, Wednesday, H},
                    {15, 1, 2026, Thursday, H}, {19, 2, 2026, Thursday, H}, {3, 3, 2026, Tuesday, H},
                    {19, 3, 2026, Thursday, H}, {26, 3, 2026, Thursday, H}, {31, 3, 2026, Tuesday, H},
                    {1, 4, 2026, Wednesday, H}, {28, 5, 2026, Thursday, H}, {26, 6, 2026, Friday, H},
                    {26, 8, 2026, Wednesday, H}, {14, 9, 2026, Monday, H}, {20, 10, 2026, Tuesday, H},
                    {10, 11, 2026, Tuesday, H}, {24, 11, 2026, Tuesday, H},
                });
}

// The horizon ends with 2026. Saturday 2 January 2027 is refused along with 1 January and a far
// date, so a weekend day past the horizon must also raise the error rather than be answered.
TEST(IndiaCalendar, RefusesYearsAfter2026) {
    // A fresh calendar is built for each date. The expected message is formatted with d.year(),
    // giving year 2027 for the first two dates and year 2199 for the last.
    for (const Date d : {Date(2, 1, 2027), Date(1, 1, 2027), Date(31, 12, 2199)})
        expect_refused(india(), d,
                       kestrone::format("India religious holidays are tabulated only through 2026 (matching "
                                        "Kestrone); year {} is beyond the supported horizon",
                                        d.year()));
}

}  // namespace
