/*
 * Checks the United States calendar factory for seven markets: the name each one reports, the
 * error for an unknown market, and the day rules where the markets differ. Those rules cover
 * moving a weekend holiday, Good Friday, Veterans' Day, election days and special exchange
 * closings. Single days go through expect_days and whole years through expect_year_holidays. A
 * final scan over every representable date proves that the Libor Impact and SOFR markets differ
 * from their base markets only on one stated exception each.
 */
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
using kestrone::testing::expect_year_holidays;
using kestrone::testing::H;

// Each row pairs an enum value with the name its calendar must report, and calling the factory
// with no argument must give the settlement calendar.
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
    // The factory must reject the value made by casting 7 to the enum. Reaching FAIL means nothing
    // was thrown. The catch checks the exact KestroneError message, which carries the number.
    try {
        (void)united_states(static_cast<UnitedStatesMarket>(7));
        FAIL() << "no error";
    } catch (const KestroneError& e) {
        EXPECT_EQ(e.message(), "unknown United States market 7");
    }
}

// A Saturday holiday closes the Friday before it (31 December 2021, 10 November 2023) and a Sunday
// one closes the Monday after (31 May 1965). From 1971, Monday holidays replace the fixed dates.
// From 1971 to 1977, Veterans' Day falls on a late-October Monday (25 October 1971, 24 October
// 1977) before returning to 11 November in 1978.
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
                    // The Monday holidays of 1971 replace the fixed dates of 1970.
                    {23, 2, 1970, Monday, H},   // 22 February 1970 a Sunday
                    {16, 2, 1970, Monday, B},
                    {15, 2, 1971, Monday, H},
                    {22, 2, 1971, Monday, B},
                    {29, 5, 1970, Friday, H},   // 30 May 1970 a Saturday
                    {25, 5, 1970, Monday, B},
                    {12, 10, 1970, Monday, B},  // no Columbus Day before 1971
                    {11, 10, 1971, Monday, H},
                    {11, 11, 1970, Wednesday, H},
                    {26, 10, 1970, Monday, B},
                    {11, 11, 1971, Thursday, B},
                    {24, 10, 1977, Monday, H},
                    {23, 10, 1978, Monday, B},  // back on 11 November from 1978
                    {10, 11, 1978, Friday, H},  // 11 November 1978 a Saturday
                });
}

// Libor Impact closes like settlement, except that from 2015 the Friday before or the Monday after
// a weekend 4 July is open. The 2009 and 2010 rows stay closed, and the Friday of 31 December 2021
// still closes.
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

// Election day applies only in the years shown as closed, and falls on the Tuesday within 1 to 7
// November, so 8 November 1904 stays open. Unlike settlement, a Saturday New Year's Day does not
// close the Friday before.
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
                    {18, 6, 2021, Friday, B},   // no Juneteenth before 2022
                    {5, 11, 1968, Tuesday, H},  // election days up to 1968, then 1972, 1976 and 1980
                    {4, 11, 1969, Tuesday, B},
                    {7, 11, 1972, Tuesday, H},
                    {6, 11, 1973, Tuesday, B},
                    {2, 11, 1976, Tuesday, H},
                    {1, 11, 1977, Tuesday, B},
                });
}

// The bond market closes on Good Friday except, from 1996, when it falls on 1 to 7 April: 2 April
// 2021 and 5 April 1996 are open, while 1 April 1994 is closed. Veterans' Day moves only from
// Sunday to Monday (12 November 2018); a Saturday one leaves the Friday open (10 November 2017).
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
                          {5, 4, 1996, Friday, B},   // the first Good Friday left open
                          {18, 1, 1982, Monday, B},  // Martin Luther King Day from 1983
                          {17, 1, 1983, Monday, H},
                          {18, 6, 2021, Friday, B},  // no Juneteenth before 2022
                          {20, 6, 2022, Monday, H},
                          {12, 11, 2018, Monday, H}, // 11 November 2018 a Sunday
                          {10, 11, 2017, Friday, B}, // 11 November 2017 a Saturday
                      });
    // SOFR closes the Good Fridays that the bond market leaves open and agrees with it on the
    // other rows.
    const Calendar sofr = united_states(UnitedStatesMarket::SOFR);
    expect_days(sofr, {
                          {2, 4, 2021, Friday, H},
                          {15, 4, 2022, Friday, H},
                          {10, 11, 2023, Friday, B},
                          {30, 10, 2012, Tuesday, H},
                          {5, 4, 1996, Friday, H},
                      });
}

// The Federal Reserve moves a Sunday holiday to Monday (20 June 2022) but never moves a Saturday
// one to Friday, so 24 and 31 December 2021 and 3 July 2020 stay open. 27 December 2021 is open as
// well, because Christmas fell on a Saturday. Up to 1970 the nearest-weekday rule still applied.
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
                    {18, 1, 1982, Monday, B},  // Martin Luther King Day from 1983
                    {17, 1, 1983, Monday, H},
                });
}

// NERC does not move Saturday holidays (24 and 27 December 2021 open), but a Sunday Christmas
// closes the Monday after (26 December 2022). Martin Luther King Day, Good Friday and Columbus Day
// stay open.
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

