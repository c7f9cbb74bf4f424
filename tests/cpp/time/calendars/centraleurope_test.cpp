#include <gtest/gtest.h>

#include "day_cases.hpp"
#include "time/calendars/croatia.hpp"
#include "time/calendars/czechrepublic.hpp"
#include "time/calendars/poland.hpp"
#include "time/calendars/slovakia.hpp"

namespace {

using namespace kestrone;
using namespace kestrone::calendars;
using enum Weekday;
using kestrone::testing::B;
using kestrone::testing::expect_days;
using kestrone::testing::expect_year_holidays;
using kestrone::testing::H;

TEST(CzechRepublicCalendar, PragueStockExchange) {
    const Calendar c = czech_republic();
    EXPECT_EQ(c.name(), "Prague stock exchange");
    expect_days(c, {
                       {3, 4, 2015, Friday, B},      // Good Friday only from 2016
                       {25, 3, 2016, Friday, H},
                       {28, 3, 2016, Monday, H},     // Easter Monday
                       {2, 1, 2004, Friday, H},      // special closings of 2004
                       {31, 12, 2004, Friday, H},
                       {31, 12, 2010, Friday, B},
                       {2, 1, 2015, Friday, B},
                       {5, 7, 2024, Friday, H},
                       {28, 9, 2023, Thursday, H},
                       {17, 11, 2023, Friday, H},
                       {6, 7, 2023, Thursday, H},    // Jan Hus Day
                       {8, 5, 2024, Wednesday, H},
                       {28, 10, 2024, Monday, H},
                       {24, 12, 2024, Tuesday, H},
                       {26, 12, 2024, Thursday, H},
                       {27, 12, 2024, Friday, B},
                       {29, 10, 2018, Monday, B},    // 28 October 2018 a Sunday: not moved
                   });
    expect_year_holidays(c, 2024, "Jan 1; Mar 29; Apr 1; May 1, 8; Jul 5; Oct 28; Dec 24, 25, 26");
    expect_year_holidays(c, 2023, "Apr 7, 10; May 1, 8; Jul 5, 6; Sep 28; Nov 17; Dec 25, 26");
}

TEST(SlovakiaCalendar, BratislavaStockExchange) {
    const Calendar c = slovakia();
    EXPECT_EQ(c.name(), "Bratislava stock exchange");
    expect_days(c, {
                       {27, 12, 2004, Monday, H},    // year-end closings of 2004 and 2005
                       {31, 12, 2004, Friday, H},
                       {30, 12, 2005, Friday, H},
                       {27, 12, 2006, Wednesday, B},
                       {23, 12, 2005, Friday, B},
                       {1, 9, 2023, Friday, H},      // Constitution Day a day off up to 2024
                       {1, 9, 2025, Monday, B},      // (1 September 2024 a Sunday)
                       {1, 9, 2026, Tuesday, B},
                       {30, 10, 2018, Tuesday, H},   // one-time holiday: the Declaration's centenary
                       {30, 10, 2019, Wednesday, B},
                       {15, 9, 2023, Friday, H},
                       {6, 1, 2025, Monday, H},
                       {29, 3, 2024, Friday, H},     // Good Friday in every year
                       {3, 4, 2015, Friday, H},
                       {1, 4, 2024, Monday, H},
                       {29, 8, 2024, Thursday, H},
                       {1, 11, 2024, Friday, H},
                       {17, 11, 2025, Monday, H},
                       {28, 10, 2024, Monday, B},    // not a holiday in Slovakia
                       {6, 7, 2023, Thursday, B},
                       {24, 12, 2003, Wednesday, H},  // Christmas Eve, but no year-end closing before 2004
                       {29, 12, 2003, Monday, B},
                   });
    expect_year_holidays(c, 2024, "Jan 1; Mar 29; Apr 1; May 1, 8; Jul 5; Aug 29; Nov 1; Dec 24, 25, 26");
    expect_year_holidays(c, 2023, "Jan 6; Apr 7, 10; May 1, 8; Jul 5; Aug 29; Sep 1, 15; Nov 1, 17; Dec 25, 26");
    expect_year_holidays(c, 2025, "Jan 1, 6; Apr 18, 21; May 1, 8; Aug 29; Sep 15; Nov 17; Dec 24, 25, 26");
}

TEST(PolandCalendar, SettlementAndWarsaw) {
    const Calendar settlement = poland(PolandMarket::Settlement);
    const Calendar warsaw = poland(PolandMarket::WSE);
    EXPECT_EQ(settlement.name(), "Poland Settlement");
    EXPECT_EQ(warsaw.name(), "Warsaw stock exchange");
    EXPECT_EQ(poland().name(), "Poland Settlement");
    EXPECT_EQ(poland(static_cast<PolandMarket>(7)).name(), "Warsaw stock exchange");

    struct Row {
        int day, month, year;
        Weekday weekday;
        bool settlement, warsaw;
    } rows[] = {
        {6, 1, 2010, Wednesday, B, B},  // Epiphany from 2011
        {6, 1, 2011, Thursday, H, H},
        {30, 5, 2024, Thursday, H, H},  // Corpus Christi: Easter Monday 1 April + 59
        {24, 12, 2024, Tuesday, B, H},  // Christmas Eve a non-working day from 2025
        {24, 12, 2025, Wednesday, H, H},
        {31, 12, 2024, Tuesday, B, H},
        {29, 3, 2024, Friday, B, H},    // Good Friday: the exchange closes in every year
        {18, 4, 2025, Friday, B, H},
        {2, 4, 1999, Friday, B, H},
        {12, 11, 2018, Monday, H, H},   // one-time holiday: the centenary of independence
        {1, 4, 2024, Monday, H, H},
        {3, 5, 2024, Friday, H, H},
        {15, 8, 2024, Thursday, H, H},
        {11, 11, 2024, Monday, H, H},
        {26, 12, 2024, Thursday, H, H},
        {27, 12, 2024, Friday, B, B},
        {2, 5, 2024, Thursday, B, B},
    };
    for (const Row& r : rows) {
        const Date d(r.day, r.month, r.year);
        EXPECT_EQ(d.weekday(), r.weekday) << d;
        EXPECT_EQ(settlement.is_business_day(d), r.settlement) << d;
        EXPECT_EQ(warsaw.is_business_day(d), r.warsaw) << d;
    }
    expect_year_holidays(settlement, 2024, "Jan 1; Apr 1; May 1, 3, 30; Aug 15; Nov 1, 11; Dec 25, 26");
    expect_year_holidays(settlement, 2023, "Jan 6; Apr 10; May 1, 3; Jun 8; Aug 15; Nov 1; Dec 25, 26");
    expect_year_holidays(settlement, 2025, "Jan 1, 6; Apr 21; May 1; Jun 19; Aug 15; Nov 11; Dec 24, 25, 26");
    expect_year_holidays(warsaw, 2024, "Jan 1; Mar 29; Apr 1; May 1, 3, 30; Aug 15; Nov 1, 11; Dec 24, 25, 26, 31");
    expect_year_holidays(warsaw, 2018, "Jan 1; Mar 30; Apr 2; May 1, 3, 31; Aug 15; Nov 1, 12; Dec 24, 25, 26, 31");
}

TEST(CroatiaCalendar, ZagrebStockExchange) {
    const Calendar c = croatia();
    EXPECT_EQ(c.name(), "Zagreb stock exchange");
    expect_days(c, {
                       {3, 4, 2015, Friday, B},      // Good Friday only from 2016
                       {25, 3, 2016, Friday, H},
                       {30, 5, 2024, Thursday, H},   // Statehood Day, and Corpus Christi that year
                       {22, 6, 2023, Thursday, H},
                       {8, 6, 2023, Thursday, H},    // Corpus Christi: Easter Monday 10 April + 59
                       {5, 8, 2024, Monday, H},
                       {18, 11, 2024, Monday, H},
                       {31, 12, 2024, Tuesday, H},
                       {6, 1, 2025, Monday, H},
                       {15, 8, 2024, Thursday, H},
                       {24, 12, 2024, Tuesday, H},
                       {2, 5, 2024, Thursday, B},
                   });
}

// The holiday law in force each year: Statehood Day on 30 May up to 2001 and
// from 2020, on 25 June from 2002 to 2019 together with Independence Day (8
// October); Remembrance Day from 2020; Corpus Christi from 2002; All Saints
// in every year.
TEST(CroatiaCalendar, HolidaysFollowTheLawOfEachPeriod) {
    const Calendar c = croatia();
    expect_days(c, {
                       {1, 11, 2024, Friday, H},     // All Saints
                       {1, 11, 1990, Thursday, H},
                       {30, 5, 2001, Wednesday, H},  // Statehood Day on 30 May...
                       {30, 5, 2003, Friday, B},
                       {30, 5, 2019, Thursday, B},
                       {30, 5, 2022, Monday, H},     // ...again from 2020 (30 May 2020 and 2021 on weekends)
                       {25, 6, 2001, Monday, B},     // ...on 25 June from 2002 to 2019
                       {25, 6, 2002, Tuesday, H},
                       {25, 6, 2019, Tuesday, H},
                       {25, 6, 2020, Thursday, B},
                       {25, 6, 2024, Tuesday, B},
                       {8, 10, 2001, Monday, B},     // Independence Day 2002 to 2019
                       {8, 10, 2002, Tuesday, H},
                       {8, 10, 2019, Tuesday, H},
                       {8, 10, 2020, Thursday, B},
                       {18, 11, 2019, Monday, B},    // Remembrance Day from 2020
                       {18, 11, 2020, Wednesday, H},
                       {18, 11, 2024, Monday, H},
                       {14, 6, 2001, Thursday, B},   // Corpus Christi from 2002
                       {30, 5, 2002, Thursday, H},
                   });
    expect_year_holidays(c, 2024, "Jan 1; Mar 29; Apr 1; May 1, 30; Aug 5, 15; Nov 1, 18; Dec 24, 25, 26, 31");
    expect_year_holidays(c, 2023, "Jan 6; Apr 7, 10; May 1, 30; Jun 8, 22; Aug 15; Nov 1; Dec 25, 26");
    expect_year_holidays(c, 2019, "Jan 1; Apr 19, 22; May 1; Jun 20, 25; Aug 5, 15; Oct 8; Nov 1; Dec 24, 25, 26, 31");
}

}  // namespace
