/*
 * Checks the Turkey, Uzbekistan Stock Exchange and Macedonian Stock Exchange calendars against
 * dates worked out by hand. It covers fixed holidays, weekend holidays that are not moved, Islamic
 * feasts read from year tables, and the refusal to answer beyond each table's last year. Single
 * days go through expect_days, whose rows give day, month, year, the expected weekday, and H for
 * closed or B for open. Whole years are compared through holiday_list or expect_year_holidays.
 * Each test builds its calendar afresh from the factory, so the tests share no state and can run
 * in any order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "day_cases.hpp"
#include "time/calendars/northmacedonia.hpp"
#include "time/calendars/turkey.hpp"
#include "time/calendars/uzbekistan.hpp"

namespace {

using namespace kestrone;
using namespace kestrone::calendars;
using enum Weekday;
using kestrone::testing::B;
using kestrone::testing::expect_days;
using kestrone::testing::H;
using kestrone::testing::expect_refused;


// The rows sit on both sides of each rule. 15 July is open in 2016 and closed from 2019, and 25
// November 2003 is open because feast dates start only in 2004. The open 20 May 2024 shows that a
// Sunday holiday is not shifted to Monday, and the open 1 April 2024 shows there is no Easter
// Monday.
TEST(TurkeyCalendar, FixedHolidaysAndTable) {
    const Calendar c = turkey();
    // The name is compared exactly, so a change to the calendar's name string must be mirrored
    // here.
    EXPECT_EQ(c.name(), "Turkey");
    expect_days(c, {
                       {15, 7, 2016, Friday, B},       // Democracy Day from 2017
                       {15, 7, 2019, Monday, H},
                       {10, 4, 2024, Wednesday, H},    // tabulated
                       {12, 12, 2034, Tuesday, H},
                       {25, 11, 2003, Tuesday, B},     // no table before 2004
                       {23, 4, 2024, Tuesday, H},
                       {20, 5, 2024, Monday, B},       // 19 May a Sunday: not moved
                       {30, 8, 2024, Friday, H},
                       {29, 10, 2024, Tuesday, H},
                       {1, 4, 2024, Monday, B},        // no Easter
                       {29, 12, 2034, Friday, B},
                   });
}

// 1 May was dropped by the holiday law of 1981 and restored in 2009; three
// table rows are corrected to the feasts as they fell.
TEST(TurkeyCalendar, LabourDayAndCorrectedTableRows) {
    // The 1 May rows bracket each change: closed in 1950 and 1980, open in 1981, 1995 and 2008,
    // closed again from 2009. The feast rows pair a closed feast day with a later day that must
    // stay open. For example, the Sacrifice feast of 2011 runs Monday 7 to Wednesday 9 November,
    // so Thursday 10 November is a business day.
    expect_days(turkey(), {
                              {1, 5, 1980, Thursday, H},    // last year under the old law
                              {1, 5, 1981, Friday, B},
                              {1, 5, 1995, Monday, B},
                              {1, 5, 2008, Thursday, B},
                              {1, 5, 2009, Friday, H},      // restored
                              {1, 5, 2024, Wednesday, H},
                              {1, 5, 1950, Monday, H},
                              {31, 8, 2011, Wednesday, H},  // Ramadan feast
                              {7, 11, 2011, Monday, H},     // Sacrifice feast
                              {10, 11, 2011, Thursday, B},
                              {24, 9, 2015, Thursday, H},   // Sacrifice feast
                              {26, 10, 2015, Monday, B},
                              {1, 4, 2025, Tuesday, H},     // Ramadan feast, 30 March to 1 April
                              {2, 4, 2025, Wednesday, B},
                          });
}

// 2011 by hand: 19 May and 30 August, the Ramadan feast's 31 August and
// 1 September and the Sacrifice feast's 7 to 9 November (1 January,
// 23 April, 1 May and 29 October on the weekend).
TEST(TurkeyCalendar, HolidaysOf2011) {
    // The expected text lists months in order, separated by semicolons, with that month's weekday
    // holidays after each month's abbreviation.
    kestrone::testing::expect_year_holidays(turkey(), 2011, "May 19; Aug 30, 31; Sep 1; Nov 7, 8, 9");
}

// 2024 by hand: 1 January, 23 April, 1 May, 15 July, 30 August and
// 29 October (19 May a Sunday), with the six tabulated dates.
TEST(TurkeyCalendar, HolidaysOf2024) {
    // Twelve dates in ascending order: six fixed ones plus the three-day feasts of 10 to 12 April
    // and 17 to 19 June. 1 January is expected, so the start of the range is itself included.
    const std::vector<Date> expected = {
        Date(1, 1, 2024),  Date(10, 4, 2024), Date(11, 4, 2024), Date(12, 4, 2024), Date(23, 4, 2024),
        Date(1, 5, 2024),  Date(17, 6, 2024), Date(18, 6, 2024), Date(19, 6, 2024), Date(15, 7, 2024),
        Date(30, 8, 2024), Date(29, 10, 2024),
    };
    // Comparing whole vectors checks order and count as well as membership.
    EXPECT_EQ(turkey().holiday_list(Date(1, 1, 2024), Date(31, 12, 2024)), expected);
}

// Walks the feast table year by year from 2004 to 2034, with one row for each closed weekday.
// Weekend feast days are not listed, so some spans look short: 2007's October feast shows only
// Friday 12 October. 2033 holds feast days in both January and December. The few B rows come right
// after a feast and pin where its span ends.
TEST(TurkeyCalendar, TabulatedDatesAnswerAsPublished) {
    expect_days(turkey(), {
                    {2, 2, 2004, Monday, H}, {3, 2, 2004, Tuesday, H}, {4, 2, 2004, Wednesday, H},
                    {15, 11, 2004, Monday, H}, {16, 11, 2004, Tuesday, H},
                    {19, 1, 2005, Wednesday, H}, {20, 1, 2005, Thursday, H}, {21, 1, 2005, Friday, H},
                    {2, 11, 2005, Wednesday, H}, {3, 11, 2005, Thursday, H}, {4, 11, 2005, Friday, H},
                    {10, 1, 2006, Tuesday, H}, {11, 1, 2006, Wednesday, H}, {12, 1, 2006, Thursday, H},
                    {13, 1, 2006, Friday, H}, {23, 10, 2006, Monday, H}, {24, 10, 2006, Tuesday, H},
                    {25, 10, 2006, Wednesday, H},
                    {2, 1, 2007, Tuesday, H}, {3, 1, 2007, Wednesday, H}, {12, 10, 2007, Friday, H},
                    {20, 12, 2007, Thursday, H}, {21, 12, 2007, Friday, H},
                    {30, 9, 2008, Tuesday, H}, {1, 10, 2008, Wednesday, H}, {2, 10, 2008, Thursday, H},
                    {8, 12, 2008, Monday, H}, {9, 12, 2008, Tuesday, H}, {10, 12, 2008, Wednesday, H},
                    {11, 12, 2008, Thursday, H},
                    {21, 9, 2009, Monday, H}, {22, 9, 2009, Tuesday, H}, {27, 11, 2009, Friday, H},
                    {30, 11, 2009, Monday, H},
                    {9, 9, 2010, Thursday, H}, {10, 9, 2010, Friday, H}, {16, 11, 2010, Tuesday, H},
                    {17, 11, 2010, Wednesday, H}, {18, 11, 2010, Thursday, H}, {19, 11, 2010, Friday, H},
                    {31, 8, 2011, Wednesday, H}, {1, 9, 2011, Thursday, H}, {7, 11, 2011, Monday, H},
                    {8, 11, 2011, Tuesday, H}, {9, 11, 2011, Wednesday, H}, {10, 11, 2011, Thursday, B},
                    {11, 11, 2011, Friday, B},
                    {20, 8, 2012, Monday, H}, {21, 8, 2012, Tuesday, H}, {24, 10, 2012, Wednesday, H},
                    {25, 10, 2012, Thursday, H}, {26, 10, 2012, Friday, H},
                    {7, 8, 2013, Wednesday, H}, {8, 8, 2013, Thursday, H}, {9, 8, 2013, Friday, H},
                    {14, 10, 2013, Monday, H}, {15, 10, 2013, Tuesday, H}, {16, 10, 2013, Wednesday, H},
                    {17, 10, 2013, Thursday, H}, {18, 10, 2013, Friday, H}, {28, 10, 2013, Monday, H},
                    {28, 7, 2014, Monday, H}, {29, 7, 2014, Tuesday, H}, {30, 7, 2014, Wednesday, H},
                    {6, 10, 2014, Monday, H}, {7, 10, 2014, Tuesday, H},
                    {17, 7, 2015, Friday, H}, {24, 9, 2015, Thursday, H}, {25, 9, 2015, Friday, H},
                    {26, 10, 2015, Monday, B}, {27, 10, 2015, Tuesday, B},
                    {5, 7, 2016, Tuesday, H}, {6, 7, 2016, Wednesday, H}, {7, 7, 2016, Thursday, H},
                    {12, 9, 2016, Monday, H}, {13, 9, 2016, Tuesday, H}, {14, 9, 2016, Wednesday, H},
                    {15, 9, 2016, Thursday, H},
                    {26, 6, 2017, Monday, H}, {27, 6, 2017, Tuesday, H}, {1, 9, 2017, Friday, H},
                    {4, 9, 2017, Monday, H},
                    {15, 6, 2018, Friday, H}, {21, 8, 2018, Tuesday, H}, {22, 8, 2018, Wednesday, H},
                    {23, 8, 2018, Thursday, H}, {24, 8, 2018, Friday, H},
                    {4, 6, 2019, Tuesday, H}, {5, 6, 2019, Wednesday, H}, {6, 6, 2019, Thursday, H},
                    {12, 8, 2019, Monday, H}, {13, 8, 2019, Tuesday, H}, {14, 8, 2019, Wednesday, H},
                    {25, 5, 2020, Monday, H}, {26, 5, 2020, Tuesday, H}, {31, 7, 2020, Friday, H},
                    {3, 8, 2020, Monday, H},
                    {13, 5, 2021, Thursday, H}, {14, 5, 2021, Friday, H}, {20, 7, 2021, Tuesday, H},
                    {21, 7, 2021, Wednesday, H}, {22, 7, 2021, Thursday, H}, {23, 7, 2021, Friday, H},
                    {2, 5, 2022, Monday, H}, {3, 5, 2022, Tuesday, H}, {4, 5, 2022, Wednesday, H},
                    {11, 7, 2022, Monday, H}, {12, 7, 2022, Tuesday, H},
                    {21, 4, 2023, Friday, H}, {28, 6, 2023, Wednesday, H}, {29, 6, 2023, Thursday, H},
                    {30, 6, 2023, Friday, H},
                    {10, 4, 2024, Wednesday, H}, {11, 4, 2024, Thursday, H}, {12, 4, 2024, Friday, H},
                    {17, 6, 2024, Monday, H}, {18, 6, 2024, Tuesday, H}, {19, 6, 2024, Wednesday, H},
                    {31, 3, 2025, Monday, H}, {1, 4, 2025, Tuesday, H}, {2, 4, 2025, Wednesday, B},
                    {6, 6, 2025, Friday, H}, {9, 6, 2025, Monday, H},
                    {20, 3, 2026, Friday, H}, {26, 5, 2026, Tuesday, H}, {27, 5, 2026, Wednesday, H},
                    {28, 5, 2026, Thursday, H}, {29, 5, 2026, Friday, H},
                    {10, 3, 2027, Wednesday, H}, {11, 3, 2027, Thursday, H}, {12, 3, 2027, Friday, H},
                    {17, 5, 2027, Monday, H}, {18, 5, 2027, Tuesday, H},
                    {28, 2, 2028, Monday, H}, {29, 2, 2028, Tuesday, H}, {4, 5, 2028, Thursday, H},
                    {5, 5, 2028, Friday, H},
                    {15, 2, 2029, Thursday, H}, {16, 2, 2029, Friday, H}, {24, 4, 2029, Tuesday, H},
                    {25, 4, 2029, Wednesday, H}, {26, 4, 2029, Thursday, H},
                    {5, 2, 2030, Tuesday, H}, {6, 2, 2030, Wednesday, H}, {7, 2, 2030, Thursday, H},
                    {15, 4, 2030, Monday, H}, {16, 4, 2030, Tuesday, H},
                    {27, 1, 2031, Monday, H}, {2, 4, 2031, Wednesday, H}, {3, 4, 2031, Thursday, H},
                    {4, 4, 2031, Friday, H},
                    {14, 1, 2032, Wednesday, H}, {15, 1, 2032, Thursday, H}, {16, 1, 2032, Friday, H},
                    {22, 3, 2032, Monday, H}, {23, 3, 2032, Tuesday, H}, {24, 3, 2032, Wednesday, H},
                    {3, 1, 2033, Monday, H}, {4, 1, 2033, Tuesday, H}, {5, 1, 2033, Wednesday, H},
                    {11, 3, 2033, Friday, H}, {14, 3, 2033, Monday, H}, {23, 12, 2033, Friday, H},
                    {28, 2, 2034, Tuesday, H}, {1, 3, 2034, Wednesday, H}, {2, 3, 2034, Thursday, H},
                    {3, 3, 2034, Friday, H}, {12, 12, 2034, Tuesday, H}, {13, 12, 2034, Wednesday, H},
                    {14, 12, 2034, Thursday, H},
                });
}

// Every date past 2034 must raise the refusal error whose message names the requested year. The
// dates run from just past the table to far beyond it, so the refusal is checked across the whole
// range and not only at the boundary.
TEST(TurkeyCalendar, RefusesYearsAfter2034) {
    // The expected message is built with d.year() and must match the library's text word for word.
    for (const Date d : {Date(1, 1, 2035), Date(6, 1, 2035), Date(31, 12, 2199)})
        expect_refused(turkey(), d,
                       kestrone::format("Turkey Islamic holidays are tabulated only through 2034 (matching "
                                        "Kestrone); year {} is beyond the supported horizon",
                                        d.year()));
}

// Uzbekistan has single-day Eids taken from a table that starts in 2026. Like Turkey, it leaves
// fixed holidays on a weekend unmoved.
TEST(UzbekistanCalendar, FixedHolidaysAndEid) {
    const Calendar c = uzbekistan();
    // The display name differs from the factory name, so this exact string must be kept in step
    // with the calendar.
    EXPECT_EQ(c.name(), "Uzbekistan Stock Exchange");
    expect_days(c, {
                       {31, 3, 2025, Monday, B},       // no Eid before 2026
                       {20, 3, 2026, Friday, H},       // Eid al-Fitr
                       {27, 5, 2026, Wednesday, H},    // Eid al-Adha
                       {23, 12, 2033, Friday, H},      // the second Eid al-Fitr of 2033
                       {21, 3, 2024, Thursday, H},     // Navruz
                       {8, 3, 2024, Friday, H},
                       {9, 5, 2024, Thursday, H},
                       {2, 9, 2024, Monday, B},        // 1 September a Sunday: not moved
                       {1, 10, 2024, Tuesday, H},
                       {9, 12, 2024, Monday, B},
                       {1, 4, 2024, Monday, B},        // no Easter
                   });
}

// 2026 by hand: 1 January, 1 September, 1 October and 8 December (8 and
// 21 March and 9 May on the weekend), with Eid al-Fitr 20 March and Eid
// al-Adha 27 May.
TEST(UzbekistanCalendar, HolidaysOf2026) {
    // Each Eid adds only one day, unlike Turkey's multi-day feasts, and the list holds weekday
    // holidays only, which leaves six dates.
    const std::vector<Date> expected = {
        Date(1, 1, 2026), Date(20, 3, 2026), Date(27, 5, 2026), Date(1, 9, 2026), Date(1, 10, 2026), Date(8, 12, 2026),
    };
    // holiday_list covers the whole of 2026, and the vector comparison checks both order and
    // content.
    EXPECT_EQ(uzbekistan().holiday_list(Date(1, 1, 2026), Date(31, 12, 2026)), expected);
}

// North Macedonia follows the Orthodox Easter date, so Easter Monday 6 May 2024 is closed and the
// Western 1 April 2024 is open. Like the other calendars, it does not move a weekend holiday to
// Monday.
TEST(NorthMacedoniaCalendar, FixedHolidaysOrthodoxEasterAndEid) {
    const Calendar c = north_macedonia();
    EXPECT_EQ(c.name(), "Macedonian Stock Exchange");
    expect_days(c, {
                       {20, 3, 2026, Friday, H},       // Eid al-Fitr
                       {27, 5, 2026, Wednesday, H},    // Eid al-Adha
                       {6, 5, 2024, Monday, H},        // Orthodox Easter Monday
                       {1, 4, 2024, Monday, B},        // Western Easter Monday
                       {10, 4, 2024, Wednesday, B},    // no Eid before 2026
                       {8, 1, 2024, Monday, B},        // 7 January a Sunday: not moved
                       {24, 5, 2024, Friday, H},
                       {2, 8, 2024, Friday, H},
                       {11, 10, 2024, Friday, H},
                       {23, 10, 2024, Wednesday, H},
                       {9, 9, 2024, Monday, B},        // 8 September a Sunday: not moved
                   });
}

// 2026 by hand: 1 and 7 January, Orthodox Easter Monday 13 April, 1 May,
// 8 September, 23 October and 8 December (24 May, 2 August and 11 October
// on a Sunday), with the two Eids.
TEST(NorthMacedoniaCalendar, HolidaysOf2026) {
    // Nine dates in ascending order, with the two Eids placed by date among the fixed holidays and
    // Orthodox Easter Monday.
    const std::vector<Date> expected = {
        Date(1, 1, 2026),  Date(7, 1, 2026),  Date(20, 3, 2026),  Date(13, 4, 2026), Date(1, 5, 2026),
        Date(27, 5, 2026), Date(8, 9, 2026),  Date(23, 10, 2026), Date(8, 12, 2026),
    };
    EXPECT_EQ(north_macedonia().holiday_list(Date(1, 1, 2026), Date(31, 12, 2026)), expected);
}

// Both Eid tables, weekend dates included; every date is a non-business day
// on both calendars and a holiday on a weekday.
TEST(UzbekistanAndNorthMacedoniaCalendars, EidTables) {
    // Each Eid has one row per year from 2026 to 2040, and each date falls roughly ten to eleven
    // days earlier than the year before, for example Eid al-Fitr on 20 March 2026 and then 10
    // March 2027. Because of that drift, 2033 holds two Eid al-Fitr rows and 2039 two Eid al-Adha
    // rows.
    const kestrone::testing::DayCase eid[] = {
        // Eid al-Fitr
        {20, 3, 2026, Friday, H},   {10, 3, 2027, Wednesday, H}, {27, 2, 2028, Sunday, H},
        {15, 2, 2029, Thursday, H}, {5, 2, 2030, Tuesday, H},    {25, 1, 2031, Saturday, H},
        {14, 1, 2032, Wednesday, H}, {2, 1, 2033, Sunday, H},    {23, 12, 2033, Friday, H},
        {12, 12, 2034, Tuesday, H}, {1, 12, 2035, Saturday, H},  {19, 11, 2036, Wednesday, H},
        {8, 11, 2037, Sunday, H},   {29, 10, 2038, Friday, H},   {19, 10, 2039, Wednesday, H},
        {7, 10, 2040, Sunday, H},
        // Eid al-Adha
        {27, 5, 2026, Wednesday, H}, {17, 5, 2027, Monday, H},   {5, 5, 2028, Friday, H},
        {24, 4, 2029, Tuesday, H},   {13, 4, 2030, Saturday, H}, {3, 4, 2031, Thursday, H},
        {22, 3, 2032, Monday, H},    {11, 3, 2033, Friday, H},   {28, 2, 2034, Tuesday, H},
        {18, 2, 2035, Sunday, H},    {7, 2, 2036, Thursday, H},  {27, 1, 2037, Tuesday, H},
        {16, 1, 2038, Saturday, H},  {5, 1, 2039, Wednesday, H}, {26, 12, 2039, Monday, H},
        {15, 12, 2040, Saturday, H},
    };
    // Both calendars share this one table, so every row is checked on each. The braced list holds
    // two freshly built calendars, bound by const reference.
    for (const Calendar& c : {uzbekistan(), north_macedonia()})
        for (const auto& row : eid) expect_days(c, {row});
    // The days around an Eid on a weekday stay open.
    expect_days(uzbekistan(), {{19, 3, 2026, Thursday, B}, {28, 5, 2026, Thursday, B}});
}

// The last tabulated year must still answer, while every date in 2041 or later must be refused
// with a message naming the calendar and the year.
TEST(UzbekistanAndNorthMacedoniaCalendars, RefuseYearsAfter2040) {
    // 15 December 2040 is a Saturday, so it is closed either way; the point of the check is that
    // the lookup does not throw.
    EXPECT_FALSE(uzbekistan().is_business_day(Date(15, 12, 2040)));
    for (const Date d : {Date(5, 1, 2041), Date(1, 1, 2041), Date(31, 12, 2199)}) {
        expect_refused(uzbekistan(), d,
                       kestrone::format("Uzbekistan Islamic (Eid) holidays are tabulated only through 2040 (matching "
                                        "Kestrone); year {} is beyond the supported horizon",
                                        d.year()));
        // The North Macedonia message differs only in its country name and must be matched
        // exactly.
        expect_refused(north_macedonia(), d,
                       kestrone::format("North Macedonia Islamic (Eid) holidays are tabulated only through 2040 "
                                        "(matching Kestrone); year {} is beyond the supported horizon",
                                        d.year()));
    }
}

}  // namespace
