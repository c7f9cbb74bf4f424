#include <gtest/gtest.h>

#include <string>

#include "day_cases.hpp"
#include "errors.hpp"
#include "time/calendars/russia.hpp"

namespace {

using namespace kestrone;
using namespace kestrone::calendars;
using enum Weekday;
using kestrone::testing::B;
using kestrone::testing::expect_days;
using kestrone::testing::expect_pair;
using kestrone::testing::H;

TEST(RussiaCalendar, MarketsAndNames) {
    EXPECT_EQ(russia().name(), "Russian settlement");
    EXPECT_EQ(russia(RussiaMarket::Settlement).name(), "Russian settlement");
    EXPECT_EQ(russia(RussiaMarket::MOEX).name(), "Moscow exchange");
    EXPECT_EQ(russia(static_cast<RussiaMarket>(3)).name(), "Moscow exchange");
}

TEST(RussiaCalendar, Settlement) {
    expect_days(russia(RussiaMarket::Settlement),
                {
                    {5, 1, 2004, Monday, B},      // 1-5 January from 2005 only
                    {5, 1, 2005, Wednesday, H},
                    {3, 1, 2000, Monday, B},      // New Year's days are not moved
                    {9, 1, 1950, Monday, H},      // Christmas on a Saturday
                    {8, 1, 2018, Monday, H},      // 1 to 8 January from 2013
                    {10, 5, 2021, Monday, H},     // Victory Day on a Sunday
                    {14, 6, 2021, Monday, H},     // Russia Day on a Saturday
                    {25, 2, 2019, Monday, H},     // 23 February 2019 a Saturday: the Monday after
                    {26, 2, 2019, Tuesday, B},
                    {24, 2, 2020, Monday, H},     // 23 February 2020 a Sunday
                    {9, 3, 2020, Monday, H},      // International Women's Day on a Sunday
                    {3, 5, 2021, Monday, H},      // Labour Day on a Saturday
                    {6, 11, 2023, Monday, H},     // Unity Day on a Saturday
                    {31, 3, 2020, Tuesday, H},    // transferred days
                    {31, 12, 2018, Monday, H},
                    {6, 1, 2012, Friday, H},
                    {10, 5, 2019, Friday, H},
                    {6, 1, 2013, Sunday, H},
                    {31, 12, 2199, Tuesday, B},
                    {31, 12, 2024, Tuesday, B},
                    {4, 11, 2024, Monday, H},
                });
}

// From 2013 every day of 1 to 8 January is a holiday and none is moved to a
// Monday; up to 2012 New Year holidays ran to 5 January and Christmas gave
// the Monday after. The Moscow exchange keeps its own January rows.
TEST(RussiaCalendar, SettlementJanuaryFrom2013) {
    const Calendar settlement = russia(RussiaMarket::Settlement);
    expect_pair(settlement, russia(RussiaMarket::MOEX),
                {
                    {8, 1, 2013, Tuesday, H, B},
                    {6, 1, 2025, Monday, H, B},
                    {8, 1, 2025, Wednesday, H, B},
                    {9, 1, 2025, Thursday, B, B},
                    {9, 1, 2017, Monday, B, B},      // 7 January a Saturday: no Monday after
                    {9, 1, 2023, Monday, B, B},
                    {6, 1, 2012, Friday, H, B},      // tabulated transfer
                    {9, 1, 2012, Monday, H, B},      // last year with the Monday after
                    {3, 1, 2013, Thursday, H, H},
                    {7, 1, 2014, Tuesday, H, H},
                });
    expect_days(settlement, {
                                {6, 1, 2011, Thursday, B},    // last weekday 6 January before 2013
                                {8, 1, 2010, Friday, B},      // last weekday 8 January before 2013
                                {9, 1, 1950, Monday, H},
                                {6, 1, 2004, Tuesday, B},
                            });
}

TEST(RussiaCalendar, MoscowExchange) {
    expect_days(russia(RussiaMarket::MOEX),
                {
                    {2, 1, 2012, Monday, H},
                    {11, 3, 2012, Sunday, B},     // trading weekend days
                    {29, 12, 2018, Saturday, B},
                    {20, 2, 2016, Saturday, B},
                    {18, 3, 2012, Sunday, H},
                    {1, 1, 2021, Friday, B},      // no January closings from 2021
                    {7, 1, 2021, Thursday, B},
                    {7, 1, 2020, Tuesday, H},
                    {10, 5, 2021, Monday, H},     // Victory Day on a Sunday
                    {14, 6, 2021, Monday, B},     // Russia Day not moved
                    {10, 3, 2025, Monday, H},     // International Women's Day on a Saturday
                    {24, 2, 2025, Monday, B},     // Defender of the Fatherland Day not moved
                    {24, 6, 2020, Wednesday, H},
                    {1, 7, 2020, Wednesday, H},
                    {30, 12, 2016, Friday, H},
                    {31, 12, 2024, Tuesday, H},
                    {6, 11, 2023, Monday, H},     // Unity Day on a Saturday
                    {3, 5, 2021, Monday, B},      // Labour Day not moved
                    {9, 3, 2012, Friday, H},
                    {8, 5, 2017, Monday, H},
                });
    const Calendar c = russia(RussiaMarket::MOEX);
    EXPECT_TRUE(c.is_weekend(Date(11, 3, 2012)));
}

TEST(RussiaCalendar, MoscowExchangeStartsIn2012) {
    const Calendar c = russia(RussiaMarket::MOEX);
    for (Date d : {Date(30, 12, 2011), Date(31, 12, 2011), Date(1, 1, 1901)}) {
        try {
            (void)c.is_business_day(d);
            ADD_FAILURE() << "no error on " << d;
        } catch (const KestroneError& e) {
            EXPECT_EQ(e.message(), "MOEX calendar for the year " + std::to_string(d.year()) + " does not exist.");
        }
    }
    // Stepping back from the first business day of 2012 leaves the calendar.
    EXPECT_THROW((void)c.advance(Date(3, 1, 2012), -1, TimeUnit::Days), KestroneError);
    EXPECT_TRUE(russia(RussiaMarket::Settlement).is_business_day(Date(30, 12, 2011)));
}

}  // namespace
