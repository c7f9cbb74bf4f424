#include <gtest/gtest.h>

#include <vector>

#include "day_cases.hpp"
#include "time/calendars/botswana.hpp"
#include "time/calendars/newzealand.hpp"
#include "time/calendars/southafrica.hpp"

namespace {

using namespace kestrone;
using namespace kestrone::calendars;
using enum Weekday;
using kestrone::testing::B;
using kestrone::testing::expect_days;
using kestrone::testing::expect_year_holidays;
using kestrone::testing::H;

TEST(SouthAfricaCalendar, MondaySubstitutesAndOneOffClosings) {
    const Calendar c = south_africa();
    EXPECT_EQ(c.name(), "South Africa");
    expect_days(c, {
                       {2, 1, 2023, Monday, H},     // 1 January a Sunday
                       {17, 6, 2024, Monday, H},    // 16 June a Sunday
                       {27, 12, 2021, Monday, H},   // 26 December a Sunday
                       {26, 12, 2022, Monday, H},   // Day of Goodwill
                       {27, 12, 2022, Tuesday, H},  // one-off: Christmas on the Sunday
                       {22, 3, 2021, Monday, H},
                       {28, 4, 2025, Monday, H},
                       {29, 4, 2024, Monday, B},    // 27 April a Saturday: not moved
                       {29, 3, 2024, Friday, H},
                       {1, 4, 2024, Monday, H},     // Family Day
                       {9, 8, 2024, Friday, H},
                       {24, 9, 2024, Tuesday, H},
                       {16, 12, 2024, Monday, H},
                       {14, 4, 2004, Wednesday, H},  // one-off closings (elections and the like)
                       {22, 4, 2009, Wednesday, H},
                       {3, 8, 2016, Wednesday, H},
                       {1, 11, 2021, Monday, H},
                       {15, 12, 2023, Friday, H},
                       {29, 5, 2024, Wednesday, H},
                       {29, 5, 2023, Monday, B},
                       {1, 3, 2006, Wednesday, H},   // local government elections
                       {2, 5, 2008, Friday, H},      // proclaimed
                       {18, 5, 2011, Wednesday, H},  // local government elections
                       {27, 12, 2011, Tuesday, H},   // proclaimed: Christmas on a Sunday
                       {7, 5, 2014, Wednesday, H},   // national elections
                       {27, 12, 2016, Tuesday, H},   // proclaimed: Christmas on a Sunday
                       {8, 5, 2019, Wednesday, H},   // national elections
                       // Sunday 2 January 2000, declared for the changeover to
                       // 2000, gives the Monday; 4 November 2026 is the local
                       // government elections.
                       {3, 1, 2000, Monday, H},
                       {4, 1, 2000, Tuesday, B},
                       {4, 11, 2026, Wednesday, H},
                       {5, 11, 2026, Thursday, B},
                   });
}

// The days after New Year's Day and President's Day are holidays: 2 January
// in every year, Monday 3 January when 2 January is a Sunday, Tuesday
// 3 January when 1 January is a Sunday, and the Tuesday after President's Day.
TEST(BotswanaCalendar, DaysAfterNewYearAndPresidentsDay) {
    const Calendar c = botswana();
    expect_days(c, {
                       {2, 1, 2025, Thursday, H},
                       {2, 1, 2024, Tuesday, H},
                       {3, 1, 2024, Wednesday, B},
                       {3, 1, 2022, Monday, H},   // 2 January a Sunday
                       {3, 1, 2023, Tuesday, H},  // 1 January a Sunday, 2 January the Monday
                       {15, 7, 2024, Monday, H},  // President's Day
                       {16, 7, 2024, Tuesday, H},
                       {17, 7, 2024, Wednesday, B},
                       {3, 10, 2023, Tuesday, H},
                   });
    expect_year_holidays(c, 2024, "Jan 1, 2; Mar 29; Apr 1; May 1, 9; Jul 1, 15, 16; Sep 30; Oct 1; Dec 25, 26");
}

// January and July of every year hold exactly the rows of the Act: 1 and
// 2 January, 3 January when a Monday or a Tuesday, 1 July or the Monday
// 2 July, President's Day and the Tuesday after.
TEST(BotswanaCalendar, JanuaryAndJulyOfEveryYear) {
    const Calendar c = botswana();
    int days_after = 0;  // the days the Act adds beyond the Monday 2 January
    for (int year = 1901; year <= 2199; ++year) {
        for (const int month : {1, 7}) {
            for (int day = 1; day <= 31; ++day) {
                const Date d(day, month, year);
                const Weekday w = d.weekday();
                if (w == Saturday || w == Sunday) continue;
                const bool holiday = month == 1 ? day == 1 || day == 2 || (day == 3 && (w == Monday || w == Tuesday))
                                                : day == 1 || (day == 2 && w == Monday) ||
                                                      (w == Monday && day >= 15 && day <= 21) ||
                                                      (w == Tuesday && day >= 16 && day <= 22);
                EXPECT_EQ(c.is_business_day(d), !holiday) << d;
                days_after += (month == 1 && ((day == 2 && w != Monday) || (day == 3 && w == Monday))) ||
                              (month == 7 && w == Tuesday && day >= 16 && day <= 22);
            }
        }
    }
    EXPECT_EQ(days_after, 512);
}

TEST(BotswanaCalendar, MondayAndTuesdaySubstitutes) {
    const Calendar c = botswana();
    EXPECT_EQ(c.name(), "Botswana");
    expect_days(c, {
                       {2, 1, 2023, Monday, H},     // 1 January a Sunday
                       {3, 1, 2023, Tuesday, H},
                       {3, 1, 2017, Tuesday, H},
                       {15, 7, 2024, Monday, H},    // President's Day
                       {9, 5, 2024, Thursday, H},   // Ascension
                       {29, 3, 2024, Friday, H},
                       {1, 4, 2024, Monday, H},
                       {2, 5, 2022, Monday, H},     // 1 May a Sunday
                       {1, 7, 2024, Monday, H},
                       {3, 7, 2023, Monday, B},     // 1 July a Saturday: not moved
                       {30, 9, 2024, Monday, H},    // Botswana Day
                       {1, 10, 2024, Tuesday, H},
                       {2, 10, 2024, Wednesday, B},
                       {2, 10, 2023, Monday, H},    // 30 September and 1 October on the weekend
                       {3, 10, 2023, Tuesday, H},
                       {26, 12, 2024, Thursday, H},
                       {27, 12, 2021, Monday, H},
                   });
}

TEST(NewZealandCalendar, FactoryAndAnniversaryDays) {
    const Calendar wellington = new_zealand();
    const Calendar auckland = new_zealand(NewZealandMarket::Auckland);
    EXPECT_EQ(wellington.name(), "New Zealand (Wellington)");
    EXPECT_EQ(auckland.name(), "New Zealand (Auckland)");
    EXPECT_EQ(new_zealand(static_cast<NewZealandMarket>(4)).name(), "New Zealand (Auckland)");
    struct Row {
        int day, month, year;
        Weekday weekday;
        bool wellington, auckland;
    } rows[] = {
        {23, 1, 2023, Monday, H, B},  // Monday 19-25 January
        {30, 1, 2023, Monday, B, H},  // Monday 26 January - 1 February
        {25, 1, 2021, Monday, H, B},
        {1, 2, 2021, Monday, B, H},   // across the month end
        {8, 2, 2016, Monday, H, H},   // Waitangi Day substitute from 2014
        {8, 2, 2010, Monday, B, B},
        {27, 4, 2015, Monday, H, H},  // ANZAC Day substitute from 2014
        {27, 4, 2020, Monday, H, H},
        {26, 4, 2021, Monday, H, H},
        {26, 4, 2010, Monday, B, B},
        {28, 12, 2021, Tuesday, H, H},
        {27, 12, 2021, Monday, H, H},
        {4, 1, 2022, Tuesday, H, H},
        {3, 1, 2022, Monday, H, H},
        {3, 1, 2023, Tuesday, H, H},  // 1 January a Sunday, 2 January the Monday
        {4, 1, 2021, Monday, H, H},   // 2 January a Saturday
        {3, 1, 2024, Wednesday, B, B},
        {24, 6, 2022, Friday, H, H},  // Matariki
        {26, 9, 2022, Monday, H, H},  // one-off
        {3, 6, 2024, Monday, H, H},   // Sovereign's Birthday
        {28, 10, 2024, Monday, H, H}, // Labour Day
        {29, 3, 2024, Friday, H, H},
        {1, 4, 2024, Monday, H, H},
        {31, 12, 2052, Tuesday, B, B},
    };
    for (const Row& r : rows) {
        const Date d(r.day, r.month, r.year);
        EXPECT_EQ(d.weekday(), r.weekday) << d;
        EXPECT_EQ(wellington.is_business_day(d), r.wellington) << d;
        EXPECT_EQ(auckland.is_business_day(d), r.auckland) << d;
    }
}

// Every Matariki of the table is a Friday and the only holiday from 8 June to
// the end of July of its year.
TEST(NewZealandCalendar, MatarikiIsTheOnlyMidWinterHoliday) {
    struct Row {
        int day, month, year;
    } matariki[] = {
        {24, 6, 2022}, {14, 7, 2023}, {28, 6, 2024}, {20, 6, 2025}, {10, 7, 2026}, {25, 6, 2027}, {14, 7, 2028},
        {6, 7, 2029},  {21, 6, 2030}, {11, 7, 2031}, {2, 7, 2032},  {24, 6, 2033}, {7, 7, 2034},  {29, 6, 2035},
        {18, 7, 2036}, {10, 7, 2037}, {25, 6, 2038}, {15, 7, 2039}, {6, 7, 2040},  {19, 7, 2041}, {11, 7, 2042},
        {3, 7, 2043},  {24, 6, 2044}, {7, 7, 2045},  {29, 6, 2046}, {19, 7, 2047}, {3, 7, 2048},  {25, 6, 2049},
        {15, 7, 2050}, {30, 6, 2051}, {21, 6, 2052},
    };
    for (const Calendar& c : {new_zealand(NewZealandMarket::Wellington), new_zealand(NewZealandMarket::Auckland)}) {
        int year = 2022;
        for (const Row& r : matariki) {
            ASSERT_EQ(r.year, year++);
            const Date d(r.day, r.month, r.year);
            EXPECT_EQ(d.weekday(), Friday) << d;
            EXPECT_EQ(c.holiday_list(Date(8, 6, r.year), Date(31, 7, r.year)), std::vector<Date>{d}) << d;
        }
        EXPECT_TRUE(c.holiday_list(Date(8, 6, 2021), Date(31, 7, 2021)).empty());
    }
}

TEST(NewZealandCalendar, RefusesYearsAfterTheMatarikiTable) {
    for (const Calendar& c : {new_zealand(NewZealandMarket::Wellington), new_zealand(NewZealandMarket::Auckland)}) {
        for (const Date d : {Date(4, 1, 2053), Date(2, 1, 2053), Date(31, 12, 2199)}) {
            try {
                (void)c.is_business_day(d);
                ADD_FAILURE() << "no error on " << d;
            } catch (const KestroneError& e) {
                EXPECT_EQ(e.message(), kestrone::format("New Zealand's Matariki holiday is tabulated only through "
                                                        "2052 (matching Kestrone); year {} is beyond the supported "
                                                        "horizon",
                                                        d.year()));
            }
        }
    }
}

}  // namespace
