#include <gtest/gtest.h>

#include <cstdint>

#include "day_cases.hpp"
#include "time/calendars/unitedstates.hpp"

namespace {

using namespace kestrone;
using calendars::united_states;
using calendars::UnitedStatesMarket;
using enum Weekday;
using kestrone::testing::B;
using kestrone::testing::expect_days;
using kestrone::testing::H;

TEST(UnitedStatesCalendar, FactoryNamesEveryMarket) {
    struct Row {
        UnitedStatesMarket market;
        const char* name;
    } rows[] = {
        {UnitedStatesMarket::Settlement, "US settlement"},
        {UnitedStatesMarket::NYSE, "New York stock exchange"},
        {UnitedStatesMarket::GovernmentBond, "US government bond market"},
        {UnitedStatesMarket::NERC, "North American Energy Reliability Council"},
        {UnitedStatesMarket::LiborImpact, "US with Libor impact"},
        {UnitedStatesMarket::FederalReserve, "Federal Reserve Bankwire System"},
        {UnitedStatesMarket::SOFR, "SOFR fixing calendar"},
    };
    for (const Row& r : rows) EXPECT_EQ(united_states(r.market).name(), r.name);
    EXPECT_EQ(united_states().name(), "US settlement");
    try {
        (void)united_states(static_cast<UnitedStatesMarket>(7));
        FAIL() << "no error";
    } catch (const KestroneError& e) {
        EXPECT_EQ(e.message(), "unknown United States market 7");
    }
}

TEST(UnitedStatesCalendar, Settlement) {
    expect_days(united_states(UnitedStatesMarket::Settlement),
                {
                    {31, 12, 2021, Friday, H},  // 1 January 2022 is a Saturday
                    {20, 6, 2022, Monday, H},   // Juneteenth observed
                    {18, 6, 2021, Friday, B},   // no Juneteenth before 2022
                    {21, 6, 2021, Monday, B},
                    {25, 10, 1971, Monday, H},  // Veterans' Day moved 1971-1977
                    {11, 11, 1977, Friday, B},
                    {10, 11, 2023, Friday, H},  // 11 November 2023 is a Saturday
                    {18, 1, 1982, Monday, B},   // no Martin Luther King Day before 1983
                    {17, 1, 1983, Monday, H},
                    {21, 2, 1969, Friday, H},   // 22 February on the nearest weekday up to 1970
                    {31, 5, 1965, Monday, H},   // 30 May 1965 a Sunday
                    {28, 5, 1965, Friday, B},
                    {31, 5, 2021, Monday, H},   // last Monday of May
                    {5, 7, 2021, Monday, H},
                    {6, 9, 2021, Monday, H},
                    {11, 10, 2021, Monday, H},  // Columbus Day
                    {25, 11, 2021, Thursday, H},
                    {24, 12, 2021, Friday, H},
                });
}

TEST(UnitedStatesCalendar, LiborImpactOpensAroundAWeekendIndependenceDayFrom2015) {
    const Calendar c = united_states(UnitedStatesMarket::LiborImpact);
    expect_days(c, {
                       {3, 7, 2015, Friday, B},
                       {5, 7, 2021, Monday, B},
                       {3, 7, 2009, Friday, H},
                       {5, 7, 2010, Monday, H},
                       {4, 7, 2022, Monday, H},
                       {31, 12, 2021, Friday, H},
                   });
}

TEST(UnitedStatesCalendar, NewYorkStockExchange) {
    expect_days(united_states(UnitedStatesMarket::NYSE),
                {
                    {1, 11, 1904, Tuesday, H},  // election day: the Tuesday on 1-7 November
                    {8, 11, 1904, Tuesday, B},
                    {4, 11, 1980, Tuesday, H},
                    {6, 11, 1984, Tuesday, B},
                    {12, 6, 1968, Wednesday, H},  // paper-work crisis
                    {5, 6, 1968, Wednesday, B},
                    {20, 1, 1997, Monday, B},  // Martin Luther King Day from 1998
                    {19, 1, 1998, Monday, H},
                    {31, 12, 2021, Friday, B},  // no closing for a Saturday New Year's Day
                    {29, 3, 2024, Friday, H},   // Good Friday
                    {14, 10, 2024, Monday, B},  // no Columbus Day
                    {11, 11, 2024, Monday, B},  // no Veterans' Day
                    {11, 9, 2001, Tuesday, H},
                    {14, 9, 2001, Friday, H},
                    {9, 1, 2025, Thursday, H},
                    {20, 6, 2022, Monday, H},
                });
}

TEST(UnitedStatesCalendar, GovernmentBondAndSofr) {
    const Calendar bond = united_states(UnitedStatesMarket::GovernmentBond);
    expect_days(bond, {
                          {2, 4, 2021, Friday, B},   // Good Friday on 1-7 April from 1996
                          {15, 4, 2022, Friday, H},  // Good Friday
                          {1, 4, 1994, Friday, H},   // before 1996
                          {10, 11, 2023, Friday, B}, // Veterans' Day: Monday after only
                          {29, 10, 2012, Monday, B},
                          {30, 10, 2012, Tuesday, H},
                          {31, 12, 2021, Friday, B},
                          {11, 10, 2021, Monday, H},
                      });
    const Calendar sofr = united_states(UnitedStatesMarket::SOFR);
    expect_days(sofr, {
                          {2, 4, 2021, Friday, H},
                          {15, 4, 2022, Friday, H},
                          {10, 11, 2023, Friday, B},
                          {30, 10, 2012, Tuesday, H},
                      });
}

TEST(UnitedStatesCalendar, FederalReserveNeverClosesTheFridayBefore) {
    expect_days(united_states(UnitedStatesMarket::FederalReserve),
                {
                    {24, 12, 2021, Friday, B},
                    {31, 12, 2021, Friday, B},
                    {3, 7, 2020, Friday, B},
                    {27, 12, 2021, Monday, B},
                    {20, 6, 2022, Monday, H},
                    {21, 2, 1969, Friday, H},  // nearest weekday kept up to 1970
                    {29, 5, 1970, Friday, H},
                    {10, 11, 2023, Friday, B},
                    {11, 10, 2021, Monday, H},
                });
}

TEST(UnitedStatesCalendar, EnergyCouncil) {
    expect_days(united_states(UnitedStatesMarket::NERC),
                {
                    {24, 12, 2021, Friday, B},
                    {27, 12, 2021, Monday, B},
                    {26, 12, 2022, Monday, H},
                    {17, 1, 2022, Monday, B},  // no Martin Luther King Day
                    {15, 4, 2022, Friday, B},  // no Good Friday
                    {5, 7, 2021, Monday, H},
                    {31, 5, 2021, Monday, H},
                    {11, 10, 2021, Monday, B},
                });
}

// Over the whole date range the two derived rule sets differ from their base
// only where their one exception says.
TEST(UnitedStatesCalendar, DerivedMarketsDifferOnlyOnTheirExceptions) {
    const Calendar settlement = united_states(UnitedStatesMarket::Settlement);
    const Calendar libor = united_states(UnitedStatesMarket::LiborImpact);
    const Calendar bond = united_states(UnitedStatesMarket::GovernmentBond);
    const Calendar sofr = united_states(UnitedStatesMarket::SOFR);
    int libor_openings = 0, sofr_closings = 0;
    for (std::int32_t s = Date::min_serial; s <= Date::max_serial; ++s) {
        const Date d = Date::from_serial(s);
        if (libor.is_business_day(d) != settlement.is_business_day(d)) {
            ++libor_openings;
            EXPECT_TRUE(libor.is_business_day(d)) << d;
            EXPECT_GE(d.year(), 2015) << d;
            EXPECT_TRUE((d.day_of_month() == 3 && d.weekday() == Friday) ||
                        (d.day_of_month() == 5 && d.weekday() == Monday)) << d;
            EXPECT_EQ(d.month(), Month::July) << d;
        }
        if (sofr.is_business_day(d) != bond.is_business_day(d)) {
            ++sofr_closings;
            EXPECT_FALSE(sofr.is_business_day(d)) << d;
            EXPECT_GE(d.year(), 1996) << d;
            EXPECT_EQ(d.weekday(), Friday) << d;
            EXPECT_EQ(d.month(), Month::April) << d;
            EXPECT_LE(d.day_of_month(), 7) << d;
        }
    }
    EXPECT_GT(libor_openings, 0);
    EXPECT_GT(sofr_closings, 0);
}

}  // namespace
