#include <gtest/gtest.h>

#include <vector>

#include "day_cases.hpp"
#include "time/calendars/austria.hpp"
#include "time/calendars/france.hpp"
#include "time/calendars/malta.hpp"
#include "time/calendars/switzerland.hpp"
#include "time/calendars/unitedkingdom.hpp"

namespace {

using namespace kestrone;
using namespace kestrone::calendars;
using enum Weekday;
using kestrone::testing::DayCase;
using kestrone::testing::B;
using kestrone::testing::expect_days;
using kestrone::testing::expect_year_holidays;
using kestrone::testing::H;

TEST(UnitedKingdomCalendar, ThreeMarketsOnOneRule) {
    const Calendar markets[] = {
        united_kingdom(UnitedKingdomMarket::Settlement),
        united_kingdom(UnitedKingdomMarket::Exchange),
        united_kingdom(UnitedKingdomMarket::Metals),
    };
    EXPECT_EQ(markets[0].name(), "UK settlement");
    EXPECT_EQ(markets[1].name(), "London stock exchange");
    EXPECT_EQ(markets[2].name(), "London metals exchange");
    EXPECT_EQ(united_kingdom(static_cast<UnitedKingdomMarket>(200)).name(), "London metals exchange");
    for (const Calendar& c : markets) {
        expect_days(c, {
                           {3, 1, 2022, Monday, H},   // 1 January a Saturday
                           {3, 1, 2011, Monday, H},
                           {27, 12, 2021, Monday, H},  // Christmas on a Saturday
                           {28, 12, 2021, Tuesday, H}, // Boxing Day on a Sunday
                           {27, 12, 2016, Tuesday, H},
                           {28, 12, 2020, Monday, H},
                           {28, 12, 2015, Monday, H},
                           {4, 5, 2020, Monday, B},  // early May bank holiday moved to 8 May
                           {8, 5, 2020, Friday, H},
                           {1, 5, 2023, Monday, H},
                           {30, 5, 2022, Monday, B},  // spring bank holiday moved to June
                           {2, 6, 2022, Thursday, H},
                           {3, 6, 2022, Friday, H},
                           {27, 5, 2024, Monday, H},
                           {26, 8, 2024, Monday, H},
                           {8, 5, 2023, Monday, H},
                           {31, 12, 1999, Friday, H},
                           {29, 12, 2000, Friday, B},
                           {29, 4, 2011, Friday, H},
                           {19, 9, 2022, Monday, H},
                           {29, 3, 2024, Friday, H},
                           {1, 4, 2024, Monday, H},
                           {2, 1, 2023, Monday, H},    // 1 January 2023 a Sunday
                           {8, 5, 1995, Monday, H},    // early May bank holiday moved in 1995
                           {1, 5, 1995, Monday, B},
                           {27, 5, 2002, Monday, B},   // spring bank holiday moved in 2002 and 2012
                           {3, 6, 2002, Monday, H},
                           {4, 6, 2002, Tuesday, H},
                           {28, 5, 2012, Monday, B},
                           {4, 6, 2012, Monday, H},
                           {5, 6, 2012, Tuesday, H},
                       });
        expect_year_holidays(c, 2024, "Jan 1; Mar 29; Apr 1; May 6, 27; Aug 26; Dec 25, 26");
        expect_year_holidays(c, 2023, "Jan 2; Apr 7, 10; May 1, 8, 29; Aug 28; Dec 25, 26");
    }
}

// Ascension Thursday and Whit Monday are computed from Easter in every year,
// not fixed on the dates they had in one year (10 and 21 May).
TEST(FranceCalendar, SettlementMovesAscensionAndWhitMondayWithEaster) {
    const Calendar c = france(FranceMarket::Settlement);
    EXPECT_EQ(c.name(), "French settlement");
    expect_days(c, {
                       {9, 5, 2024, Thursday, H},   // Ascension Thursday 2024
                       {20, 5, 2024, Monday, H},    // Whit Monday 2024
                       {10, 5, 2024, Friday, B},
                       {21, 5, 2024, Tuesday, B},
                       {29, 5, 2025, Thursday, H},  // Ascension Thursday 2025
                       {9, 6, 2025, Monday, H},     // Whit Monday 2025
                       {21, 5, 2025, Wednesday, B},
                       {10, 5, 2027, Monday, B},
                       {29, 3, 2024, Friday, B},    // Good Friday
                       {1, 4, 2024, Monday, H},
                       {8, 5, 2024, Wednesday, H},
                       {15, 7, 2024, Monday, B},
                   });
    expect_year_holidays(c, 2024, "Jan 1; Apr 1; May 1, 8, 9, 20; Aug 15; Nov 1, 11; Dec 25");
    expect_year_holidays(c, 2023, "Apr 10; May 1, 8, 18, 29; Jul 14; Aug 15; Nov 1; Dec 25");
}

TEST(FranceCalendar, ParisStockExchange) {
    const Calendar c = france(FranceMarket::Exchange);
    EXPECT_EQ(c.name(), "Paris stock exchange");
    EXPECT_EQ(france(static_cast<FranceMarket>(2)).name(), "Paris stock exchange");
    expect_days(c, {
                       {29, 3, 2024, Friday, H},
                       {31, 12, 2024, Tuesday, H},
                       {8, 5, 2024, Wednesday, B},
                       {15, 7, 2024, Monday, B},
                       {9, 5, 2024, Thursday, B},
                   });
    expect_year_holidays(c, 2024, "Jan 1; Mar 29; Apr 1; May 1; Dec 24, 25, 26, 31");
}

TEST(SwitzerlandCalendar, Holidays) {
    const Calendar c = switzerland();
    EXPECT_EQ(c.name(), "Switzerland");
    expect_days(c, {
                       {2, 1, 2024, Tuesday, H},
                       {9, 5, 2024, Thursday, H},
                       {1, 8, 2024, Thursday, H},
                       {30, 5, 2024, Thursday, B},
                       {20, 5, 2024, Monday, H},
                       {29, 3, 2024, Friday, H},
                   });
    expect_year_holidays(c, 2024, "Jan 1, 2; Mar 29; Apr 1; May 1, 9, 20; Aug 1; Dec 25, 26");
}

TEST(AustriaCalendar, SettlementAndVienna) {
    const Calendar settlement = austria(AustriaMarket::Settlement);
    const Calendar vienna = austria(AustriaMarket::Exchange);
    EXPECT_EQ(settlement.name(), "Austrian settlement");
    EXPECT_EQ(vienna.name(), "Vienna stock exchange");
    struct Row {
        DayCase settlement;
        bool vienna;
    } rows[] = {
        {{30, 5, 2024, Thursday, H}, B},   // Corpus Christi
        {{26, 10, 1966, Wednesday, B}, B}, // National Day from 1967
        {{26, 10, 1967, Thursday, H}, H},
        {{12, 11, 1934, Monday, H}, H},    // Republic Day 1919-1934
        {{12, 11, 1935, Tuesday, B}, B},
        {{12, 11, 1918, Tuesday, B}, B},
        {{12, 11, 1919, Wednesday, H}, H},
        {{29, 3, 2024, Friday, B}, H},     // Good Friday
        {{31, 12, 2024, Tuesday, B}, H},
        {{9, 5, 2024, Thursday, H}, B},    // Ascension Thursday
        {{20, 5, 2024, Monday, H}, H},     // Whit Monday
    };
    for (const Row& r : rows) {
        expect_days(settlement, {r.settlement});
        DayCase v = r.settlement;
        v.business_day = r.vienna;
        expect_days(vienna, {v});
    }
    expect_year_holidays(settlement, 2024, "Jan 1; Apr 1; May 1, 9, 20, 30; Aug 15; Nov 1; Dec 25, 26");
    expect_year_holidays(settlement, 2023, "Jan 6; Apr 10; May 1, 18, 29; Jun 8; Aug 15; Oct 26; Nov 1; Dec 8, 25, 26");
    expect_year_holidays(vienna, 2024, "Jan 1; Mar 29; Apr 1; May 1, 20; Dec 24, 25, 26, 31");
    expect_year_holidays(vienna, 2023, "Apr 7, 10; May 1, 29; Oct 26; Dec 25, 26");
}

// The exchange trades Monday to Friday and closes on Good Friday and on Sette
// Giugno (7 June, a national holiday since 1989); a fixed holiday on a
// Saturday or a Sunday is lost.
TEST(MaltaCalendar, HolidaysOnAMondayToFridayWeek) {
    const Calendar c = malta();
    EXPECT_EQ(c.name(), "Malta Stock Exchange");
    expect_days(c, {
                       {5, 1, 2024, Friday, B},
                       {7, 4, 2024, Sunday, H},     // a weekend day
                       {31, 3, 2024, Sunday, H},    // Freedom Day on a Sunday: lost to the weekend
                       {29, 3, 2024, Friday, H},    // Good Friday
                       {18, 4, 2025, Friday, H},
                       {1, 4, 2024, Monday, H},     // Easter Monday
                       {7, 6, 2023, Wednesday, H},  // Sette Giugno
                       {7, 6, 2024, Friday, H},
                       {7, 6, 1988, Tuesday, B},    // not yet a holiday
                       {7, 6, 1989, Wednesday, H},
                       {21, 9, 2018, Friday, H},    // Independence Day on a Friday
                       {19, 3, 2021, Friday, H},    // St. Joseph on a Friday
                       {13, 12, 2024, Friday, H},   // Republic Day
                       {31, 12, 2024, Tuesday, H},
                       {26, 12, 2024, Thursday, H},
                       {12, 2, 2024, Monday, B},    // 10 February 2024 a Saturday: not moved
                   });
    // Lost to the weekend: Saturday 10 February, Sunday 31 March, Saturday 29
    // June, Sunday 8 September, Saturday 21 September and Sunday 8 December.
    expect_year_holidays(c, 2024, "Jan 1; Mar 19, 29; Apr 1; May 1; Jun 7; Aug 15; Dec 13, 24, 25, 26, 31");
    // Lost: Saturday 7 June, Sunday 29 June, Sunday 21 September, Saturday 13 December.
    expect_year_holidays(c, 2025, "Jan 1; Feb 10; Mar 19, 31; Apr 18, 21; May 1; Aug 15; Sep 8; Dec 8, 24, 25, 26, 31");
}

TEST(MaltaCalendar, WeekendIsSaturdayAndSunday) {
    const Calendar c = malta();
    // Monday 1 to Sunday 7 April 2024, by weekday and by date.
    for (int day = 1; day <= 7; ++day) {
        const Date d(day, 4, 2024);
        const bool weekend = day >= 6;
        EXPECT_EQ(c.rule()->is_weekend(d.weekday()), weekend) << d;
        EXPECT_EQ(c.is_weekend(d), weekend) << d;
    }
    EXPECT_FALSE(c.is_weekend(Date(5, 1, 2024)));  // a Friday
    EXPECT_TRUE(c.is_weekend(Date(7, 4, 2024)));   // a Sunday
    // Good Friday to Easter Monday, then the next weekend.
    EXPECT_EQ(c.holiday_list(Date(28, 3, 2024), Date(8, 4, 2024), true),
              (std::vector<Date>{Date(29, 3, 2024), Date(30, 3, 2024), Date(31, 3, 2024), Date(1, 4, 2024),
                                 Date(6, 4, 2024), Date(7, 4, 2024)}));
}

}  // namespace
