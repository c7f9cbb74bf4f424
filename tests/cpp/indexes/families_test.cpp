// Market conventions of the named index families.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "indexes/ibor/euribor.hpp"
#include "indexes/ibor/eurlibor.hpp"
#include "indexes/ibor/libor.hpp"
#include "indexes/ibor/overnight.hpp"
#include "indexes/index_testing.hpp"
#include "testing/error_text.hpp"
#include "time/calendars/unitedkingdom.hpp"

namespace kestrone {
namespace {

using testing::error_text;
using testing::error_file;

TEST(IndexFamilies, Conventions) {
    using enum BusinessDayConvention;
    using enum TimeUnit;
    struct Case {
        std::function<std::shared_ptr<IborIndex>(std::shared_ptr<Settings>)> make;
        const char* name;
        const char* currency;
        const char* fixing_calendar;
        const char* value_calendar;
        const char* maturity_calendar;
        int fixing_days;
        BusinessDayConvention convention;
        bool end_of_month;
        bool custom_calendars;
        Period tenor;
    };
    const char* london = "London stock exchange";
    const Case cases[] = {
        {[](auto s) { return Euribor::six_months({}, s); }, "Euribor6M Actual/360", "EUR", "TARGET", "TARGET",
         "TARGET", 2, ModifiedFollowing, true, false, {6, Months}},
        {[](auto s) { return Euribor::three_months({}, s); }, "Euribor3M Actual/360", "EUR", "TARGET", "TARGET",
         "TARGET", 2, ModifiedFollowing, true, false, {3, Months}},
        {[](auto s) { return Euribor::make({12, Months}, {}, s); }, "Euribor1Y Actual/360", "EUR", "TARGET",
         "TARGET", "TARGET", 2, ModifiedFollowing, true, false, {1, Years}},
        {[](auto s) { return Euribor::make({1, Weeks}, {}, s); }, "Euribor1W Actual/360", "EUR", "TARGET", "TARGET",
         "TARGET", 2, Following, false, false, {1, Weeks}},
        {[](auto s) { return GbpLibor::make({12, Months}, {}, s); }, "GBPLibor1Y Actual/365 (Fixed)", "GBP", london,
         london, "JoinHolidays(London stock exchange, London stock exchange)", 0, ModifiedFollowing, true, false,
         {1, Years}},
        {[](auto s) { return JpyLibor::make({6, Months}, {}, s); }, "JPYLibor6M Actual/360", "JPY", london, london,
         "JoinHolidays(London stock exchange, Japan)", 2, ModifiedFollowing, true, false, {6, Months}},
        {[](auto s) { return UsdLibor::make({2, Weeks}, {}, s); }, "USDLibor2W Actual/360", "USD", london, london,
         "JoinHolidays(London stock exchange, US with Libor impact)", 2, Following, false, false, {2, Weeks}},
        {[](auto s) { return EurLibor::make({3, Months}, {}, s); }, "EURLibor3M Actual/360", "EUR",
         "JoinHolidays(London stock exchange, TARGET)", "TARGET", "TARGET", 2, ModifiedFollowing, true, true,
         {3, Months}},
        {[](auto s) { return Estr::make({}, s); }, "ESTRON Actual/360", "EUR", "TARGET", "TARGET", "TARGET", 0,
         Following, false, false, {1, Days}},
        {[](auto s) { return Eonia::make({}, s); }, "EoniaON Actual/360", "EUR", "TARGET", "TARGET", "TARGET", 0,
         Following, false, false, {1, Days}},
        {[](auto s) { return Sofr::make({}, s); }, "SOFRON Actual/360", "USD", "SOFR fixing calendar",
         "SOFR fixing calendar", "SOFR fixing calendar", 0, Following, false, false, {1, Days}},
    };
    for (const Case& c : cases) {
        const auto index = c.make(std::make_shared<Settings>());
        EXPECT_EQ(index->name(), c.name);
        EXPECT_EQ(index->currency().code(), c.currency) << c.name;
        EXPECT_EQ(index->fixing_calendar().name(), c.fixing_calendar) << c.name;
        EXPECT_EQ(index->value_calendar().name(), c.value_calendar) << c.name;
        EXPECT_EQ(index->maturity_calendar().name(), c.maturity_calendar) << c.name;
        EXPECT_EQ(index->fixing_days(), c.fixing_days) << c.name;
        EXPECT_EQ(index->business_day_convention(), c.convention) << c.name;
        EXPECT_EQ(index->end_of_month(), c.end_of_month) << c.name;
        EXPECT_EQ(index->custom_calendars(), c.custom_calendars) << c.name;
        EXPECT_TRUE(index->tenor().same_as(c.tenor)) << c.name;
    }
}

TEST(IndexFamilies, RefusedTenorsAndCurrencies) {
    auto settings = std::make_shared<Settings>();
    const Period hour(1, TimeUnit::Hours);
    const Period week_in_days(7, TimeUnit::Days);
    struct Case {
        std::function<void()> make;
        std::string message;
        std::string file;
    };
    const std::string daily = "for daily tenors (7D) dedicated DailyTenor constructor must be used";
    const Case cases[] = {
        {[&] { Euribor::make(hour, {}, settings); }, "invalid time units", "library/indexes/ibor/euribor.cpp"},
        {[&] { Euribor::make(week_in_days, {}, settings); }, daily, "library/indexes/ibor/euribor.cpp"},
        {[&] { UsdLibor::make(hour, {}, settings); }, "invalid time units", "library/indexes/ibor/libor.cpp"},
        {[&] { GbpLibor::make(week_in_days, {}, settings); }, daily, "library/indexes/ibor/libor.cpp"},
        {[&] { EurLibor::make(hour, {}, settings); }, "invalid time units", "library/indexes/ibor/libor.cpp"},
        {[&] { EurLibor::make(week_in_days, {}, settings); }, daily, "library/indexes/ibor/eurlibor.cpp"},
        {[&] {
             Libor::make("EURLibor", Period(3, TimeUnit::Months), 2, Currency::eur(),
                         calendars::united_kingdom(calendars::UnitedKingdomMarket::Exchange), DayCounter::actual360(),
                         {}, settings);
         },
         "for EUR Libor dedicated EurLibor constructor must be used", "library/indexes/ibor/libor.cpp"},
        // The daily-tenor check comes before the currency check.
        {[&] {
             Libor::make("EURLibor", week_in_days, 2, Currency::eur(), Calendar::null_calendar(),
                         DayCounter::actual360(), {}, settings);
         },
         daily, "library/indexes/ibor/libor.cpp"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(error_text(c.make), c.message);
        EXPECT_EQ(error_file(c.make), c.file) << c.message;
    }
}

TEST(IndexFamilies, LiborDatesRollOnTheJointCalendar) {
    auto settings = std::make_shared<Settings>();
    // Tue 2 Jul 2024 + 2 London days is Thu 4 Jul, closed in New York: Fri 5
    // Jul. Three months on is Sat 5 Oct: Mon 7 Oct.
    auto usd = UsdLibor::make(Period(3, TimeUnit::Months), {}, settings);
    EXPECT_EQ(usd->value_date(Date(2, 7, 2024)), Date(5, 7, 2024));
    EXPECT_EQ(usd->maturity_date(Date(5, 7, 2024)), Date(7, 10, 2024));
    EXPECT_EQ(usd->fixing_date(Date(5, 7, 2024)), Date(3, 7, 2024));  // back on London alone

    auto gbp = GbpLibor::make(Period(3, TimeUnit::Months), {}, settings);
    EXPECT_EQ(gbp->value_date(Date(2, 7, 2024)), Date(2, 7, 2024));

    // Mon 6 May 2024 is a UK bank holiday and a TARGET business day: value
    // dates on EUR Libor are counted on TARGET (Fri 3 May -> Tue 7 May), but
    // London must be open to fix.
    auto eur = EurLibor::make(Period(3, TimeUnit::Months), {}, settings);
    EXPECT_EQ(eur->value_date(Date(3, 5, 2024)), Date(7, 5, 2024));
    auto euribor = Euribor::three_months({}, settings);
    EXPECT_NO_THROW(euribor->add_fixing(Date(6, 5, 2024), 0.038));
    EXPECT_EQ(error_text([&] { eur->add_fixing(Date(6, 5, 2024), 0.038); }),
              "Date { serial_number: 45418 } is not a valid fixing date");
}

TEST(IndexFamilies, DatesOnMonthEndsAndHolidays) {
    auto settings = std::make_shared<Settings>();
    using enum TimeUnit;
    auto euribor_1m = Euribor::make(Period(1, Months), {}, settings);
    auto euribor_1w = Euribor::make(Period(1, Weeks), {}, settings);
    auto usd_1m = UsdLibor::make(Period(1, Months), {}, settings);
    auto jpy_3m = JpyLibor::make(Period(3, Months), {}, settings);
    auto eur_3m = EurLibor::make(Period(3, Months), {}, settings);
    auto eur_1m = EurLibor::make(Period(1, Months), {}, settings);
    struct Case {
        const char* what;
        Date got;
        Date expected;
    };
    const Case cases[] = {
        // Thu 30 May 2024 (31 May is open, so no month end) + 1M is Sun 30
        // Jun; Following would cross into July, so back to Fri 28 Jun.
        {"Euribor1M ModifiedFollowing", euribor_1m->maturity_date(Date(30, 5, 2024)), Date(28, 6, 2024)},
        // Tue 30 Apr 2024 is the last TARGET day of April: the maturity is
        // the last one of May, Fri 31 May, not Thu 30 May.
        {"Euribor1M end of month", euribor_1m->maturity_date(Date(30, 4, 2024)), Date(31, 5, 2024)},
        // Fri 22 Mar 2024 + 1W is Good Friday; Following crosses Easter
        // Monday into April: Tue 2 Apr.
        {"Euribor1W Following", euribor_1w->maturity_date(Date(22, 3, 2024)), Date(2, 4, 2024)},
        // Fri 26 Jul 2024 + 1M is Mon 26 Aug, the UK summer bank holiday,
        // open in New York: closed on the joint calendar, so Tue 27 Aug.
        {"USDLibor1M London holiday", usd_1m->maturity_date(Date(26, 7, 2024)), Date(27, 8, 2024)},
        {"USDLibor1M end of month", usd_1m->maturity_date(Date(30, 4, 2024)), Date(31, 5, 2024)},
        // Fixed Wed 1 May 2024: two London days are Thu 2 and Fri 3 May; 3
        // May (Constitution Day), the weekend and Mon 6 May (closed in both
        // centres) are not joint business days: Tue 7 May.
        {"JPYLibor value date", jpy_3m->value_date(Date(1, 5, 2024)), Date(7, 5, 2024)},
        // Back from Tue 7 May on London alone: Mon 6 May is closed, so Fri 3
        // and Thu 2 May.
        {"JPYLibor fixing date", jpy_3m->fixing_date(Date(7, 5, 2024)), Date(2, 5, 2024)},
        // Back two TARGET days from Wed 8 May 2024 is Mon 6 May, closed in
        // London: Preceding onto the joint calendar gives Fri 3 May.
        {"EURLibor fixing date", eur_3m->fixing_date(Date(8, 5, 2024)), Date(3, 5, 2024)},
        // Value dates and maturities ignore London: fixed Thu 23 May 2024,
        // value Mon 27 May (the UK spring bank holiday); one month from Fri
        // 26 Jul is Mon 26 Aug (the UK summer bank holiday).
        {"EURLibor value date", eur_3m->value_date(Date(23, 5, 2024)), Date(27, 5, 2024)},
        {"EURLibor maturity", eur_1m->maturity_date(Date(26, 7, 2024)), Date(26, 8, 2024)},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.expected) << c.what;
}

TEST(IndexFamilies, OvernightFamiliesReadPastFixingsOnlyFromTheStore) {
    auto settings = std::make_shared<Settings>();
    settings->set_evaluation_date(Date(10, 4, 2024));
    auto sofr = Sofr::make({}, settings);  // an empty handle is fine
    EXPECT_EQ(error_text([&] { sofr->fixing(Date(8, 4, 2024)); }),
              "Missing SOFRON Actual/360 fixing for Date { serial_number: 45390 }");
    sofr->add_fixing(Date(8, 4, 2024), 0.0531);
    EXPECT_EQ(sofr->fixing(Date(8, 4, 2024)), 0.0531);
    // Two indexes of one family on one Settings share their history.
    EXPECT_EQ(Sofr::make({}, settings)->fixing(Date(8, 4, 2024)), 0.0531);
    EXPECT_EQ(error_text([&] { Eonia::make({}, settings)->fixing(Date(8, 4, 2024)); }),
              "Missing EoniaON Actual/360 fixing for Date { serial_number: 45390 }");
}

}  // namespace
}  // namespace kestrone
