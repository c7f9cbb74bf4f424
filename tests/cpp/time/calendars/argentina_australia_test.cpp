#include <gtest/gtest.h>

#include "day_cases.hpp"
#include "time/calendars/argentina.hpp"
#include "time/calendars/australia.hpp"

namespace {

using namespace kestrone;
using namespace kestrone::calendars;
using enum Weekday;
using kestrone::testing::B;
using kestrone::testing::expect_days;
using kestrone::testing::expect_year_holidays;
using kestrone::testing::H;

TEST(ArgentinaCalendar, BuenosAiresStockExchange) {
    const Calendar c = argentina();
    EXPECT_EQ(c.name(), "Buenos Aires stock exchange");
    expect_days(c, {
                       {12, 10, 2020, Monday, H},    // Columbus Day on the Monday of 10-12 or 15-16 October
                       {11, 10, 2021, Monday, H},
                       {16, 10, 2023, Monday, H},
                       {10, 10, 2022, Monday, H},
                       {15, 10, 2018, Monday, H},
                       {14, 10, 2024, Monday, B},    // a Monday on the 13th or 14th: not observed
                       {14, 10, 2019, Monday, B},
                       {13, 10, 2025, Monday, B},
                       {12, 10, 2023, Thursday, B},  // never on the date itself unless a Monday
                       {30, 12, 2022, Friday, H},    // 31 December 2022 a Saturday
                       {29, 12, 2023, Friday, B},
                       {28, 3, 2024, Thursday, H},   // Maundy Thursday
                       {29, 3, 2024, Friday, H},
                       {1, 4, 2024, Monday, B},      // no Easter Monday
                       {17, 6, 2024, Monday, H},     // Flag Day
                       {20, 6, 2024, Thursday, B},
                       {9, 7, 2024, Tuesday, H},
                       {19, 8, 2024, Monday, H},     // San Martin Day
                       {24, 12, 2024, Tuesday, H},
                       {31, 12, 2024, Tuesday, H},
                       {25, 12, 2024, Wednesday, B},
                       {8, 12, 2025, Monday, H},
                       {1, 5, 2024, Wednesday, H},
                       {27, 5, 2024, Monday, B},     // 25 May 2024 a Saturday: not moved
                   });
    expect_year_holidays(c, 2024, "Jan 1; Mar 28, 29; May 1; Jun 17; Jul 9; Aug 19; Dec 24, 31");
    expect_year_holidays(c, 2023, "Apr 6, 7; May 1, 25; Jun 19; Aug 21; Oct 16; Dec 8");
}

TEST(AustraliaCalendar, SettlementAndExchange) {
    const Calendar settlement = australia(AustraliaMarket::Settlement);
    const Calendar exchange = australia(AustraliaMarket::ASX);
    EXPECT_EQ(settlement.name(), "Australia settlement");
    EXPECT_EQ(exchange.name(), "Australia exchange");
    EXPECT_EQ(australia().name(), "Australia settlement");
    EXPECT_EQ(australia(static_cast<AustraliaMarket>(200)).name(), "Australia exchange");

    struct Row {
        int day, month, year;
        Weekday weekday;
        bool settlement, exchange;
    } rows[] = {
        {3, 1, 2022, Monday, H, H},     // 1 January 2022 a Saturday
        {2, 1, 2023, Monday, H, H},     // 1 January 2023 a Sunday
        {27, 1, 2020, Monday, H, H},    // 26 January 2020 a Sunday
        {28, 1, 2019, Monday, H, H},    // 26 January 2019 a Saturday
        {27, 1, 2021, Wednesday, B, B},
        {26, 4, 2021, Monday, B, B},    // ANZAC Day 2021 on a Sunday: not moved
        {25, 4, 2024, Thursday, H, H},
        {29, 3, 2024, Friday, H, H},
        {1, 4, 2024, Monday, H, H},
        {10, 6, 2024, Monday, H, H},    // Queen's Birthday
        {5, 8, 2024, Monday, H, B},     // Bank Holiday
        {7, 10, 2024, Monday, H, B},    // Labour Day
        {27, 12, 2021, Monday, H, H},   // Christmas and Boxing Day on the weekend
        {28, 12, 2021, Tuesday, H, H},
        {27, 12, 2022, Tuesday, H, H},  // Christmas 2022 a Sunday, Boxing Day the Monday
        {28, 12, 2020, Monday, H, H},   // Boxing Day 2020 a Saturday
        {27, 12, 2024, Friday, B, B},
        {28, 12, 2023, Thursday, B, B},
        {22, 9, 2022, Thursday, H, H},  // National Day of Mourning
        {22, 9, 2023, Friday, B, B},
    };
    for (const Row& r : rows) {
        const Date d(r.day, r.month, r.year);
        EXPECT_EQ(d.weekday(), r.weekday) << d;
        EXPECT_EQ(settlement.is_business_day(d), r.settlement) << d;
        EXPECT_EQ(exchange.is_business_day(d), r.exchange) << d;
    }
    expect_year_holidays(settlement, 2024, "Jan 1, 26; Mar 29; Apr 1, 25; Jun 10; Aug 5; Oct 7; Dec 25, 26");
    expect_year_holidays(exchange, 2024, "Jan 1, 26; Mar 29; Apr 1, 25; Jun 10; Dec 25, 26");
}

}  // namespace
