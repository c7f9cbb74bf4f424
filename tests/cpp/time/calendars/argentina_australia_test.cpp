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
                       {17, 6, 2024, Monday, H},     // the Monday of 15-21 June
                       {9, 7, 2024, Tuesday, H},
                       {19, 8, 2024, Monday, H},     // San Martin Day
                       {24, 12, 2024, Tuesday, H},
                       {31, 12, 2024, Tuesday, H},
                       {8, 12, 2025, Monday, H},
                       {1, 5, 2024, Wednesday, H},
                       {27, 5, 2024, Monday, B},     // 25 May 2024 a Saturday: not moved
                       // National holidays, each from the year of its law or decree.
                       {25, 12, 2024, Wednesday, H}, // Christmas, in every year
                       {25, 12, 1950, Monday, H},
                       {12, 2, 2024, Monday, H},     // Carnival: Easter Monday 1 April - 49 and - 48
                       {13, 2, 2024, Tuesday, H},
                       {15, 2, 2010, Monday, B},     // Carnival from 2011
                       {16, 2, 2010, Tuesday, B},
                       {7, 3, 2011, Monday, H},
                       {8, 3, 2011, Tuesday, H},
                       {24, 3, 2023, Friday, H},     // Day of Remembrance from 2006
                       {24, 3, 2004, Wednesday, B},  // (24 March 2005 was Maundy Thursday)
                       {24, 3, 2006, Friday, H},
                       {2, 4, 2024, Tuesday, H},     // Malvinas Day from 2006 (2 April 2005 and 2006 on weekends)
                       {2, 4, 2003, Wednesday, B},
                       {2, 4, 2004, Friday, B},
                       {2, 4, 2007, Monday, H},
                       {20, 6, 2024, Thursday, H},   // Flag Day fixed on 20 June from 2011
                       {20, 6, 2008, Friday, B},     // (20 June 2009 and 2010 on weekends, 2011 a Monday)
                       {20, 6, 2012, Wednesday, H},
                   });
    // Malvinas Day under the law of movable holidays, 2001 to 2005: a Tuesday
    // or Wednesday moved to the Monday before, a Thursday or Friday to the
    // Monday after, a weekend day not at all.
    expect_days(c, {
                       {2, 4, 2001, Monday, H},      // itself a Monday
                       {1, 4, 2002, Monday, H},      // 2 April a Tuesday
                       {2, 4, 2002, Tuesday, B},
                       {31, 3, 2003, Monday, H},     // 2 April a Wednesday
                       {5, 4, 2004, Monday, H},      // 2 April a Friday
                       {4, 4, 2005, Monday, B},      // 2 April a Saturday
                       {3, 4, 2000, Monday, B},      // 2 April a Sunday
                       {5, 4, 1999, Monday, B},      // 2 April a Friday, before 2001
                       {3, 4, 2006, Monday, B},      // fixed on 2 April from 2006, a Sunday
                       {31, 3, 2008, Monday, B},     // 2 April 2008 a Wednesday, fixed
                       {2, 4, 2008, Wednesday, H},
                   });
    expect_year_holidays(c, 2003, "Jan 1; Mar 31; Apr 17, 18; May 1; Jun 16; Jul 9; Aug 18; Dec 8, 24, 25, 31");
    expect_year_holidays(c, 2024, "Jan 1; Feb 12, 13; Mar 28, 29; Apr 2; May 1; Jun 17, 20; Jul 9; Aug 19; Dec 24, 25, 31");
    expect_year_holidays(c, 2023, "Feb 20, 21; Mar 24; Apr 6, 7; May 1, 25; Jun 19, 20; Aug 21; Oct 16; Dec 8, 25");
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
        {26, 4, 2004, Monday, B, B},
        {26, 4, 2010, Monday, B, H},    // the exchange closed the day after in 2010 (a Sunday)...
        {26, 4, 2011, Tuesday, B, H},   // ...and in 2011 (Easter Monday)
        {27, 4, 2015, Monday, B, B},    // ANZAC Day 2015 a Saturday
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
