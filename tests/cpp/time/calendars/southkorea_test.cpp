#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "day_cases.hpp"
#include "errors.hpp"
#include "time/calendars/southkorea.hpp"

namespace {

using namespace kestrone;
using namespace kestrone::calendars;
using enum Weekday;
using kestrone::testing::B;
using kestrone::testing::expect_days;
using kestrone::testing::H;
using kestrone::testing::read_rows;
using kestrone::testing::YearRow;

// Lunar holidays, their substitutes, elections and other closings from
// Monday to Friday.
const std::vector<YearRow> tabulated_rows = {
    {2004, "Jan 21, 22, 23; Apr 15; May 26; Sep 27, 28, 29"},
    {2005, "Feb 8, 9, 10; Sep 19"},
    {2006, "Jan 30; May 31; Oct 5, 6"},
    {2007, "Feb 19; May 24; Sep 24, 25, 26; Dec 19"},
    {2008, "Feb 6, 7, 8; Apr 9; May 12; Sep 15"},
    {2009, "Jan 26, 27; Oct 2"},
    {2010, "Feb 15; May 21; Jun 2; Sep 21, 22, 23"},
    {2011, "Feb 2, 3, 4; May 10; Sep 12, 13"},
    {2012, "Jan 23, 24; Apr 11; May 28; Oct 1; Dec 19"},
    {2013, "Feb 11; May 17; Sep 18, 19, 20"},
    {2014, "Jan 30, 31; May 6; Jun 4; Sep 8, 9, 10"},
    {2015, "Feb 18, 19, 20; May 25; Aug 14; Sep 28, 29"},
    {2016, "Feb 8, 9, 10; Apr 13; Sep 14, 15, 16"},
    {2017, "Jan 27, 30; May 3, 9; Oct 4, 5, 6"},
    {2018, "Feb 15, 16; May 22; Jun 13; Sep 24, 25, 26"},
    {2019, "Feb 4, 5, 6; Sep 12, 13"},
    {2020, "Jan 24, 27; Apr 15, 30; Aug 17; Sep 30; Oct 1, 2"},
    {2021, "Feb 11, 12; May 19; Sep 20, 21, 22"},
    {2022, "Jan 31; Feb 1, 2; Mar 9; Jun 1; Sep 9, 12"},
    {2023, "Jan 23, 24; May 29; Sep 28, 29; Oct 2"},
    {2024, "Feb 9, 12; Apr 10; May 15; Sep 16, 17, 18; Oct 1"},
    {2025, "Jan 27, 28, 29, 30; May 6; Jun 3; Oct 6, 7, 8"},
    {2026, "Feb 16, 17, 18; May 25; Jun 3; Sep 24, 25"},
    {2027, "Feb 8, 9; May 13; Sep 14, 15, 16"},
    {2028, "Jan 26, 27, 28; May 2; Oct 2, 4, 5"},
    {2029, "Feb 12, 13, 14; May 21; Sep 21, 24"},
    {2030, "Feb 4, 5; May 9; Sep 11, 12, 13"},
    {2031, "Jan 22, 23, 24; May 28; Sep 30; Oct 1, 2"},
    {2032, "Feb 10, 11, 12; May 17; Sep 20, 21"},
    {2033, "Jan 31; Feb 1, 2; May 6; Sep 7, 8, 9"},
    {2034, "Feb 20, 21; May 25; Sep 26, 27, 28"},
    {2035, "Feb 7, 8, 9; May 15; Sep 17, 18"},
    {2036, "Jan 28, 29, 30; May 6; Oct 6, 7"},
    {2037, "Feb 16, 17; May 22; Sep 23, 24, 25"},
    {2038, "Feb 3, 4, 5; May 11; Sep 13, 14, 15"},
    {2039, "Jan 24, 25, 26; May 2, 3; Oct 4, 5"},
    {2040, "Feb 13, 14; May 18; Sep 20, 21"},
    {2041, "Jan 31; Feb 1; May 7; Sep 9, 10, 11"},
    {2042, "Jan 21, 22, 23; May 26; Sep 29, 30"},
    {2043, "Feb 9, 10, 11; May 18; Sep 16, 17, 18"},
    {2044, "Jan 29; Feb 1; May 6; Oct 4, 5, 6"},
    {2045, "Feb 16, 17; May 24; Sep 25, 26, 27"},
    {2046, "Feb 5, 6, 7; May 14; Sep 14, 17"},
    {2047, "Jan 25, 28; May 2; Oct 4, 7"},
    {2048, "Feb 13, 14; May 20; Sep 21, 22, 23"},
    {2049, "Feb 1, 2, 3; May 10; Sep 10, 13"},
    {2050, "Jan 24, 25; May 30; Sep 29, 30"},
};

bool is_weekday(Date d) { return d.weekday() != Saturday && d.weekday() != Sunday; }

TEST(SouthKoreaCalendar, MarketsAndNames) {
    EXPECT_EQ(south_korea().name(), "South-Korean settlement");
    EXPECT_EQ(south_korea(SouthKoreaMarket::Settlement).name(), "South-Korean settlement");
    EXPECT_EQ(south_korea(SouthKoreaMarket::KRX).name(), "South-Korea exchange");
    EXPECT_EQ(south_korea(static_cast<SouthKoreaMarket>(5)).name(), "South-Korea exchange");
}

TEST(SouthKoreaCalendar, SettlementFixedRowsAndSubstitutes) {
    expect_days(south_korea(SouthKoreaMarket::Settlement),
                {
                    {3, 3, 2025, Monday, H},      // 1 March 2025 a Saturday, substitute from 2022
                    {2, 3, 2022, Wednesday, B},   // 1 March 2022 a Tuesday
                    {3, 3, 2014, Monday, B},      // no substitute before 2022
                    {6, 5, 2019, Monday, H},      // Children's Day on a Sunday, substitute from 2014
                    {6, 5, 2013, Monday, B},
                    {5, 4, 2005, Tuesday, H},     // Arbor Day up to 2005
                    {5, 4, 2006, Wednesday, B},
                    {17, 7, 2007, Tuesday, H},    // Constitution Day up to 2007
                    {17, 7, 2008, Thursday, B},
                    {9, 10, 2012, Tuesday, B},    // Hangul Day from 2013
                    {9, 10, 2013, Wednesday, H},
                    {10, 10, 2022, Monday, H},    // Hangul Day 2022 a Sunday
                    {16, 8, 2021, Monday, H},     // Liberation Day 2021 a Sunday
                    {4, 10, 2021, Monday, H},     // National Foundation Day 2021 a Sunday
                    {17, 8, 2020, Monday, H},     // tabulated
                    {17, 8, 2015, Monday, B},     // 15 August 2015 a Saturday, no substitute then
                    {26, 12, 2022, Monday, B},    // Christmas substitute from 2023
                    {27, 12, 2027, Monday, H},
                    {26, 12, 2033, Monday, H},
                    {23, 1, 2023, Monday, H},
                    {10, 4, 2024, Wednesday, H},  // election days
                    {3, 6, 2025, Tuesday, H},
                    {3, 6, 2026, Wednesday, H},
                    {3, 6, 2024, Monday, B},
                    {31, 1, 2003, Friday, B},     // no tables before 2004
                    {6, 6, 2024, Thursday, H},
                    {1, 5, 2024, Wednesday, H},
                    {31, 12, 2024, Tuesday, B},
                    {30, 12, 2022, Friday, B},
                    {6, 5, 2016, Friday, B},
                    {2, 10, 2017, Monday, B},
                    {31, 12, 2050, Saturday, H},
                });
}

TEST(SouthKoreaCalendar, ExchangeYearEndAndClosings) {
    expect_days(south_korea(SouthKoreaMarket::KRX), {
                                                        {31, 12, 2024, Tuesday, H},
                                                        {31, 12, 2021, Friday, H},
                                                        {30, 12, 2022, Friday, H},   // 31 December a Saturday
                                                        {29, 12, 2023, Friday, H},   // 31 December a Sunday
                                                        {29, 12, 2022, Thursday, B},
                                                        {30, 12, 2024, Monday, B},
                                                        {6, 5, 2016, Friday, H},
                                                        {2, 10, 2017, Monday, H},
                                                        {3, 3, 2025, Monday, H},     // settlement holidays too
                                                        {6, 5, 2017, Saturday, H},
                                                        {3, 6, 2025, Tuesday, H},    // election days
                                                        {3, 6, 2026, Wednesday, H},
                                                    });
}

// Each published row is a holiday on a weekday, and the settlement calendar
// closes on no other weekday besides the fixed rows and their substitutes.
TEST(SouthKoreaCalendar, TableMatchesThePublishedRows) {
    const Calendar c = south_korea(SouthKoreaMarket::Settlement);
    const std::vector<Date> tabulated = read_rows(tabulated_rows);
    const std::set<Date> table(tabulated.begin(), tabulated.end());
    EXPECT_EQ(table.size(), tabulated.size());
    for (Date d : tabulated) {
        EXPECT_TRUE(is_weekday(d)) << d;
        EXPECT_FALSE(c.is_business_day(d)) << d;
    }
    const std::set<std::pair<int, int>> fixed_rows = {
        {1, 1},  {3, 1},  {3, 2},  {3, 3},  {4, 5},   {5, 1},   {5, 2},   {5, 3},   {5, 5},
        {5, 6},  {5, 7},  {6, 6},  {7, 17}, {8, 15},  {8, 16},  {8, 17},  {10, 3},  {10, 4},
        {10, 5}, {10, 9}, {10, 10}, {10, 11}, {12, 25}, {12, 26}, {12, 27},
    };
    for (int year = 2004; year <= 2050; ++year) {
        for (Date d : c.holiday_list(Date(1, 1, year), Date(31, 12, year), false)) {
            if (table.count(d) == 0) {
                EXPECT_EQ(fixed_rows.count({month_index(d.month()), d.day_of_month()}), 1u) << d;
            }
        }
    }
}

// Labour Day has a substitute from 2026: when 1 May falls on a weekend, the
// first following day that is neither a weekend day nor a holiday. In 2039
// Buddha's Birthday falls on Sunday 1 May too and its substitute takes
// Monday 2 May, so Labour Day's is Tuesday 3 May.
TEST(SouthKoreaCalendar, LabourDaySubstituteFrom2026) {
    kestrone::testing::expect_pair(south_korea(SouthKoreaMarket::Settlement), south_korea(SouthKoreaMarket::KRX),
                                   {
                                       {3, 5, 2027, Monday, H, H},  // 1 May a Saturday
                                       {2, 5, 2033, Monday, H, H},  // 1 May a Sunday
                                       {3, 5, 2039, Tuesday, H, H},
                                       {2, 5, 2039, Monday, H, H},  // Buddha's Birthday's substitute
                                       {2, 5, 2050, Monday, H, H},
                                       {3, 5, 2021, Monday, B, B},  // before the law
                                       {2, 5, 2022, Monday, B, B},
                                       {4, 5, 2027, Tuesday, B, B},
                                   });
}

// Over the law's years the substitute closes exactly the eight days that the
// rule gives, found here from the weekday of 1 May, the published table,
// Children's Day (5 May, with its Monday substitute from 2014) and the
// exchange's closing of 6 May 2016; before 2026 a weekend 1 May closes no day
// after it unless the table lists that day.
TEST(SouthKoreaCalendar, LabourDaySubstitutesMatchTheRule) {
    const std::vector<Date> tabulated = read_rows(tabulated_rows);
    const std::set<Date> table(tabulated.begin(), tabulated.end());
    const std::vector<Date> published = {Date(3, 5, 2027), Date(3, 5, 2032), Date(2, 5, 2033), Date(3, 5, 2038),
                                         Date(3, 5, 2039), Date(2, 5, 2044), Date(3, 5, 2049), Date(2, 5, 2050)};
    for (SouthKoreaMarket market : {SouthKoreaMarket::Settlement, SouthKoreaMarket::KRX}) {
        const Calendar c = south_korea(market);
        // A holiday of early May from every row but Labour Day's substitute
        // (which the table lists for 2039).
        const auto other_may_holiday = [&](Date d) {
            const int day = d.day_of_month();
            return (table.count(d) == 1 && d != Date(3, 5, 2039)) || day == 5 ||
                   (d.year() >= 2014 && (day == 6 || day == 7) && d.weekday() == Monday) ||
                   (market == SouthKoreaMarket::KRX && d == Date(6, 5, 2016));
        };
        std::vector<Date> substitutes;
        for (int year = 1901; year <= 2050; ++year) {
            const Date first_of_may(1, 5, year);
            Date substitute;
            if (year >= 2026 && !is_weekday(first_of_may)) {
                substitute = first_of_may + 1;
                while (!is_weekday(substitute) || other_may_holiday(substitute)) substitute = substitute + 1;
                substitutes.push_back(substitute);
            }
            for (Date d = Date(2, 5, year); d <= Date(10, 5, year); d = d + 1) {
                if (!is_weekday(d)) continue;
                EXPECT_EQ(c.is_business_day(d), d != substitute && !other_may_holiday(d)) << c.name() << " on " << d;
            }
        }
        EXPECT_EQ(substitutes, published) << c.name();
    }
}

TEST(SouthKoreaCalendar, RefusesDatesAfter2050) {
    for (SouthKoreaMarket m : {SouthKoreaMarket::Settlement, SouthKoreaMarket::KRX}) {
        const Calendar c = south_korea(m);
        ASSERT_EQ(Date(1, 1, 2051).weekday(), Sunday);
        try {
            (void)c.is_business_day(Date(1, 1, 2051));
            ADD_FAILURE() << c.name() << ": no error";
        } catch (const KestroneError& e) {
            EXPECT_EQ(e.message(),
                      "South Korea public/lunar holidays are tabulated only through 2050 (matching Kestrone); year "
                      "2051 is beyond the supported horizon");
        }
        EXPECT_THROW((void)c.advance(Date(30, 12, 2050), 1, TimeUnit::Days), KestroneError);
    }
}

}  // namespace
