#include <gtest/gtest.h>

#include "day_cases.hpp"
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

TEST(SerbiaCalendar, StatehoodDayMovesOnlyOffAWholeWeekend) {
    expect_days(serbia(), {
                              {17, 2, 2020, Monday, H},    // 15 February a Saturday
                              {17, 2, 2025, Monday, H},
                              {18, 2, 2025, Tuesday, B},
                              {16, 2, 2015, Monday, H},    // 15 February a Sunday
                              {17, 2, 2015, Tuesday, B},
                              {3, 4, 2015, Friday, B},     // Good Friday from 2016
                              {25, 3, 2016, Friday, H},
                              {28, 3, 2016, Monday, H},
                              {7, 1, 2015, Wednesday, H},
                              {2, 1, 2015, Friday, H},
                              {11, 11, 2025, Tuesday, H},
                              {31, 12, 2025, Wednesday, H},
                              {1, 5, 2025, Thursday, H},
                              {2, 5, 2025, Friday, B},
                          });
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
                                {1, 11, 2024, Friday, B},
                            });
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
