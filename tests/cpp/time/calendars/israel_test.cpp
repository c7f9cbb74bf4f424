#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "day_cases.hpp"
#include "errors.hpp"
#include "time/calendars/israel.hpp"

namespace {

using namespace kestrone;
using namespace kestrone::calendars;
using enum Weekday;
using kestrone::testing::B;
using kestrone::testing::expect_days;
using kestrone::testing::H;

Date plus(Date d, int days) { return Date::add_days(d, days); }

TEST(IsraelCalendar, MarketsAndNames) {
    EXPECT_EQ(israel().name(), "Tel Aviv stock exchange");
    EXPECT_EQ(israel(IsraelMarket::Settlement).name(), "Tel Aviv stock exchange");
    EXPECT_EQ(israel(IsraelMarket::TASE).name(), "Tel Aviv stock exchange");
    EXPECT_EQ(israel(IsraelMarket::SHIR).name(), "SHIR fixing calendar");
    EXPECT_EQ(israel(IsraelMarket::Telbor).name(), "Telbor fixing calendar");
    EXPECT_EQ(israel(static_cast<IsraelMarket>(9)).name(), "Telbor fixing calendar");
    EXPECT_TRUE(israel(IsraelMarket::Settlement) == israel(IsraelMarket::TASE));
}

TEST(IsraelCalendar, TelAvivStockExchange) {
    const Calendar c = israel(IsraelMarket::TASE);
    expect_days(c, {
                       {3, 10, 2024, Thursday, H},    // Rosh Hashanah
                       {13, 5, 2024, Monday, H},      // Memorial Day
                       {14, 5, 2024, Tuesday, H},     // Independence Day
                       {29, 9, 2019, Sunday, H},      // Rosh Hashanah eve, up to 2019
                       {8, 4, 2020, Wednesday, H},    // Passover eve, up to 2020
                       {5, 4, 2023, Wednesday, B},
                       {25, 9, 2026, Friday, H},      // Rosh Hashanah + 13 on a working Friday
                       {2, 10, 2026, Friday, H},      // Rosh Hashanah + 20
                       {9, 10, 2026, Friday, B},
                       {11, 9, 2026, Friday, B},      // Rosh Hashanah eve no longer closes
                       {21, 9, 2026, Monday, H},      // Yom Kippur
                       {6, 9, 2026, Sunday, H},       // weekend from 2026
                       {4, 10, 2024, Friday, H},      // weekend before 2026
                       {6, 10, 2024, Sunday, B},      // a working Sunday before 2026
                       {25, 12, 2024, Wednesday, B},  // no Gregorian holidays
                       {1, 1, 2025, Wednesday, B},
                       {21, 3, 1999, Sunday, B},      // no Jewish holidays before 2000
                   });
    EXPECT_TRUE(c.is_weekend(Date(4, 10, 2024)));
    EXPECT_FALSE(c.is_weekend(Date(6, 10, 2024)));
    EXPECT_TRUE(c.is_weekend(Date(6, 9, 2026)));
    EXPECT_FALSE(c.is_weekend(Date(25, 9, 2026)));
    for (Weekday w : {Sunday, Saturday}) EXPECT_TRUE(c.rule()->is_weekend(w));
    EXPECT_FALSE(c.rule()->is_weekend(Friday));
}

TEST(IsraelCalendar, TelborFixing) {
    expect_days(israel(IsraelMarket::Telbor), {
                                                  {25, 3, 2024, Monday, H},      // Purim + 1
                                                  {1, 1, 2024, Monday, H},
                                                  {27, 5, 2024, Monday, H},      // last Monday of May
                                                  {26, 12, 2024, Thursday, H},
                                                  {27, 5, 2002, Monday, B},      // no late May Monday in 2002...
                                                  {28, 5, 2012, Monday, B},      // ...and 2012
                                                  {26, 12, 1996, Thursday, B},   // Boxing Day only 2000-2050
                                                  {25, 12, 1996, Wednesday, H},
                                                  {9, 4, 2019, Tuesday, H},      // one-off closings
                                                  {8, 5, 2020, Friday, H},
                                                  {13, 5, 2024, Monday, B},      // no Memorial Day
                                                  {29, 3, 2024, Friday, B},      // no Good Friday
                                                  {2, 10, 2024, Wednesday, B},   // no Rosh Hashanah eve
                                                  {11, 10, 2024, Friday, B},     // no Yom Kippur eve
                                                  {12, 10, 2024, Saturday, H},
                                                  {22, 4, 2024, Monday, H},      // Passover eve
                                                  {23, 4, 2024, Tuesday, H},     // Passover
                                                  {29, 4, 2024, Monday, H},      // Passover + 6
                                                  {28, 4, 2024, Sunday, H},      // weekend
                                                  {13, 8, 2024, Tuesday, H},     // Tisha B'Av
                                              });
}

TEST(IsraelCalendar, ShirFixing) {
    expect_days(israel(IsraelMarket::SHIR), {
                                                {29, 3, 2024, Friday, H},      // Good Friday
                                                {2, 10, 2024, Wednesday, H},   // Rosh Hashanah eve
                                                {11, 10, 2024, Friday, H},     // Yom Kippur eve
                                                {27, 5, 2002, Monday, H},
                                                {26, 12, 1996, Thursday, H},   // Boxing Day in every year
                                                {27, 2, 2024, Tuesday, H},     // one-off closings
                                                {3, 6, 2022, Friday, H},
                                                {2, 1, 2023, Monday, H},
                                                {30, 5, 2022, Monday, B},      // no late May Monday in 2022
                                                {9, 4, 2019, Tuesday, B},      // a Telbor closing only
                                                {25, 3, 2024, Monday, H},      // Purim + 1
                                                {18, 10, 2024, Friday, B},     // Rosh Hashanah + 15
                                                {17, 10, 2024, Thursday, H},   // Sukkot
                                            });
}

void expect_horizon_error(const Calendar& c, Date date, const std::string& message) {
    try {
        (void)c.is_business_day(date);
        ADD_FAILURE() << c.name() << ": no error on " << date;
    } catch (const KestroneError& e) {
        EXPECT_EQ(e.message(), message) << c.name();
    }
}

TEST(IsraelCalendar, RefusesDatesAfter2050) {
    for (IsraelMarket m : {IsraelMarket::TASE, IsraelMarket::SHIR, IsraelMarket::Telbor}) {
        const Calendar c = israel(m);
        EXPECT_FALSE(c.is_business_day(Date(31, 12, 2050)));  // a Saturday
        EXPECT_TRUE(c.is_business_day(Date(30, 12, 2050)));
        ASSERT_EQ(Date(1, 1, 2051).weekday(), Sunday);
        expect_horizon_error(c, Date(1, 1, 2051),
                             "Israel Jewish holidays are tabulated only through 2050 (matching Kestrone); year 2051 "
                             "is beyond the supported horizon");
        expect_horizon_error(c, Date(3, 6, 2052),
                             "Israel Jewish holidays are tabulated only through 2050 (matching Kestrone); year 2052 "
                             "is beyond the supported horizon");
        // Adjusting the last Saturday of 2050 steps into 2051.
        EXPECT_THROW((void)c.adjust(Date(31, 12, 2050), BusinessDayConvention::Following), KestroneError);
    }
}

// The first day of Passover, 2000 to 2050, from the published tables.
constexpr int passover[51][2] = {
    {20, 4}, {8, 4}, {28, 3}, {17, 4}, {6, 4}, {24, 4}, {13, 4}, {3, 4}, {20, 4}, {9, 4},  // 2000-2009
    {30, 3}, {19, 4}, {7, 4}, {26, 3}, {15, 4}, {4, 4}, {23, 4}, {11, 4}, {31, 3}, {20, 4},  // 2010-2019
    {9, 4}, {28, 3}, {16, 4}, {6, 4}, {23, 4}, {13, 4}, {2, 4}, {22, 4}, {11, 4}, {31, 3},  // 2020-2029
    {18, 4}, {8, 4}, {27, 3}, {14, 4}, {4, 4}, {24, 4}, {12, 4}, {31, 3}, {20, 4}, {9, 4},  // 2030-2039
    {29, 3}, {16, 4}, {5, 4}, {25, 4}, {12, 4}, {2, 4}, {21, 4}, {11, 4}, {29, 3}, {17, 4},  // 2040-2049
    {7, 4},                                                                                  // 2050
};

Date passover_of(int year) {
    const int* p = passover[year - 2000];
    return Date(p[0], p[1], year);
}

TEST(IsraelCalendar, PassoverDatesFollowTheHebrewCalendar) {
    for (int year = 2000; year <= 2050; ++year) {
        const Date p = passover_of(year);
        // 15 Nisan never falls on a Monday, Wednesday or Friday.
        EXPECT_TRUE(p.weekday() == Sunday || p.weekday() == Tuesday || p.weekday() == Thursday ||
                    p.weekday() == Saturday)
            << p;
        if (year > 2000) {
            // A Hebrew year has 353 to 355 days, or 383 to 385 with a leap month.
            const int length = p.serial_number() - passover_of(year - 1).serial_number();
            EXPECT_TRUE((length >= 353 && length <= 355) || (length >= 383 && length <= 385)) << p << " " << length;
        }
    }
}

// The other five anchors follow from Passover, since the months from Adar to
// Tishrei have fixed lengths (Adar 29, Nisan 30, Iyar 29, Sivan 30, Tammuz
// 29, Av 30, Elul 29 days):
//   Purim, 14 Adar: Passover - 30;
//   Independence Day, 5 Iyar: Passover + 20, brought forward to the Thursday
//     from a Friday or a Saturday and put off to the Tuesday from a Monday;
//   Shavuot, 6 Sivan: Passover + 50;
//   Tisha B'Av, 9 Av: Passover + 112, put off to the Sunday from a Saturday;
//   Rosh Hashanah, 1 Tishrei: Passover + 163.
// This corrects two rows of the source table: Rosh Hashanah 2001 is Tuesday
// 18 September (not the Monday 17th) and Independence Day 2038 is Tuesday
// 11 May (5 Iyar falls on Monday 10 May).
struct Anchors {
    Date purim, passover, independence_day, shavuot, tisha_bav, rosh_hashanah;
};

Anchors anchors_of(int year) {
    const Date p = passover_of(year);
    Date independence = plus(p, 20);
    if (independence.weekday() == Friday) independence = plus(independence, -1);
    if (independence.weekday() == Saturday) independence = plus(independence, -2);
    if (independence.weekday() == Monday) independence = plus(independence, 1);
    Date tisha_bav = plus(p, 112);
    if (tisha_bav.weekday() == Saturday) tisha_bav = plus(tisha_bav, 1);
    return Anchors{plus(p, -30), p, independence, plus(p, 50), tisha_bav, plus(p, 163)};
}

TEST(IsraelCalendar, AnchorsAgreeWithTheHebrewCalendar) {
    // Spot checks of the derivation against the published dates.
    EXPECT_EQ(anchors_of(2024).purim, Date(24, 3, 2024));
    EXPECT_EQ(anchors_of(2024).independence_day, Date(14, 5, 2024));
    EXPECT_EQ(anchors_of(2024).tisha_bav, Date(13, 8, 2024));
    EXPECT_EQ(anchors_of(2024).rosh_hashanah, Date(3, 10, 2024));
    EXPECT_EQ(anchors_of(2001).independence_day, Date(26, 4, 2001));
    EXPECT_EQ(anchors_of(2019).tisha_bav, Date(11, 8, 2019));
    EXPECT_EQ(anchors_of(2001).rosh_hashanah, Date(18, 9, 2001));
    EXPECT_EQ(anchors_of(2038).independence_day, Date(11, 5, 2038));

    // The exchange's weekday closings of each year are exactly its rows over
    // the derived anchors, so every anchor of the calendar is checked.
    const Calendar c = israel(IsraelMarket::TASE);
    for (int year = 2000; year <= 2050; ++year) {
        const Anchors a = anchors_of(year);
        std::vector<Date> rows = {a.purim,           plus(a.passover, 0),      plus(a.passover, 5),
                                  plus(a.passover, 6), plus(a.independence_day, -1), a.independence_day,
                                  a.shavuot,         a.tisha_bav};
        for (int k : {0, 1, 8, 9, 13, 14, 20, 21}) rows.push_back(plus(a.rosh_hashanah, k));
        if (year <= 2020) {
            rows.push_back(plus(a.passover, -1));
            rows.push_back(plus(a.shavuot, -1));
        }
        if (year <= 2019) rows.push_back(plus(a.rosh_hashanah, -1));
        std::set<Date> expected;
        for (Date d : rows)
            if (!c.is_weekend(d)) expected.insert(d);
        const std::vector<Date> listed = c.holiday_list(Date(1, 1, year), Date(31, 12, year), false);
        EXPECT_EQ(std::set<Date>(listed.begin(), listed.end()), expected) << year;
    }
    // The fixings' weekend is Saturday-Sunday, which shows the Friday anchors
    // that the exchange's old weekend hides.
    const Calendar telbor = israel(IsraelMarket::Telbor);
    for (int year = 2000; year <= 2050; ++year) {
        const Anchors a = anchors_of(year);
        for (Date d : {a.purim, plus(a.purim, 1), plus(a.passover, -1), a.passover, plus(a.passover, 6),
                       a.independence_day, a.shavuot, a.tisha_bav, a.rosh_hashanah, plus(a.rosh_hashanah, 1),
                       plus(a.rosh_hashanah, 9), plus(a.rosh_hashanah, 14), plus(a.rosh_hashanah, 21)})
            EXPECT_FALSE(telbor.is_business_day(d)) << d;
        EXPECT_TRUE(telbor.is_business_day(plus(a.purim, -1)) || telbor.is_weekend(plus(a.purim, -1))) << year;
    }
}

TEST(IsraelCalendar, CorrectedRowsOf2001And2038) {
    expect_days(israel(IsraelMarket::TASE), {
                                                {18, 9, 2001, Tuesday, H},    // Rosh Hashanah
                                                {19, 9, 2001, Wednesday, H},
                                                {17, 9, 2001, Monday, H},     // its eve
                                                {25, 9, 2001, Tuesday, B},
                                                {26, 9, 2001, Wednesday, H},  // Yom Kippur eve
                                                {27, 9, 2001, Thursday, H},   // Yom Kippur
                                                {9, 10, 2001, Tuesday, H},    // Simchat Torah
                                                {10, 5, 2038, Monday, H},     // Memorial Day
                                                {11, 5, 2038, Tuesday, H},    // Independence Day
                                                {12, 5, 2038, Wednesday, B},
                                            });
}

// The fixings close on the corrected anchors themselves and not on the eve:
// the day before Rosh Hashanah 2001 is a fixing day.
TEST(IsraelCalendar, TelborOnTheCorrectedRowsOf2001And2038) {
    expect_days(israel(IsraelMarket::Telbor), {
                                                  {17, 9, 2001, Monday, B},
                                                  {18, 9, 2001, Tuesday, H},   // Rosh Hashanah
                                                  {11, 5, 2038, Tuesday, H},   // Independence Day
                                              });
}

}  // namespace
