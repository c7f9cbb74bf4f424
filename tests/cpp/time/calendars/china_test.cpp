/*
 * Checks the China calendars against two year-by-year tables, the Shanghai exchange's weekday
 * closings and the inter-bank market's weekend working days, which read_rows turns into dates. The
 * exchange table is checked both ways: each listed date must be a closed weekday, and from 2009
 * holiday_list must give back exactly the table plus New Year's Day when it falls on a weekday.
 * The inter-bank calendar is checked day by day from 2004 to 2026 as the exchange's answer, opened
 * on the listed working days. Further tests pin the market names, single dates around the 2008
 * festival rows, and the error raised for years after 2026.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "day_cases.hpp"
#include "errors.hpp"
#include "time/calendars/china.hpp"

namespace {

using namespace kestrone;
using namespace kestrone::calendars;
using enum Weekday;
using kestrone::testing::B;
using kestrone::testing::expect_days;
using kestrone::testing::expect_pair;
using kestrone::testing::H;
using kestrone::testing::read_rows;
using kestrone::testing::YearRow;

// The exchange's closings from Monday to Friday.
const std::vector<YearRow> shanghai_rows = {
    {2004, "Jan 19, 20, 21, 22, 23, 26, 27, 28"},
    {2005, "Jan 3; Feb 7, 8, 9, 10, 11, 14, 15"},
    {2006, "Jan 2, 3, 26, 27, 30, 31; Feb 1, 2, 3"},
    {2007, "Jan 2, 3; Feb 19, 20, 21, 22, 23; Dec 31"},
    {2008, "Feb 6, 7, 8, 11, 12; May 1, 2; Sep 29, 30; Oct 1, 2, 3"},
    {2009, "Jan 2, 26, 27, 28, 29, 30; Apr 6; May 1, 28, 29; Oct 1, 2, 5, 6, 7, 8"},
    {2010, "Feb 15, 16, 17, 18, 19; Apr 5; May 3; Jun 14, 15, 16; Sep 22, 23, 24; Oct 1, 4, 5, 6, 7"},
    {2011, "Jan 3; Feb 2, 3, 4, 7, 8; Apr 4, 5; May 2; Jun 6; Sep 12; Oct 3, 4, 5, 6, 7"},
    {2012, "Jan 2, 3, 23, 24, 25, 26, 27; Apr 2, 3, 4, 30; May 1; Jun 22; Oct 1, 2, 3, 4, 5"},
    {2013, "Jan 2, 3; Feb 11, 12, 13, 14, 15; Apr 4, 5, 29, 30; May 1; Jun 10, 11, 12; Sep 19, 20; Oct 1, 2, 3, 4, 7"},
    {2014, "Jan 31; Feb 3, 4, 5, 6; Apr 7; May 1, 2; Jun 2; Sep 8; Oct 1, 2, 3, 6, 7"},
    {2015, "Jan 2; Feb 18, 19, 20, 23, 24; Apr 6; May 1; Jun 22; Sep 3, 4; Oct 1, 2, 5, 6, 7"},
    {2016, "Feb 8, 9, 10, 11, 12; Apr 4; May 2; Jun 9, 10; Sep 15, 16; Oct 3, 4, 5, 6, 7"},
    {2017, "Jan 2, 27, 30, 31; Feb 1, 2; Apr 3, 4; May 1, 29, 30; Oct 2, 3, 4, 5, 6"},
    {2018, "Feb 15, 16, 19, 20, 21; Apr 5, 6, 30; May 1; Jun 18; Sep 24; Oct 1, 2, 3, 4, 5; Dec 31"},
    {2019, "Feb 4, 5, 6, 7, 8; Apr 5; May 1, 2, 3; Jun 7; Sep 13; Oct 1, 2, 3, 4, 7"},
    {2020, "Jan 24, 27, 28, 29, 30, 31; Apr 6; May 1, 4, 5; Jun 25, 26; Oct 1, 2, 5, 6, 7, 8"},
    {2021, "Feb 11, 12, 15, 16, 17; Apr 5; May 3, 4, 5; Jun 14; Sep 20, 21; Oct 1, 4, 5, 6, 7"},
    {2022, "Jan 3, 31; Feb 1, 2, 3, 4; Apr 4, 5; May 2, 3, 4; Jun 3; Sep 12; Oct 3, 4, 5, 6, 7"},
    {2023, "Jan 2, 23, 24, 25, 26, 27; Apr 5; May 1, 2, 3; Jun 22, 23; Sep 29; Oct 2, 3, 4, 5, 6"},
    {2024, "Feb 9, 12, 13, 14, 15, 16; Apr 4, 5; May 1, 2, 3; Jun 10; Sep 16, 17; Oct 1, 2, 3, 4, 7"},
    {2025, "Jan 28, 29, 30, 31; Feb 3, 4; Apr 4; May 1, 2, 5; Jun 2; Oct 1, 2, 3, 6, 7, 8"},
    {2026, "Jan 2; Feb 16, 17, 18, 19, 20, 23; Apr 6; May 1, 4, 5; Jun 19; Sep 25; Oct 1, 2, 5, 6, 7"},
};

// The inter-bank market's working weekend days (and one Friday).
const std::vector<YearRow> inter_bank_rows = {
    {2005, "Feb 5, 6; Apr 30; May 8; Oct 8, 9; Dec 31"},
    {2006, "Jan 28; Feb 5; Apr 29, 30; Sep 30; Oct 8; Dec 30, 31"},
    {2007, "Feb 17, 25; Apr 28, 29; Sep 29, 30; Dec 29"},
    {2008, "Feb 2, 3; May 4; Sep 27, 28"},
    {2009, "Jan 4, 24; Feb 1; May 31; Sep 27; Oct 10"},
    {2010, "Feb 20, 21; Jun 12, 13; Sep 19, 25, 26; Oct 9"},
    {2011, "Jan 30; Feb 12; Apr 2; Oct 8, 9; Dec 31"},
    {2012, "Jan 21, 29; Mar 31; Apr 1, 28; Sep 29"},
    {2013, "Jan 5, 6; Feb 16, 17; Apr 7, 27, 28; Jun 8, 9; Sep 22, 29; Oct 12"},
    {2014, "Jan 26; Feb 8; May 4; Sep 28; Oct 11"},
    {2015, "Jan 4; Feb 15, 28; Sep 6; Oct 10"},
    {2016, "Feb 6, 14; Jun 12; Sep 18; Oct 8, 9"},
    {2017, "Jan 22; Feb 4; Apr 1; May 27; Sep 30"},
    {2018, "Feb 11, 24; Apr 8, 28; Sep 29, 30; Dec 29"},
    {2019, "Feb 2, 3; Apr 28; May 5; Sep 29; Oct 12"},
    {2020, "Jan 19; Apr 26; May 9; Jun 28; Sep 27; Oct 10"},
    {2021, "Feb 7, 20; Apr 25; May 8; Sep 18, 26; Oct 9"},
    {2022, "Jan 29, 30; Apr 2, 24; May 7; Oct 8, 9"},
    {2023, "Jan 28, 29; Apr 23; May 6; Jun 25; Oct 7, 8"},
    {2024, "Feb 4, 9, 18; Apr 7, 28; May 11; Sep 14, 29; Oct 12"},
    {2025, "Jan 26; Feb 8; Apr 27; Sep 28; Oct 11"},
    {2026, "Jan 4; Feb 14, 28; May 9; Sep 20; Oct 10"},
};

// Only Saturday and Sunday count as weekend here. This is used to check that each exchange closing
// is a weekday, and as the predicate that counts weekday entries in the inter-bank rows.
bool is_weekday(Date d) { return d.weekday() != Saturday && d.weekday() != Sunday; }

// Calling china() with no argument gives the exchange. An integer cast from 2 also gets the
// inter-bank name, so the calendar treats that value as the inter-bank market.
TEST(ChinaCalendar, MarketsAndNames) {
    EXPECT_EQ(china().name(), "Shanghai stock exchange");
    EXPECT_EQ(china(ChinaMarket::SSE).name(), "Shanghai stock exchange");
    EXPECT_EQ(china(ChinaMarket::IB).name(), "China inter bank market");
    EXPECT_EQ(china(static_cast<ChinaMarket>(2)).name(), "China inter bank market");
}

TEST(ChinaCalendar, ShanghaiFixedRowsAndTable) {
    const Calendar sse = china(ChinaMarket::SSE);
    // The rows sit on both sides of each rule change. The 1990 rows show that before the tables
    // begin only the fixed rows apply: 1 January closes, but 4 April and 26 January stay open. The
    // 2026 rows bound the last tabulated year.
    expect_days(sse, {
                         {4, 4, 2006, Tuesday, B},      // Qingming, a holiday from 2008
                         {15, 9, 2008, Monday, H},      // Mid-Autumn, 2008 only
                         {9, 6, 2005, Thursday, B},     // Dragon Boat, a holiday from 2008
                         {4, 5, 2007, Friday, H},       // Labour Day week up to 2007
                         {5, 10, 2007, Friday, H},      // National Day week up to 2007
                         {4, 5, 2009, Monday, B},
                         {15, 9, 2009, Tuesday, B},
                         {5, 5, 2008, Monday, B},       // no Labour Day week in 2008
                         {31, 12, 2018, Monday, H},
                         {31, 12, 2007, Monday, H},
                         {9, 2, 2024, Friday, H},
                         {12, 2, 2024, Monday, H},
                         {1, 1, 1990, Monday, H},       // before the tables only the fixed rows
                         {4, 4, 1990, Wednesday, B},    // Qingming closes in 2008 only
                         {26, 1, 1990, Friday, B},
                         {31, 12, 2026, Thursday, B},
                         {1, 1, 2026, Thursday, H},
                     });
}

// Qingming, Dragon Boat and Mid-Autumn became public holidays in 2008; the
// fixed rows are that year's dates and close nothing before or after. The
// inter-bank market worked on the two make-up Sundays of 2006.
TEST(ChinaCalendar, LunarFestivalRowsHoldIn2008Only) {
    // expect_pair judges each date on both calendars, with the first flag for the exchange and the
    // second for the inter-bank market. 5 February and 8 October 2006 are Sundays listed in
    // inter_bank_rows, so only the inter-bank market opens on them. 12 February 2006 is not
    // listed, so both markets stay closed.
    expect_pair(china(ChinaMarket::SSE), china(ChinaMarket::IB),
                {
                    {4, 4, 2006, Tuesday, B, B},
                    {9, 6, 2005, Thursday, B, B},
                    {15, 9, 2005, Thursday, B, B},
                    {4, 4, 2007, Wednesday, B, B},    // last year before
                    {9, 6, 2006, Friday, B, B},
                    {15, 9, 2006, Friday, B, B},
                    {4, 4, 2008, Friday, H, H},
                    {9, 6, 2008, Monday, H, H},
                    {15, 9, 2008, Monday, H, H},
                    {9, 6, 2009, Tuesday, B, B},      // first year after
                    {15, 9, 2009, Tuesday, B, B},
                    {3, 5, 2006, Wednesday, H, H},    // Labour Day week
                    {5, 2, 2006, Sunday, H, B},       // make-up working days
                    {8, 10, 2006, Sunday, H, B},
                    {12, 2, 2006, Sunday, H, H},
                });
}

TEST(ChinaCalendar, ShanghaiTableMatchesThePublishedRows) {
    const Calendar sse = china(ChinaMarket::SSE);
    const std::vector<Date> closings = read_rows(shanghai_rows);
    // This loop only proves that each table date is a closed weekday. The loop from 2009 checks
    // that nothing else is closed.
    for (Date d : closings) {
        EXPECT_TRUE(is_weekday(d)) << d;
        EXPECT_FALSE(sse.is_business_day(d)) << d;
    }
    // From 2009 the table holds every closing but New Year's Day.
    for (int year = 2009; year <= 2026; ++year) {
        std::set<Date> expected;
        for (Date d : closings)
            if (d.year() == year) expected.insert(d);
        // New Year's Day is missing from the rows, so it is added when it falls on a weekday.
        // Example: 1 January 2024 is a Monday and is added, but 1 January 2022 is a Saturday and
        // is not, so that year's expected set starts at Jan 3.
        if (is_weekday(Date(1, 1, year))) expected.insert(Date(1, 1, year));
        const std::vector<Date> listed = sse.holiday_list(Date(1, 1, year), Date(31, 12, year), false);
        // Both sides are compared as sets, so the order and any repeats in holiday_list's result
        // do not matter.
        EXPECT_EQ(std::set<Date>(listed.begin(), listed.end()), expected) << year;
    }
}

TEST(ChinaCalendar, InterBankWorkingDays) {
    const Calendar sse = china(ChinaMarket::SSE);
    const Calendar ib = china(ChinaMarket::IB);
    const std::vector<Date> working = read_rows(inter_bank_rows);
    // 146 is the total number of dates across all the inter-bank rows. is_sorted checks that the
    // rows and the dates within each row are in calendar order.
    EXPECT_EQ(working.size(), 146u);
    EXPECT_TRUE(std::is_sorted(working.begin(), working.end()));
    // Only one entry falls on a weekday, and the exchange is closed that day. The expect_days rows
    // below show the inter-bank market open on it.
    EXPECT_EQ(std::count_if(working.begin(), working.end(), is_weekday), 1);  // Friday 9 February 2024
    // Every other date is judged as on the exchange.
    const std::set<Date> listed(working.begin(), working.end());
    // Every day from 2004 to 2026 must satisfy this rule: the inter-bank market is open if and
    // only if the exchange is open or the date is listed. Example: Saturday 5 February 2005 is
    // listed, so the market is open, while Saturday 12 February 2005 is not listed and stays
    // closed. ASSERT stops at the first mismatch instead of reporting thousands of them.
    for (Date d = Date(1, 1, 2004); d <= Date(31, 12, 2026); d = Date::add_days(d, 1))
        ASSERT_EQ(ib.is_business_day(d), sse.is_business_day(d) || listed.count(d) == 1) << d;

    expect_days(ib, {
                        {5, 2, 2005, Saturday, B},
                        {29, 9, 2024, Sunday, B},
                        {12, 2, 2005, Saturday, H},
                        {9, 2, 2024, Friday, B},
                        {12, 2, 2024, Monday, H},
                        {1, 1, 2024, Monday, H},
                    });
    // The weekend slots still report the working Saturday as a weekend day.
    EXPECT_TRUE(ib.is_weekend(Date(5, 2, 2005)));
    // The rule's weekend stays Saturday and Sunday even though the calendar opens on some listed
    // Saturdays. Friday is not a weekend day, including the Friday that opens in 2024.
    EXPECT_TRUE(ib.rule()->is_weekend(Saturday));
    EXPECT_FALSE(ib.rule()->is_weekend(Friday));
}

TEST(ChinaCalendar, RefusesDatesAfter2026) {
    for (ChinaMarket m : {ChinaMarket::SSE, ChinaMarket::IB}) {
        const Calendar c = china(m);
        // Because 1 January 2027 is a Friday, 2 January is a Saturday, so the error is expected on
        // both a weekday and a weekend day, as well as on a date far beyond the limit.
        ASSERT_EQ(Date(1, 1, 2027).weekday(), Friday);
        for (Date d : {Date(1, 1, 2027), Date(2, 1, 2027), Date(31, 12, 2199)}) {
            try {
                (void)c.is_business_day(d);
                // Reached only if the call returns normally, which records a failure for that
                // market and date.
                ADD_FAILURE() << c.name() << ": no error on " << d;
            } catch (const KestroneError& e) {
                // The message names the rejected year. For 31 December 2199 it ends with "year
                // 2199 is beyond the supported horizon".
                const std::string expected =
                    "China public/lunar holidays are tabulated only through 2026 (matching Kestrone); year " +
                    std::to_string(d.year()) + " is beyond the supported horizon";
                EXPECT_EQ(e.message(), expected);
            }
        }
    }
}

}  // namespace
