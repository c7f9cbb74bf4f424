#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "day_cases.hpp"
#include "time/calendars/easter.hpp"
#include "time/calendars/hungary.hpp"
#include "time/calendars/iceland.hpp"
#include "time/calendars/montenegro.hpp"
#include "time/calendars/romania.hpp"
#include "time/calendars/serbia.hpp"
#include "time/calendars/slovenia.hpp"
#include "time/calendars/ukraine.hpp"

namespace {

using namespace kestrone;
using namespace kestrone::calendars;
using enum Weekday;
using kestrone::testing::B;
using kestrone::testing::expect_days;
using kestrone::testing::expect_pair;
using kestrone::testing::H;

TEST(EasternEuropeCalendars, FactoriesNameTheirMarkets) {
    EXPECT_EQ(hungary().name(), "Hungary");
    EXPECT_EQ(romania().name(), "Romania");
    EXPECT_EQ(romania(RomaniaMarket::BVB).name(), "Bucharest stock exchange");
    EXPECT_EQ(romania(static_cast<RomaniaMarket>(9)).name(), "Bucharest stock exchange");
    EXPECT_EQ(serbia().name(), "Belgrade stock exchange");
    EXPECT_EQ(montenegro().name(), "Montenegro Stock Exchange");
    EXPECT_EQ(slovenia().name(), "Ljubljana stock exchange");
    EXPECT_EQ(ukraine().name(), "Ukrainian stock exchange");
    EXPECT_EQ(iceland().name(), "Iceland stock exchange");
}

TEST(HungaryCalendar, GoodFridayFrom2017) {
    expect_days(hungary(), {
                               {3, 4, 2015, Friday, B},
                               {14, 4, 2017, Friday, H},
                               {1, 4, 2024, Monday, H},     // Easter Monday
                               {20, 5, 2024, Monday, H},    // Whit Monday
                               {15, 3, 2024, Friday, H},
                               {20, 8, 2024, Tuesday, H},
                               {23, 10, 2024, Wednesday, H},
                               {1, 11, 2024, Friday, H},
                               {26, 12, 2024, Thursday, H},
                               {24, 12, 2024, Tuesday, B},
                           });
}

TEST(RomaniaCalendar, PublicHolidaysAndBucharestExchange) {
    const Calendar public_holidays = romania(RomaniaMarket::Public);
    const Calendar bucharest = romania(RomaniaMarket::BVB);
    struct Row {
        int day, month, year;
        Weekday weekday;
        bool public_holidays, bucharest;
    } rows[] = {
        {1, 6, 2017, Thursday, H, H},  // Children's Day from 2017
        {1, 6, 2016, Wednesday, B, B},
        {2, 5, 2016, Monday, H, H},    // Orthodox Easter Monday
        {20, 6, 2016, Monday, H, H},   // Orthodox Whit Monday
        {28, 3, 2016, Monday, B, B},   // Western Easter Monday
        {29, 4, 2016, Friday, B, B},   // Orthodox Good Friday
        {24, 12, 2014, Wednesday, B, H},
        {31, 12, 2014, Wednesday, B, H},
        {24, 12, 2015, Thursday, B, B},
        {2, 1, 2024, Tuesday, H, H},
        {24, 1, 2024, Wednesday, H, H},
        {15, 8, 2024, Thursday, H, H},
        {30, 11, 2023, Thursday, H, H},
        {1, 12, 2023, Friday, H, H},
        {26, 12, 2023, Tuesday, H, H},
    };
    for (const Row& r : rows) {
        const Date d(r.day, r.month, r.year);
        EXPECT_EQ(d.weekday(), r.weekday) << d;
        EXPECT_EQ(public_holidays.is_business_day(d), r.public_holidays) << d;
        EXPECT_EQ(bucharest.is_business_day(d), r.bucharest) << d;
    }
}

// Orthodox Good Friday from 2018, 6 and 7 January from 2024 (in 2024 itself
// both fell on the weekend); the exchange closes on every public holiday.
TEST(RomaniaCalendar, GoodFridayFrom2018AndJanuaryHolidaysFrom2024) {
    expect_pair(romania(RomaniaMarket::Public), romania(RomaniaMarket::BVB),
                {
                    {14, 4, 2023, Friday, H, H},    // Orthodox Good Friday
                    {29, 4, 2016, Friday, B, B},
                    {14, 4, 2017, Friday, B, B},    // last year without
                    {6, 4, 2018, Friday, H, H},     // first year
                    {7, 4, 2023, Friday, B, B},     // Western Good Friday
                    {6, 1, 2025, Monday, H, H},
                    {7, 1, 2025, Tuesday, H, H},
                    {8, 1, 2025, Wednesday, B, B},
                    {6, 1, 2023, Friday, B, B},     // last year without
                    {6, 1, 2022, Thursday, B, B},
                    {7, 1, 2022, Friday, B, B},
                    {6, 1, 2026, Tuesday, H, H},
                    {7, 1, 2026, Wednesday, H, H},
                });
}

// Four holidays became public only through later laws: Orthodox Whit Monday
// and 15 August from 2009, 30 November from 2012, 24 January from 2017. The
// exchange closes on them in every year.
TEST(RomaniaCalendar, HolidaysFromTheYearsOfTheirLaws) {
    const Calendar public_holidays = romania(RomaniaMarket::Public);
    const Calendar bucharest = romania(RomaniaMarket::BVB);
    expect_pair(public_holidays, bucharest,
                {
                    {24, 1, 2011, Monday, B, H},     // Union Day
                    {24, 1, 2014, Friday, B, H},
                    {24, 1, 2017, Tuesday, H, H},
                    {16, 6, 2008, Monday, B, H},     // Orthodox Whit Monday
                    {8, 6, 2009, Monday, H, H},
                    {15, 8, 2008, Friday, B, H},     // Assumption
                    {15, 8, 2011, Monday, H, H},
                    {30, 11, 2011, Wednesday, B, H}, // Saint Andrew
                    {30, 11, 2012, Friday, H, H},
                    {2, 5, 2016, Monday, H, H},      // Orthodox Easter Monday
                });
    // 2008 by hand: 1 and 2 January, Orthodox Easter Monday 28 April, 1 May,
    // 1, 25 and 26 December; the exchange adds 24 January, Whit Monday
    // 16 June and 15 August (30 November a Sunday).
    kestrone::testing::expect_year_holidays(public_holidays, 2008, "Jan 1, 2; Apr 28; May 1; Dec 1, 25, 26");
    kestrone::testing::expect_year_holidays(bucharest, 2008,
                                            "Jan 1, 2, 24; Apr 28; May 1; Jun 16; Aug 15; Dec 1, 25, 26");
    // Over the whole range, 347 weekdays of the four rows fall before their
    // laws: business days on "Romania", holidays on the exchange.
    int opened = 0;
    for (int year = 1901; year <= 2199; ++year) {
        const Date union_day(24, 1, year), assumption(15, 8, year), saint_andrew(30, 11, year);
        const Date whit_monday = Date(1, 1, year) + (orthodox_easter_monday(year) + 49 - 1);
        for (const auto& [date, first_year] : {std::pair{union_day, 2017}, std::pair{whit_monday, 2009},
                                               std::pair{assumption, 2009}, std::pair{saint_andrew, 2012}}) {
            if (date.weekday() == Saturday || date.weekday() == Sunday) continue;
            EXPECT_EQ(public_holidays.is_business_day(date), year < first_year) << date;
            EXPECT_FALSE(bucharest.is_business_day(date)) << date;
            opened += year < first_year;
        }
    }
    EXPECT_EQ(opened, 347);
}

// Good Friday and Easter Monday follow Orthodox Easter; a holiday on a
// Sunday gives the next working day (Christmas and Easter excepted).
TEST(SerbiaCalendar, OrthodoxEasterAndSundaySubstitutes) {
    expect_days(serbia(), {
                              {17, 2, 2020, Monday, H},    // 16 February a Sunday
                              {17, 2, 2025, Monday, H},
                              {18, 2, 2025, Tuesday, B},
                              {16, 2, 2015, Monday, H},    // 15 February a Sunday: past the Monday holiday
                              {17, 2, 2015, Tuesday, H},
                              {18, 2, 2015, Wednesday, B},
                              {14, 4, 2023, Friday, H},    // Orthodox Good Friday and Easter Monday
                              {17, 4, 2023, Monday, H},
                              {7, 4, 2023, Friday, B},     // the Western ones
                              {10, 4, 2023, Monday, B},
                              {3, 4, 2015, Friday, B},
                              {10, 4, 2015, Friday, H},
                              {25, 3, 2016, Friday, B},
                              {28, 3, 2016, Monday, B},
                              {29, 4, 2016, Friday, H},
                              {2, 5, 2016, Monday, H},     // Easter Monday and Labour Day
                              {3, 5, 2016, Tuesday, H},    // 1 May (Easter Sunday) a Sunday
                              {4, 5, 2016, Wednesday, B},
                              {2, 5, 2023, Tuesday, H},    // Labour Day is two days
                              {2, 5, 2025, Friday, H},
                              {3, 1, 2017, Tuesday, H},    // 1 January a Sunday
                              {3, 1, 2022, Monday, H},     // 2 January a Sunday
                              {4, 1, 2022, Tuesday, B},
                              {3, 5, 2022, Tuesday, H},    // 1 May a Sunday
                              {4, 5, 2021, Tuesday, H},    // 2 May a Sunday, 3 May the Easter Monday
                              {3, 5, 2021, Monday, H},
                              {5, 5, 2021, Wednesday, B},
                              {4, 5, 2027, Tuesday, H},    // likewise
                              {12, 11, 2018, Monday, H},   // 11 November a Sunday
                              {12, 11, 2019, Tuesday, B},
                              {8, 1, 2018, Monday, B},     // Christmas on a Sunday is not moved
                              {7, 1, 2015, Wednesday, H},
                              {2, 1, 2015, Friday, H},
                              {11, 11, 2025, Tuesday, H},
                              {31, 12, 2025, Wednesday, H},
                              {1, 5, 2025, Thursday, H},
                          });
}

// 2023 by hand: 1 January a Sunday, so 2 and 3 January; 15 and 16 February;
// Orthodox Good Friday 14 April and Easter Monday 17 April; 1 and 2 May
// (7 January, 11 November and 31 December on the weekend).
TEST(SerbiaCalendar, HolidaysOf2023) {
    kestrone::testing::expect_year_holidays(serbia(), 2023, "Jan 2, 3; Feb 15, 16; Apr 14, 17; May 1, 2");
}

// The four substitute rows against the rule of the law they stand for, in
// every year: a holiday of 1-2 January, 15-16 February, 1-2 May or
// 11 November that falls on a Sunday gives the first following day that is
// neither a weekend day nor a holiday, and nothing else is ever added.
TEST(SerbiaCalendar, SubstitutesFollowTheSundayRuleInEveryYear) {
    const Calendar c = serbia();
    for (int year = 1901; year <= 2199; ++year) {
        const Date easter_monday = Date(1, 1, year) + (orthodox_easter_monday(year) - 1);
        const std::set<Date> holidays = {Date(1, 1, year),   Date(2, 1, year),  Date(7, 1, year),
                                         Date(15, 2, year),  Date(16, 2, year), easter_monday - 3,
                                         easter_monday,      Date(1, 5, year),  Date(2, 5, year),
                                         Date(11, 11, year), Date(31, 12, year)};
        const auto is_off = [&](Date d) {
            return d.weekday() == Saturday || d.weekday() == Sunday || holidays.count(d) == 1;
        };
        std::set<Date> substitutes;
        for (const Date d : {Date(1, 1, year), Date(2, 1, year), Date(15, 2, year), Date(16, 2, year),
                             Date(1, 5, year), Date(2, 5, year), Date(11, 11, year)}) {
            if (d.weekday() != Sunday) continue;
            Date next = d + 1;
            while (is_off(next)) next = next + 1;
            substitutes.insert(next);
        }
        for (int day = 0; day < (Date::is_leap(year) ? 366 : 365); ++day) {
            const Date d = Date(1, 1, year) + day;
            ASSERT_EQ(c.is_business_day(d), !is_off(d) && substitutes.count(d) == 0) << d;
        }
    }
}

TEST(MontenegroCalendar, TwoDayHolidaysAndNoEaster) {
    expect_days(montenegro(), {
                                  {1, 4, 2024, Monday, B},  // Easter Monday
                                  {29, 3, 2024, Friday, B},
                                  {22, 5, 2023, Monday, H},
                                  {2, 5, 2023, Tuesday, H},
                                  {2, 1, 2024, Tuesday, H},
                                  {13, 7, 2023, Thursday, H},
                                  {14, 7, 2023, Friday, H},
                                  {13, 11, 2023, Monday, H},
                                  {14, 11, 2023, Tuesday, H},
                                  {25, 12, 2023, Monday, B},
                              });
}

TEST(SloveniaCalendar, LjubljanaStockExchange) {
    expect_days(slovenia(), {
                                {29, 3, 2024, Friday, H},
                                {1, 4, 2024, Monday, H},
                                {2, 5, 2024, Thursday, H},
                                {25, 6, 2024, Tuesday, H},
                                {15, 8, 2024, Thursday, H},
                                {31, 10, 2023, Tuesday, H},
                                {24, 12, 2024, Tuesday, H},
                                {31, 12, 2024, Tuesday, H},
                                {2, 1, 2024, Tuesday, H},
                                {30, 5, 2024, Thursday, B},  // Corpus Christi
                                {1, 11, 2024, Friday, H},    // Remembrance Day
                            });
}

// Preseren Day, the Day of Uprising Against Occupation and Remembrance Day in
// every year; 2 January a working day from 2013 to 2016 (2016 on a Saturday).
TEST(SloveniaCalendar, MissingHolidaysAndTheYearsWithout2January) {
    expect_days(slovenia(), {
                                {8, 2, 2024, Thursday, H},
                                {27, 4, 2023, Thursday, H},
                                {1, 11, 2024, Friday, H},
                                {8, 2, 1901, Friday, H},
                                {1, 11, 2199, Friday, H},
                                {9, 2, 2024, Friday, B},
                                {28, 4, 2023, Friday, B},
                                {2, 11, 2023, Thursday, B},
                                {2, 1, 2012, Monday, H},    // last year before the gap
                                {2, 1, 2013, Wednesday, B},
                                {2, 1, 2015, Friday, B},
                                {2, 1, 2017, Monday, H},    // restored
                                {2, 1, 2024, Tuesday, H},
                                {2, 1, 1990, Tuesday, H},
                            });
}

// 2015 by hand: 1 January, Good Friday 3 April, Easter Monday 6 April,
// 27 April, 1 May, 25 June, 24, 25 and 31 December; 2 January a working day;
// 8 February, 2 May, 15 August, 31 October, 1 November and 26 December on
// the weekend.
TEST(SloveniaCalendar, HolidaysOf2015) {
    kestrone::testing::expect_year_holidays(slovenia(), 2015, "Jan 1; Apr 3, 6, 27; May 1; Jun 25; Dec 24, 25, 31");
}

TEST(UkraineCalendar, MondaySubstitutesAndOrthodoxEaster) {
    expect_days(ukraine(), {
                               {9, 1, 2023, Monday, H},     // 7 January a Saturday
                               {3, 1, 2022, Monday, H},     // 1 January a Saturday
                               {10, 3, 2025, Monday, H},    // 8 March a Saturday
                               {3, 5, 2021, Monday, H},     // 1 and 2 May on the weekend
                               {4, 5, 2021, Tuesday, B},
                               {10, 5, 2021, Monday, H},    // 9 May a Sunday
                               {29, 6, 2020, Monday, B},    // 28 June a Sunday: not moved
                               {14, 10, 2014, Tuesday, B},  // Defender's Day from 2015
                               {14, 10, 2015, Wednesday, H},
                               {6, 5, 2024, Monday, H},     // Orthodox Easter Monday
                               {24, 6, 2024, Monday, H},    // Orthodox Whit Monday, day 127 + 49
                               {1, 4, 2024, Monday, B},
                               {28, 6, 2023, Wednesday, H},
                               {24, 8, 2023, Thursday, H},
                               {2, 5, 2023, Tuesday, H},
                           });
}

TEST(IcelandCalendar, FirstDayOfSummerAndCommerceDay) {
    expect_days(iceland(), {
                               {25, 4, 2024, Thursday, H},  // first Thursday after 18 April
                               {18, 4, 2024, Thursday, B},
                               {19, 4, 2018, Thursday, H},
                               {5, 8, 2024, Monday, H},
                               {28, 3, 2024, Thursday, H},  // Maundy Thursday
                               {29, 3, 2024, Friday, H},
                               {1, 4, 2024, Monday, H},
                               {9, 5, 2024, Thursday, H},   // Ascension
                               {20, 5, 2024, Monday, H},    // Whit Monday
                               {17, 6, 2024, Monday, H},
                               {24, 12, 2024, Tuesday, B},
                           });
}

}  // namespace
