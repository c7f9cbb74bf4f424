/*
 * Tests the TARGET, German and Italian calendars in two ways. Some tests check single dates
 * against is_business_day through tables, where the helpers in day_cases.hpp also check each row's
 * weekday to catch mistyped dates. Others compare a whole year's weekday holidays with a published
 * list, so a missing or extra holiday fails. Each calendar comes from a factory that takes a
 * market enum, and the tests compare markets of one country date by date.
 */
#include <gtest/gtest.h>

#include "day_cases.hpp"
#include "time/calendars/germany.hpp"
#include "time/calendars/italy.hpp"
#include "time/calendars/target.hpp"

namespace {

using namespace kestrone;
using namespace kestrone::calendars;
using enum Weekday;
using kestrone::testing::B;
using kestrone::testing::expect_days;
using kestrone::testing::expect_year_holidays;
using kestrone::testing::H;

TEST(TargetCalendar, HolidaysBeforeAndFrom2000) {
    const Calendar c = target();
    EXPECT_EQ(c.name(), "TARGET");
    expect_days(c, {
                       {2, 4, 1999, Friday, B},  // Good Friday before 2000
                       {5, 4, 1999, Monday, B},
                       {21, 4, 2000, Friday, H},
                       {24, 4, 2000, Monday, H},
                       {31, 12, 1998, Thursday, H},
                       {31, 12, 1999, Friday, H},
                       {31, 12, 2001, Monday, H},
                       {31, 12, 2002, Tuesday, B},
                       {1, 5, 1995, Monday, B},
                       {1, 5, 2001, Tuesday, H},
                       {26, 12, 1997, Friday, B},
                       {26, 12, 2000, Tuesday, H},
                       {25, 12, 1997, Thursday, H},
                       {3, 5, 2021, Monday, B},  // 1 May 2021 a Saturday: not moved
                       {1, 5, 2000, Monday, H},
                   });
    // In 2024, Good Friday is 29 March and Easter Monday is 1 April. There is no 31 December,
    // which agrees with the table rows from 2002 on.
    expect_year_holidays(c, 2024, "Jan 1; Mar 29; Apr 1; May 1; Dec 25, 26");
    // The 1997 list has only two days. So Good Friday (28 March), Easter Monday, 1 May and 26
    // December, all weekdays that year, are business days before 2000.
    expect_year_holidays(c, 1997, "Jan 1; Dec 25");
}

TEST(GermanyCalendar, MarketsAndTheirHolidays) {
    const Calendar settlement = germany(GermanyMarket::Settlement);
    const Calendar frankfurt = germany(GermanyMarket::FrankfurtStockExchange);
    const Calendar xetra = germany(GermanyMarket::Xetra);
    const Calendar eurex = germany(GermanyMarket::Eurex);
    const Calendar euwax = germany(GermanyMarket::Euwax);
    EXPECT_EQ(settlement.name(), "German settlement");
    EXPECT_EQ(frankfurt.name(), "Frankfurt stock exchange");
    EXPECT_EQ(xetra.name(), "Xetra");
    EXPECT_EQ(eurex.name(), "Eurex");
    EXPECT_EQ(euwax.name(), "Euwax");
    // An out-of-range market value throws here. The italy and romania factories instead fall back
    // to their exchange.
    EXPECT_THROW((void)germany(static_cast<GermanyMarket>(5)), KestroneError);

    struct Row {
        int day, month, year;
        Weekday weekday;
        // One column serves both Frankfurt and Xetra, and the loop below checks it against each of
        // them.
        bool settlement, exchange, eurex, euwax;  // Frankfurt and Xetra share the exchange column
    } rows[] = {
        {3, 10, 2024, Thursday, H, B, B, B},   // National Day
        {30, 5, 2024, Thursday, H, B, B, B},   // Corpus Christi: Easter Monday 1 April + 59
        {9, 5, 2024, Thursday, H, B, B, B},    // Ascension Thursday
        {20, 5, 2024, Monday, H, B, B, H},     // Whit Monday
        {31, 12, 2024, Tuesday, B, H, H, B},   // New Year's Eve
        {31, 12, 1999, Friday, B, H, H, B},
        {29, 3, 2024, Friday, H, H, H, H},     // Good Friday
        {24, 12, 2024, Tuesday, H, H, H, H},
        {3, 5, 2021, Monday, B, B, B, B},
        // Frankfurt and Xetra closed on Whit Monday 2016-2021, on Unity Day
        // 2016-2019 and on the Reformation quincentenary.
        {25, 5, 2015, Monday, H, B, B, H},     // Whit Mondays
        {16, 5, 2016, Monday, H, H, B, H},
        {24, 5, 2021, Monday, H, H, B, H},
        {6, 6, 2022, Monday, H, B, B, H},
        {3, 10, 2014, Friday, H, B, B, B},     // Unity Day (3 October 2015 a Saturday)
        {3, 10, 2016, Monday, H, H, B, B},
        {3, 10, 2019, Thursday, H, H, B, B},
        {3, 10, 2022, Monday, H, B, B, B},
        {31, 10, 2016, Monday, B, B, B, B},
        {31, 10, 2017, Tuesday, B, H, B, B},
        {31, 10, 2018, Wednesday, B, B, B, B},
    };
    // Each of the five calendars is checked on every row, so a change to one market's rules shows
    // up as a failing cell rather than a failing list.
    for (const Row& r : rows) {
        const Date d(r.day, r.month, r.year);
        EXPECT_EQ(d.weekday(), r.weekday) << d;
        EXPECT_EQ(settlement.is_business_day(d), r.settlement) << d;
        EXPECT_EQ(frankfurt.is_business_day(d), r.exchange) << d;
        EXPECT_EQ(xetra.is_business_day(d), r.exchange) << d;
        EXPECT_EQ(eurex.is_business_day(d), r.eurex) << d;
        EXPECT_EQ(euwax.is_business_day(d), r.euwax) << d;
    }
    // Settlement 2024 adds Ascension (9 May), Whit Monday (20 May), Corpus Christi (30 May) and 3
    // October to the exchange days. It omits 31 December, which the exchange closes on.
    expect_year_holidays(settlement, 2024, "Jan 1; Mar 29; Apr 1; May 1, 9, 20, 30; Oct 3; Dec 24, 25, 26");
    expect_year_holidays(frankfurt, 2024, "Jan 1; Mar 29; Apr 1; May 1; Dec 24, 25, 26, 31");
    expect_year_holidays(xetra, 2024, "Jan 1; Mar 29; Apr 1; May 1; Dec 24, 25, 26, 31");
    // Xetra 2017 adds Whit Monday 5 June, Unity Day and the 31 October quincentenary. 1 January,
    // 24 and 31 December fall on Sundays, so they are absent.
    expect_year_holidays(xetra, 2017, "Apr 14, 17; May 1; Jun 5; Oct 3, 31; Dec 25, 26");
    // Eurex stays open on the three Xetra-only days of 2017.
    expect_year_holidays(eurex, 2017, "Apr 14, 17; May 1; Dec 25, 26");
    expect_year_holidays(eurex, 2024, "Jan 1; Mar 29; Apr 1; May 1; Dec 24, 25, 26, 31");
    // Euwax differs from the exchange by closing on Whit Monday and opening on 31 December.
    expect_year_holidays(euwax, 2024, "Jan 1; Mar 29; Apr 1; May 1, 20; Dec 24, 25, 26");
}

TEST(ItalyCalendar, SettlementAndMilan) {
    const Calendar settlement = italy(ItalyMarket::Settlement);
    const Calendar milan = italy(ItalyMarket::Exchange);
    EXPECT_EQ(settlement.name(), "Italian settlement");
    EXPECT_EQ(milan.name(), "Milan stock exchange");
    // Value 9 is no ItalyMarket; the factory still returns the Milan calendar rather than
    // throwing.
    EXPECT_EQ(italy(static_cast<ItalyMarket>(9)).name(), "Milan stock exchange");
    expect_days(settlement, {
                                {2, 6, 1995, Friday, B},  // Republic Day from 2001
                                {2, 6, 2000, Friday, B},
                                {2, 6, 1999, Wednesday, B},
                                {31, 12, 1999, Friday, H},
                                {31, 12, 2001, Monday, B},
                                {29, 3, 2024, Friday, B},  // Good Friday
                                {6, 1, 2025, Monday, H},
                                {25, 4, 2025, Friday, H},
                                {3, 5, 2021, Monday, B},
                                {4, 10, 2024, Friday, B},  // St Francis of Assisi from 2026
                                {4, 10, 2027, Monday, H},  // (4 October 2026 a Sunday)
                            });
    expect_days(milan, {
                           {15, 8, 2024, Thursday, H},
                           {31, 12, 2024, Tuesday, H},
                           {29, 3, 2024, Friday, H},
                           {6, 1, 2025, Monday, B},
                           {25, 4, 2025, Friday, B},
                           {4, 10, 2027, Monday, B},
                       });
    // In 2024, 6 January (a Saturday), 2 June and 8 December (Sundays) are weekend days, so they
    // are not listed.
    expect_year_holidays(settlement, 2024, "Jan 1; Apr 1, 25; May 1; Aug 15; Nov 1; Dec 25, 26");
    // Jun 2 is absent because Republic Day starts in 2001. 1 January 2000 is a Saturday.
    expect_year_holidays(settlement, 2000, "Jan 6; Apr 24, 25; May 1; Aug 15; Nov 1; Dec 8, 25, 26");
    // 2023 has 1 January on a Sunday, and Easter Monday falls on 10 April.
    expect_year_holidays(settlement, 2023, "Jan 6; Apr 10, 25; May 1; Jun 2; Aug 15; Nov 1; Dec 8, 25, 26");
    // Law 336 of 2000 restored Republic Day on 2 June from 2001 (2 June 2001
    // and 2002 fell on the weekend); settlement closes on it, Milan does not.
    kestrone::testing::expect_pair(settlement, milan,
                                   {
                                       {2, 6, 1995, Friday, B, B},
                                       {2, 6, 2000, Friday, B, B},
                                       {2, 6, 2003, Monday, H, B},
                                       {2, 6, 2020, Tuesday, H, B},
                                   });
    // Compared with settlement, Milan adds Good Friday, 24 and 31 December, and drops 25 April and
    // 1 November.
    expect_year_holidays(milan, 2024, "Jan 1; Mar 29; Apr 1; May 1; Aug 15; Dec 24, 25, 26, 31");
}

}  // namespace
