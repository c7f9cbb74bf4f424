// The private index copy of the rate helpers: the same index on another
// forwarding handle, sharing the source's settings and so its fixings.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "indexes/ibor/euribor.hpp"
#include "indexes/ibor/eurlibor.hpp"
#include "indexes/ibor/overnight.hpp"
#include "termstructures/ratehelpers/ratehelpers_testing.hpp"
#include "termstructures/yields/flatforward.hpp"
#include "testing/counting_observer.hpp"

namespace kestrone {
namespace {

using testing::CountingObserver;
using testing::jan15;

std::shared_ptr<FlatForward> flat(double rate) {
    return std::make_shared<FlatForward>(jan15, rate, DayCounter::actual365_fixed());
}

TEST(IborIndexClone, DiffersFromItsSourceInTheForwardingCurveOnly) {
    auto settings = testing::settings_on(jan15);
    const auto source_curve = flat(0.03);
    Handle<YieldTermStructure> source_handle(source_curve);
    // EUR Libor counts value dates on TARGET apart from its London fixing
    // calendar; Estr is an overnight index.
    const std::shared_ptr<IborIndex> sources[] = {
        Euribor::six_months(source_handle, settings),
        Euribor::make(Period(1, TimeUnit::Weeks), source_handle, settings),
        EurLibor::make(Period(3, TimeUnit::Months), source_handle, settings),
        IborIndex::with_calendars("Custom", Period(2, TimeUnit::Months), 1, Currency::gbp(), calendars::target(),
                                  Calendar::null_calendar(), calendars::target(), BusinessDayConvention::Preceding,
                                  true, DayCounter::actual365_fixed(), source_handle, settings),
        Estr::make(source_handle, settings),
    };
    for (const auto& source : sources) {
        SCOPED_TRACE(source->name());
        const auto copy_curve = flat(0.05);
        Handle<YieldTermStructure> copy_handle(copy_curve);
        const auto copy = source->clone_with_forwarding(copy_handle);

        EXPECT_EQ(copy->name(), source->name());
        EXPECT_EQ(copy->family_name(), source->family_name());
        EXPECT_TRUE(Period::eq(copy->tenor(), source->tenor()));
        EXPECT_EQ(copy->fixing_days(), source->fixing_days());
        EXPECT_EQ(copy->currency().code(), source->currency().code());
        EXPECT_EQ(copy->fixing_calendar().name(), source->fixing_calendar().name());
        EXPECT_EQ(copy->value_calendar().name(), source->value_calendar().name());
        EXPECT_EQ(copy->maturity_calendar().name(), source->maturity_calendar().name());
        EXPECT_EQ(copy->custom_calendars(), source->custom_calendars());
        EXPECT_EQ(copy->business_day_convention(), source->business_day_convention());
        EXPECT_EQ(copy->end_of_month(), source->end_of_month());
        EXPECT_EQ(copy->day_counter().name(), source->day_counter().name());
        EXPECT_EQ(copy->settings(), source->settings());
        EXPECT_TRUE(copy->forwarding().shares_link_with(copy_handle));

        // The same date rules, around Easter and a month end.
        for (Date d(25, 3, 2024); d <= Date(5, 4, 2024); ++d) {
            EXPECT_EQ(copy->fixing_date(d), source->fixing_date(d)) << d;
            EXPECT_EQ(copy->maturity_date(d), source->maturity_date(d)) << d;
            if (source->fixing_calendar().is_business_day(d)) {
                EXPECT_EQ(copy->value_date(d), source->value_date(d)) << d;
            }
        }

        // Each forecasts on its own curve: the forward over one index period
        // at 3% and at 5% continuously compounded (one day for Estr, whose
        // discount ratio loses a few digits to cancellation).
        const Date fixing(17, 4, 2024);
        const Date start = source->value_date(fixing);
        const Date end = source->maturity_date(start);
        const double tau = source->day_counter().year_fraction(start, end);
        const double days = end - start;
        EXPECT_NEAR(source->fixing(fixing), std::expm1(0.03 * days / 365.0) / tau, 1e-12);
        EXPECT_NEAR(copy->fixing(fixing), std::expm1(0.05 * days / 365.0) / tau, 1e-12);
    }
}

TEST(IborIndexClone, SharesTheFixingsButNotTheObserversOfItsSource) {
    auto settings = testing::settings_on(jan15);
    Handle<YieldTermStructure> source_handle(flat(0.03));
    const auto source = Euribor::six_months(source_handle, settings);
    Handle<YieldTermStructure> copy_handle;
    const auto copy = source->clone_with_forwarding(copy_handle);
    auto source_observer = std::make_shared<CountingObserver>();
    auto copy_observer = std::make_shared<CountingObserver>();
    source->observable().register_observer(source_observer);
    copy->observable().register_observer(copy_observer);

    // A fixing stored through either is read by both and notifies both.
    copy->add_fixing(Date(10, 1, 2024), 0.039);
    EXPECT_EQ(source->fixing(Date(10, 1, 2024)), 0.039);
    source->add_fixing(Date(11, 1, 2024), 0.0395);
    EXPECT_EQ(copy->fixing(Date(11, 1, 2024)), 0.0395);
    EXPECT_EQ(source_observer->updates, 2);
    EXPECT_EQ(copy_observer->updates, 2);

    // Relinking one index's curve reaches that index's observers only.
    copy_handle.link_to(flat(0.05));
    EXPECT_EQ(copy_observer->updates, 3);
    source_handle.link_to(flat(0.04));
    EXPECT_EQ(source_observer->updates, 3);
    EXPECT_EQ(copy_observer->updates, 3);
    EXPECT_TRUE(copy->forwarding().shares_link_with(copy_handle));
}

}  // namespace
}  // namespace kestrone
