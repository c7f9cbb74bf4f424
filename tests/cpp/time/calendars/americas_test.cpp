#include <gtest/gtest.h>

#include "day_cases.hpp"
#include "time/calendars/brazil.hpp"
#include "time/calendars/canada.hpp"
#include "time/calendars/chile.hpp"
#include "time/calendars/mexico.hpp"
#include "time/calendars/observance_blocks.hpp"

namespace {

using namespace kestrone;
using namespace kestrone::calendars;
using enum Weekday;
using kestrone::testing::B;
using kestrone::testing::expect_days;
using kestrone::testing::H;

// Two markets of one country side by side.
struct PairCase {
    int day, month, year;
    Weekday weekday;
    bool first, second;
};

void expect_pair(const Calendar& first, const Calendar& second, std::initializer_list<PairCase> cases) {
    for (const PairCase& c : cases) {
        const Date d(c.day, c.month, c.year);
        EXPECT_EQ(d.weekday(), c.weekday) << "table row " << d;
        EXPECT_EQ(first.is_business_day(d), c.first) << first.name() << " on " << d;
        EXPECT_EQ(second.is_business_day(d), c.second) << second.name() << " on " << d;
    }
}

// The substitute rows count by day of year, so a Monday substitute may fall
// in the next month, and a leap day moves it off the Monday.
TEST(ObservanceRows, MondaySubstitutesAndTableWeekdays) {
    using enum Month;
    struct Row {
        Date date;
        bool for_30_september, for_28_february, monday_or_tuesday_27_december;
    } rows[] = {
        {Date(30, 9, 2024), true, false, false},   // the day itself, a Monday
        {Date(2, 10, 2023), true, false, false},   // 30 September a Saturday
        {Date(2, 10, 2028), true, false, false},
        {Date(1, 10, 2028), false, false, false},  // a Sunday
        {Date(1, 3, 2021), false, true, false},    // 28 February a Sunday
        {Date(2, 3, 2026), false, true, false},    // 28 February a Saturday
        {Date(2, 3, 2020), false, false, false},   // 28 February a Friday; the leap day between
        {Date(27, 12, 2021), false, false, true},  // a Monday
        {Date(27, 12, 2022), false, false, true},  // a Tuesday
        {Date(27, 12, 2023), false, false, false}, // a Wednesday
    };
    for (const Row& r : rows) {
        const DayFields d = day_fields(r.date);
        EXPECT_EQ(is_date_or_monday_substitute(d, 30, September), r.for_30_september) << r.date;
        EXPECT_EQ(is_date_or_monday_substitute(d, 28, February), r.for_28_february) << r.date;
        EXPECT_EQ(is_date_on_monday_or_tuesday(d, 27, December), r.monday_or_tuesday_27_december) << r.date;
    }

    static_assert(weekday_of(OneOffDate{1901, January, 1}) == Tuesday);
    static_assert(weekday_of(OneOffDate{2024, February, 29}) == Thursday);
    static_assert(weekday_of(OneOffDate{2199, December, 31}) == Tuesday);
    constexpr OneOffDate weekdays[] = {{2024, March, 1}, {2024, March, 4}};
    constexpr OneOffDate with_a_saturday[] = {{2024, March, 1}, {2024, March, 2}};
    static_assert(dates_on_weekdays(weekdays));
    static_assert(!dates_on_weekdays(with_a_saturday));
}

TEST(AmericasCalendars, FactoriesNameTheirMarketsAndTakeTheLastForOtherCodes) {
    EXPECT_EQ(canada().name(), "Canada");
    EXPECT_EQ(canada(CanadaMarket::TSX).name(), "TSX");
    EXPECT_EQ(canada(static_cast<CanadaMarket>(7)).name(), "TSX");
    EXPECT_EQ(brazil().name(), "Brazil");
    EXPECT_EQ(brazil(BrazilMarket::Exchange).name(), "BOVESPA");
    EXPECT_EQ(brazil(static_cast<BrazilMarket>(255)).name(), "BOVESPA");
    EXPECT_EQ(chile().name(), "Santiago Stock Exchange");
    EXPECT_EQ(mexico().name(), "Mexican stock exchange");
}

TEST(CanadaCalendar, SettlementAndTorontoExchange) {
    expect_pair(canada(CanadaMarket::Settlement), canada(CanadaMarket::TSX),
                {
                    // settlement, TSX
                    {3, 1, 2022, Monday, H, H},      // 1 January a Saturday
                    {2, 10, 2023, Monday, H, B},     // 30 September a Saturday
                    {30, 9, 2021, Thursday, H, B},   // Truth and Reconciliation Day from 2021
                    {30, 9, 2020, Wednesday, B, B},
                    {27, 12, 2021, Monday, H, H},    // 25 and 26 December on the weekend
                    {28, 12, 2021, Tuesday, H, H},
                    {28, 12, 2020, Monday, H, H},    // 26 December a Saturday
                    {27, 12, 2022, Tuesday, H, H},   // 25 December a Sunday, 26 the Monday
                    {27, 12, 2023, Wednesday, B, B},
                    {18, 2, 2008, Monday, H, H},     // Family Day from 2008
                    {19, 2, 2007, Monday, B, B},
                    {29, 3, 2024, Friday, H, H},     // Good Friday
                    {1, 4, 2024, Monday, B, B},      // Easter Monday is not a holiday
                    {20, 5, 2024, Monday, H, H},     // Monday 18-24 May
                    {3, 7, 2023, Monday, H, H},      // 1 July a Saturday
                    {5, 8, 2024, Monday, H, H},
                    {2, 9, 2024, Monday, H, H},
                    {14, 10, 2024, Monday, H, H},
                    {11, 11, 2024, Monday, H, B},    // Remembrance Day
                    {12, 11, 2018, Monday, H, B},    // 11 November a Sunday
                    {13, 11, 2017, Monday, H, B},    // 11 November a Saturday
                    {24, 12, 2024, Tuesday, B, B},
                });
}

TEST(BrazilCalendar, SettlementAndBovespa) {
    expect_pair(brazil(BrazilMarket::Settlement), brazil(BrazilMarket::Exchange),
                {
                    // settlement, BOVESPA
                    {20, 11, 2024, Wednesday, H, H},  // Black Consciousness Day
                    {20, 11, 2023, Monday, B, B},
                    {20, 11, 2014, Thursday, B, H},
                    {20, 11, 2006, Monday, B, B},     // exchange closes on it from 2007
                    {29, 12, 2023, Friday, B, H},     // 31 December a Sunday
                    {30, 12, 2022, Friday, B, H},     // 31 December a Saturday
                    {31, 12, 2024, Tuesday, B, H},
                    {24, 12, 2024, Tuesday, B, H},
                    {25, 1, 2018, Thursday, B, H},    // Sao Paulo anniversary up to 2021
                    {25, 1, 2022, Tuesday, B, B},
                    {9, 7, 2021, Friday, B, H},       // Revolution Day up to 2021
                    {9, 7, 2024, Tuesday, B, B},
                    {12, 2, 2024, Monday, H, H},      // Carnival: Easter Monday 1 April (day 92) - 49
                    {13, 2, 2024, Tuesday, H, H},
                    {14, 2, 2024, Wednesday, B, B},
                    {29, 3, 2024, Friday, H, H},      // Good Friday
                    {30, 5, 2024, Thursday, H, H},    // Corpus Christi, day 92 + 59
                    {22, 4, 2024, Monday, B, B},      // 21 April a Sunday: not moved
                    {12, 10, 2023, Thursday, H, H},
                    {2, 11, 2023, Thursday, H, H},
                    {15, 11, 2023, Wednesday, H, H},
                });
}

TEST(ChileCalendar, SantiagoStockExchange) {
    expect_days(chile(), {
                             {21, 6, 2021, Monday, H},     // solstice on the 21st
                             {20, 6, 2024, Thursday, H},   // solstice on the 20th
                             {20, 6, 2025, Friday, H},
                             {20, 6, 2051, Tuesday, B},    // 21st in 2051
                             {21, 6, 2051, Wednesday, H},
                             {20, 6, 2052, Thursday, H},
                             {21, 6, 2052, Friday, B},
                             {21, 6, 2032, Monday, B},     // 20th in 2032
                             {21, 6, 2047, Friday, H},
                             {21, 6, 2100, Monday, H},
                             {20, 6, 2101, Monday, B},
                             {21, 6, 2101, Tuesday, H},
                             {20, 6, 2108, Wednesday, H},
                             {20, 6, 2199, Thursday, H},
                             {21, 6, 2199, Friday, B},
                             {21, 6, 2020, Sunday, H},     // none before 2021
                             {22, 6, 2020, Monday, B},
                             {27, 10, 2017, Friday, H},    // 31 October a Tuesday
                             {2, 11, 2018, Friday, H},     // 31 October a Wednesday
                             {31, 10, 2017, Tuesday, B},
                             {31, 10, 2018, Wednesday, B},
                             {31, 10, 2008, Friday, H},
                             {31, 10, 2007, Wednesday, B}, // Reformation Day from 2008
                             {2, 7, 2018, Monday, H},      // Saint Peter and Saint Paul
                             {27, 6, 2022, Monday, H},
                             {30, 6, 2025, Monday, B},
                             {2, 1, 2017, Monday, H},      // New Year substitute from 2017
                             {2, 1, 2012, Monday, B},
                             {17, 9, 2018, Monday, H},     // national holiday bridges
                             {17, 9, 2021, Friday, H},
                             {17, 9, 2010, Friday, B},     // Friday bridge from 2017
                             {20, 9, 2013, Friday, H},
                             {18, 9, 2024, Wednesday, H},
                             {19, 9, 2024, Thursday, H},
                             {12, 10, 2018, Friday, B},    // Monday 9-12 October, or the 15th
                             {15, 10, 2018, Monday, H},
                             {19, 4, 2017, Wednesday, H},  // one-off closings
                             {16, 1, 2018, Tuesday, H},
                             {16, 9, 2022, Friday, H},
                             {31, 12, 2024, Tuesday, H},
                             {29, 3, 2024, Friday, H},
                             {21, 5, 2024, Tuesday, H},
                             {16, 7, 2024, Tuesday, H},    // Our Lady of Mount Carmel from 2007
                             {16, 7, 2001, Monday, B},
                             {16, 7, 2004, Friday, B},     // (16 July 2005 and 2006 on weekends)
                             {16, 7, 2007, Monday, H},
                         });
}

// Corpus Christi closed on the Monday of its week (Easter Monday + 56) from
// 2000 until 16 July replaced it in 2007.
TEST(ChileCalendar, CorpusChristiMondays2000To2006) {
    const Calendar c = chile();
    expect_days(c, {
                       {19, 6, 2000, Monday, H},
                       {22, 6, 2000, Thursday, B},  // Corpus Christi itself
                       {11, 6, 2001, Monday, H},
                       {27, 5, 2002, Monday, H},
                       {16, 6, 2003, Monday, H},
                       {7, 6, 2004, Monday, H},
                       {23, 5, 2005, Monday, H},
                       {12, 6, 2006, Monday, H},
                       {4, 6, 2007, Monday, B},
                       {31, 5, 1999, Monday, B},
                   });
    // 2003 by hand: Good Friday 18 April; 1 and 21 May; Corpus Christi's
    // Monday 16 June; 15 August; 18 and 19 September; 8, 25 and 31 December
    // (29 June a Sunday and 12 October a Sunday close no Monday; 1 November a
    // Saturday).
    kestrone::testing::expect_year_holidays(c, 2003,
                                            "Jan 1; Apr 18; May 1, 21; Jun 16; Aug 15; Sep 18, 19; Dec 8, 25, 31");
}

TEST(MexicoCalendar, MexicanStockExchange) {
    expect_days(mexico(), {
                              {1, 10, 2024, Tuesday, H},    // inauguration, every six years from 2024
                              {1, 10, 2025, Wednesday, B},
                              {1, 10, 2030, Tuesday, H},
                              {1, 10, 2036, Wednesday, H},
                              {3, 2, 2025, Monday, H},      // Mondays from 2006
                              {5, 2, 2025, Wednesday, B},
                              {17, 3, 2025, Monday, H},
                              {5, 2, 2004, Thursday, H},    // fixed dates up to 2005
                              {21, 3, 2005, Monday, H},
                              {20, 11, 2003, Thursday, H},
                              {20, 11, 2006, Monday, H},
                              {20, 11, 2007, Tuesday, B},
                              {19, 11, 2007, Monday, H},
                              {28, 3, 2024, Thursday, H},   // Maundy Thursday
                              {29, 3, 2024, Friday, H},
                              {1, 4, 2024, Monday, B},
                              {16, 9, 2024, Monday, H},
                              {12, 12, 2024, Thursday, H},
                              {2, 11, 2023, Thursday, H},
                              // March's Monday rule from 2007: 2006 kept 21 March.
                              {21, 3, 2006, Tuesday, H},
                              {20, 3, 2006, Monday, B},
                              {6, 2, 2006, Monday, H},      // February's Monday rule from 2006
                              {19, 3, 2007, Monday, H},
                              {20, 3, 2007, Tuesday, B},
                              {21, 3, 2007, Wednesday, B},
                          });
}

// All Souls' Day closes from 2006; Inauguration Day on 1 December in 2000 to
// 2018, and on 1 October from 2024.
TEST(MexicoCalendar, AllSoulsFrom2006AndInaugurationDays) {
    const Calendar c = mexico();
    expect_days(c, {
                       {2, 11, 2000, Thursday, B},
                       {2, 11, 2001, Friday, B},
                       {2, 11, 2005, Wednesday, B},
                       {2, 11, 2006, Thursday, H},
                       {2, 11, 2026, Monday, H},
                       {1, 12, 1994, Thursday, B},  // before 2000
                       {1, 12, 2000, Friday, H},
                       {1, 12, 2003, Monday, B},
                       {1, 12, 2006, Friday, H},
                       {3, 12, 2018, Monday, B},    // 1 December 2018 a Saturday: not moved
                       {1, 10, 2018, Monday, B},
                       {1, 10, 2024, Tuesday, H},
                       {2, 12, 2024, Monday, B},    // 1 December 2024 a Sunday
                       {1, 12, 2036, Monday, B},
                   });
    // 2005 by hand: 21 March; Maundy Thursday 24 and Good Friday 25 March;
    // 16 September; 12 December (1 January, 5 February, 1 May, 20 November
    // and 25 December on Saturdays or Sundays, 2 November a business day).
    kestrone::testing::expect_year_holidays(c, 2005, "Mar 21, 24, 25; Sep 16; Dec 12");
    // Every weekday 2 November up to 2005 is a business day, every one from
    // 2006 a holiday; 74 of the former.
    int opened = 0;
    for (int year = 1901; year <= 2199; ++year) {
        const Date d(2, 11, year);
        if (d.weekday() == Saturday || d.weekday() == Sunday) continue;
        EXPECT_EQ(c.is_business_day(d), year <= 2005) << d;
        opened += year <= 2005;
    }
    EXPECT_EQ(opened, 74);
}

}  // namespace
