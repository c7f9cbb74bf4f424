// Date rules and forecasts of IBOR and overnight indexes.

#include "indexes/iborindex.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "indexes/ibor/euribor.hpp"
#include "indexes/ibor/overnight.hpp"
#include "indexes/index_testing.hpp"
#include "termstructures/yields/flatforward.hpp"
#include "testing/error_text.hpp"
#include "time/calendars/target.hpp"
#include "time/calendars/unitedkingdom.hpp"

namespace kestrone {
namespace {

using testing::error_text;
using testing::CountingObserver;

std::shared_ptr<FlatForward> flat(double rate) {
    return std::make_shared<FlatForward>(Date(1, 3, 2024), rate, DayCounter::actual365_fixed());
}

TEST(IborIndex, EuriborDatesAroundEaster) {
    auto settings = std::make_shared<Settings>();
    auto euribor = Euribor::six_months({}, settings);
    // Wed 27 Mar + 2 TARGET days: Good Friday 29 Mar and Easter Monday 1 Apr
    // are closed, so Thu 28 Mar and Tue 2 Apr.
    EXPECT_EQ(euribor->value_date(Date(27, 3, 2024)), Date(2, 4, 2024));
    EXPECT_EQ(euribor->maturity_date(Date(2, 4, 2024)), Date(2, 10, 2024));
    EXPECT_EQ(euribor->fixing_date(Date(2, 4, 2024)), Date(27, 3, 2024));
    // End of month with ModifiedFollowing: from the last business day of
    // February to that of March (31 Mar a Sunday, 29 Mar Good Friday).
    auto one_month = Euribor::make(Period(1, TimeUnit::Months), {}, settings);
    EXPECT_EQ(one_month->maturity_date(Date(29, 2, 2024)), Date(28, 3, 2024));
    // Zero fixing days: the value date is the fixing date.
    IborIndex same_day("X", Period(3, TimeUnit::Months), 0, Currency::eur(), calendars::target(),
                       BusinessDayConvention::ModifiedFollowing, false, DayCounter::actual360(), {}, settings);
    EXPECT_EQ(same_day.value_date(Date(27, 3, 2024)), Date(27, 3, 2024));
}

TEST(IborIndex, CustomCalendarsCountValueDatesOnTheValueCalendar) {
    auto settings = std::make_shared<Settings>();
    // Fixed on TARGET, value dates counted in London: Mon 6 May 2024 is a UK
    // bank holiday but a TARGET business day.
    auto custom = IborIndex::with_calendars(
        "X", Period(3, TimeUnit::Months), 2, Currency::eur(), calendars::target(),
        calendars::united_kingdom(calendars::UnitedKingdomMarket::Exchange), calendars::target(),
        BusinessDayConvention::ModifiedFollowing, true, DayCounter::actual360(), {}, settings);
    auto plain = Euribor::three_months({}, settings);
    EXPECT_TRUE(custom->custom_calendars());
    EXPECT_EQ(plain->value_date(Date(3, 5, 2024)), Date(7, 5, 2024));
    EXPECT_EQ(custom->value_date(Date(3, 5, 2024)), Date(8, 5, 2024));

    // Back on the value calendar, then Preceding onto the fixing calendar:
    // two null-calendar days before Tue 2 Apr 2024 is Sun 31 Mar, which rolls
    // back over Good Friday to Thu 28 Mar; two TARGET days back from Tue 2
    // Apr are Thu 28 and Wed 27 Mar.
    auto every_day = IborIndex::with_calendars(
        "Y", Period(3, TimeUnit::Months), 2, Currency::eur(), calendars::target(), Calendar::null_calendar(),
        calendars::target(), BusinessDayConvention::ModifiedFollowing, true, DayCounter::actual360(), {}, settings);
    EXPECT_EQ(every_day->fixing_date(Date(2, 4, 2024)), Date(28, 3, 2024));
    EXPECT_EQ(plain->fixing_date(Date(2, 4, 2024)), Date(27, 3, 2024));
}

TEST(IborIndex, OvernightIndexDatesAgreeWithTheInterfaceDefaults) {
    auto settings = std::make_shared<Settings>();
    auto estr = Estr::make({}, settings);
    const InterestRateIndex& as_interface = *estr;
    for (Date d = Date(25, 3, 2024); d <= Date(5, 4, 2024); ++d) {
        if (!estr->fixing_calendar().is_business_day(d)) continue;
        EXPECT_EQ(estr->value_date(d), as_interface.InterestRateIndex::value_date(d)) << d;
        EXPECT_EQ(estr->fixing_date(d), as_interface.InterestRateIndex::fixing_date(d)) << d;
        EXPECT_EQ(estr->value_date(d), d);
    }
    // Thu 28 Mar to Tue 2 Apr over Easter.
    EXPECT_EQ(estr->maturity_date(Date(28, 3, 2024)), Date(2, 4, 2024));
    EXPECT_EQ(error_text([&] { as_interface.InterestRateIndex::value_date(Date(29, 3, 2024)); }),
              "Date { serial_number: 45380 } is not a valid fixing date");
}

TEST(IborIndex, ForecastFailures) {
    auto settings = std::make_shared<Settings>();
    Handle<YieldTermStructure> empty;
    auto euribor = Euribor::six_months(empty, settings);
    // An empty handle fails only when the curve is needed, and an invalid
    // date is reported before the curve is touched.
    EXPECT_EQ(euribor->name(), "Euribor6M Actual/360");
    EXPECT_EQ(error_text([&] { euribor->forecast_fixing(Date(29, 3, 2024)); }),
              "Date { serial_number: 45380 } is not a valid fixing date");
    EXPECT_EQ(error_text([&] { euribor->forecast_fixing(Date(27, 3, 2024)); }),
              "null term structure set to this instance of Euribor6M Actual/360");
    settings->set_evaluation_date(Date(26, 3, 2024));
    EXPECT_EQ(error_text([&] { euribor->fixing(Date(27, 3, 2024)); }),
              "null term structure set to this instance of Euribor6M Actual/360");

    // A weakly held curve that has gone leaves the handle empty.
    {
        auto curve = flat(0.03);
        empty.link_to_weak(curve);
        EXPECT_NO_THROW(euribor->forecast_fixing(Date(27, 3, 2024)));
    }
    EXPECT_EQ(error_text([&] { euribor->forecast_fixing(Date(27, 3, 2024)); }),
              "null term structure set to this instance of Euribor6M Actual/360");

    // A zero-length deposit has no forward.
    IborIndex zero("Z", Period(0, TimeUnit::Days), 2, Currency::eur(), calendars::target(),
                   BusinessDayConvention::Following, false, DayCounter::actual360(),
                   Handle<YieldTermStructure>(flat(0.03)), settings);
    EXPECT_EQ(error_text([&] { zero.forecast_fixing(Date(27, 3, 2024)); }),
              "cannot calculate forward rate between Date { serial_number: 45384 } and Date { serial_number: 45384 }: "
              "non positive time (0) using Actual/360 daycounter");

    // Curve errors pass through: the value date 2 Apr lies 60 days before the
    // curve's reference date.
    auto june = std::make_shared<FlatForward>(Date(1, 6, 2024), 0.03, DayCounter::actual365_fixed());
    auto late = Euribor::six_months(Handle<YieldTermStructure>(june), settings);
    EXPECT_EQ(error_text([&] { late->forecast_fixing(Date(27, 3, 2024)); }),
              "negative time (" + to_text(-60.0 / 365.0) + ") given");
}

TEST(IborIndex, ForwardFromCurveOverTheIndexYearFraction) {
    auto settings = std::make_shared<Settings>();
    auto euribor = Euribor::six_months(Handle<YieldTermStructure>(flat(0.02)), settings);
    // D(d1)/D(d2) = e^(0.02 * 183/365) whatever t is passed.
    const Date d1(2, 4, 2024);
    const Date d2(2, 10, 2024);
    EXPECT_NEAR(euribor->forward_from_curve(d1, d2, 0.5), (std::exp(0.02 * 183.0 / 365.0) - 1.0) / 0.5, 1e-15);
}

TEST(IborIndex, RelinkingTheForwardingHandleReachesTheIndexObservers) {
    auto settings = std::make_shared<Settings>();
    Handle<YieldTermStructure> forwarding;
    auto euribor = Euribor::six_months(forwarding, settings);
    auto observer = std::make_shared<CountingObserver>();
    euribor->observable().register_observer(observer);

    forwarding.link_to(flat(0.03));  // registered while the handle was empty
    EXPECT_EQ(observer->updates, 1);
    const double before = euribor->forecast_fixing(Date(27, 3, 2024));
    forwarding.link_to(flat(0.04));
    EXPECT_EQ(observer->updates, 2);
    EXPECT_GT(euribor->forecast_fixing(Date(27, 3, 2024)), before);  // read afresh, never cached

    // An index is itself a handle target.
    Handle<InterestRateIndex> index_handle(euribor);
    auto handle_observer = std::make_shared<CountingObserver>();
    index_handle.register_observer(handle_observer);
    forwarding.link_to(flat(0.05));
    EXPECT_EQ(handle_observer->updates, 1);
}

TEST(IborIndex, NothingKeepsADroppedIndexCurveOrSettingsAlive) {
    std::weak_ptr<Settings> settings_left;
    std::weak_ptr<YieldTermStructure> curve_left;
    std::weak_ptr<IborIndex> index_left;
    {
        auto settings = std::make_shared<Settings>();
        settings->set_evaluation_date(Date(27, 3, 2024));
        // A moving curve holds the settings; the index holds the settings and
        // the handle, and the handle holds the curve.
        auto curve = FlatForward::with_settlement_days(2, calendars::target(), 0.03, DayCounter::actual365_fixed(),
                                                       Compounding::Continuous, Frequency::Annual, settings);
        Handle<YieldTermStructure> forwarding(curve);
        auto euribor = Euribor::six_months(forwarding, settings);
        Handle<InterestRateIndex> index_handle(euribor);
        auto observer = std::make_shared<CountingObserver>();
        index_handle.register_observer(observer);
        euribor->add_fixing(Date(26, 3, 2024), 0.03);
        EXPECT_GT(euribor->fixing(Date(3, 4, 2024)), 0.0);
        settings_left = settings;
        curve_left = curve;
        index_left = euribor;
    }
    EXPECT_TRUE(index_left.expired());
    EXPECT_TRUE(curve_left.expired());
    EXPECT_TRUE(settings_left.expired());
}

}  // namespace
}  // namespace kestrone