// A whole year of each market, worked from the holiday tables: 2024 has
// every fixed holiday on a weekday.
TEST(UnitedStatesCalendar, HolidaysOf2024) {
    // Eleven closing days shared by settlement, Libor Impact and the Federal Reserve. These
    // markets differ only on weekend holidays, so they agree in 2024.
    const char* const federal = "Jan 1, 15; Feb 19; May 27; Jun 19; Jul 4; Sep 2; Oct 14; Nov 11, 28; Dec 25";
    expect_year_holidays(united_states(UnitedStatesMarket::Settlement), 2024, federal);
    expect_year_holidays(united_states(UnitedStatesMarket::LiborImpact), 2024, federal);
    expect_year_holidays(united_states(UnitedStatesMarket::FederalReserve), 2024, federal);
    // The NYSE adds Good Friday, 29 March, and drops Columbus Day, 14 October, and Veterans' Day,
    // 11 November.
    expect_year_holidays(united_states(UnitedStatesMarket::NYSE), 2024,
                         "Jan 1, 15; Feb 19; Mar 29; May 27; Jun 19; Jul 4; Sep 2; Nov 28; Dec 25");
    // The bond list is the federal one plus Good Friday. 29 March lies outside 1 to 7 April, so
    // the bond market closes that day and SOFR's year matches it exactly.
    const char* const bond = "Jan 1, 15; Feb 19; Mar 29; May 27; Jun 19; Jul 4; Sep 2; Oct 14; Nov 11, 28; Dec 25";
    expect_year_holidays(united_states(UnitedStatesMarket::GovernmentBond), 2024, bond);
    expect_year_holidays(united_states(UnitedStatesMarket::SOFR), 2024, bond);
    // In 2024, NERC closes on only six days: New Year, Memorial Day, Independence Day, Labor Day,
    // Thanksgiving and Christmas.
    expect_year_holidays(united_states(UnitedStatesMarket::NERC), 2024, "Jan 1; May 27; Jul 4; Sep 2; Nov 28; Dec 25");
}

// Every special closing of the exchange and the bond market closes it.
TEST(UnitedStatesCalendar, SpecialClosings) {
    const Calendar nyse = united_states(UnitedStatesMarket::NYSE);
    const Calendar bond = united_states(UnitedStatesMarket::GovernmentBond);
    // Dates are listed in ascending order; streaming d into each failed expectation names the date
    // that did not close.
    const Date nyse_closings[] = {
        Date(24, 12, 1956), Date(26, 12, 1958), Date(29, 5, 1961),  Date(25, 11, 1963), Date(9, 4, 1968),
        Date(5, 7, 1968),   Date(10, 2, 1969),  Date(31, 3, 1969),  Date(21, 7, 1969),  Date(28, 12, 1972),
        Date(25, 1, 1973),  Date(14, 7, 1977),  Date(27, 9, 1985),  Date(27, 4, 1994),  Date(11, 9, 2001),
        Date(12, 9, 2001),  Date(13, 9, 2001),  Date(14, 9, 2001),  Date(11, 6, 2004),  Date(2, 1, 2007),
        Date(29, 10, 2012), Date(30, 10, 2012), Date(5, 12, 2018),  Date(9, 1, 2025),
    };
    for (const Date d : nyse_closings) EXPECT_FALSE(nyse.is_business_day(d)) << d;
    // Only these three closings are checked on the bond market; nothing here asserts that it is
    // open on the other listed dates.
    for (const Date d : {Date(11, 6, 2004), Date(30, 10, 2012), Date(5, 12, 2018)})
        EXPECT_FALSE(bond.is_business_day(d)) << d;
}

// Over the whole date range the two derived rule sets differ from their base
// only where their one exception says.
TEST(UnitedStatesCalendar, DerivedMarketsDifferOnlyOnTheirExceptions) {
    const Calendar settlement = united_states(UnitedStatesMarket::Settlement);
    const Calendar libor = united_states(UnitedStatesMarket::LiborImpact);
    const Calendar bond = united_states(UnitedStatesMarket::GovernmentBond);
    const Calendar sofr = united_states(UnitedStatesMarket::SOFR);
    int libor_openings = 0, sofr_closings = 0;
    // Scans every serial from Date::min_serial to Date::max_serial, comparing each variant with
    // its base day by day.
    for (std::int32_t s = Date::min_serial; s <= Date::max_serial; ++s) {
        const Date d = Date::from_serial(s);
        // Every disagreement with settlement must be a Libor Impact opening from 2015 on a 4 July
        // substitute day: Friday 3 July or Monday 5 July.
        if (libor.is_business_day(d) != settlement.is_business_day(d)) {
            ++libor_openings;
            EXPECT_TRUE(libor.is_business_day(d)) << d;
            EXPECT_GE(d.year(), 2015) << d;
            EXPECT_TRUE((d.day_of_month() == 3 && d.weekday() == Friday) ||
                        (d.day_of_month() == 5 && d.weekday() == Monday)) << d;
            EXPECT_EQ(d.month(), Month::July) << d;
        }
        // Every disagreement with the bond market must be a SOFR closing from 1996 on a Friday
        // from 1 to 7 April.
        if (sofr.is_business_day(d) != bond.is_business_day(d)) {
            ++sofr_closings;
            EXPECT_FALSE(sofr.is_business_day(d)) << d;
            EXPECT_GE(d.year(), 1996) << d;
            EXPECT_EQ(d.weekday(), Friday) << d;
            EXPECT_EQ(d.month(), Month::April) << d;
            EXPECT_LE(d.day_of_month(), 7) << d;
        }
    }
    // Both counts must be positive, so the test also fails if an exception vanishes and a variant
    // becomes identical to its base.
    EXPECT_GT(libor_openings, 0);
    EXPECT_GT(sofr_closings, 0);
}

}  // namespace
