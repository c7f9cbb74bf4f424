/*
 * Tests swap-rate indices built over a six-month Euribor index: their naming and tenor
 * normalisation, the zero-rate payer swap they build for a fixing date, and the forecast taken as
 * that swap's par rate. They also cover forecasting against an optional exogenous discount curve
 * instead of the forwarding curve, past fixings held under the swap index's own name, and date
 * validation. The last tests check that each forecast releases the swap, engine and coupons it
 * created, and that the index passes on notifications from curves, dates and fixings. The fixture
 * sets the evaluation date in its constructor, before any index is used.
 */
#include "indexes/swapindex.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <string>

#include "handle.hpp"
#include "indexes/ibor/euribor.hpp"
#include "pricingengines/swap/discountingswapengine.hpp"
#include "settings.hpp"
#include "termstructures/yields/flatforward.hpp"
#include "testing/counting_observer.hpp"
#include "testing/error_text.hpp"
#include "time/calendars/target.hpp"

namespace {

using namespace kestrone;
using kestrone::testing::CountingObserver;
using kestrone::testing::error_text;
using enum BusinessDayConvention;

// The evaluation date for every test; the fixing day lies two days after it, so it is always
// forecast.
const Date today(15, 1, 2024);      // a Monday
const Date fixing_day(17, 1, 2024);  // value date Fri 19 Jan 2024

// Builds the date text the library prints in its messages, so the expected strings follow the
// dates used.
std::string record(Date d) { return "Date { serial_number: " + std::to_string(d.serial_number()) + " }"; }

class SwapIndexTest : public ::testing::Test {
  protected:
    // Set before any index is built, since forecasting needs a reference date.
    SwapIndexTest() { settings->set_evaluation_date(today); }

    // Annual 30/360 Bond Basis fixed leg, two fixing days and the fixture's Euribor as the
    // floating index; without a separate discount curve, the forwarding curve also discounts.
    std::shared_ptr<SwapIndex> swap_index(Period tenor) {
        return std::make_shared<SwapIndex>("EuriborSwapIsdaFixA", tenor, 2, Currency::eur(), calendars::target(),
                                           Period(1, TimeUnit::Years), ModifiedFollowing,
                                           DayCounter::thirty360(Thirty360Convention::BondBasis), euribor, settings);
    }
    // The same index, but the underlying swap is discounted on the given handle.
    std::shared_ptr<SwapIndex> discounted_on(Period tenor, Handle<YieldTermStructure> discount) {
        return SwapIndex::with_exogenous_discount("EuriborSwapIsdaFixA", tenor, 2, Currency::eur(),
                                                  calendars::target(), Period(1, TimeUnit::Years), ModifiedFollowing,
                                                  DayCounter::thirty360(Thirty360Convention::BondBasis), euribor,
                                                  std::move(discount), settings);
    }

    std::shared_ptr<Settings> settings = std::make_shared<Settings>();
    std::shared_ptr<FlatForward> curve = std::make_shared<FlatForward>(today, 0.03, DayCounter::actual365_fixed());
    // The 1 % curve, used as the alternative discount curve and as the relink target.
    std::shared_ptr<FlatForward> low = std::make_shared<FlatForward>(today, 0.01, DayCounter::actual365_fixed());
    // Euribor forecasts off this handle, so relinking it reaches both swap indices.
    Handle<YieldTermStructure> forwarding{curve};
    std::shared_ptr<IborIndex> euribor = Euribor::six_months(forwarding, settings);
};

TEST_F(SwapIndexTest, NamedByTheNormalisedTenorBuiltOnTheGivenOne) {
    const auto index = swap_index(Period(12, TimeUnit::Months));
    EXPECT_EQ(index->name(), "EuriborSwapIsdaFixA1Y 30/360 (Bond Basis)");
    EXPECT_EQ(index->family_name(), "EuriborSwapIsdaFixA");
    // The name and tenor use 1Y, while swap_tenor keeps the 12 months as given.
    EXPECT_EQ(index->tenor().unit(), TimeUnit::Years);
    EXPECT_EQ(index->swap_tenor().unit(), TimeUnit::Months);
    EXPECT_EQ(index->swap_tenor().length(), 12);
    EXPECT_EQ(index->fixing_days(), 2);
    EXPECT_EQ(index->currency(), Currency::eur());
    EXPECT_FALSE(index->exogenous_discount());
    // Without an exogenous discount, the discount handle stays empty.
    EXPECT_TRUE(index->discounting_term_structure().is_empty());

    // The fixed leg: one annual coupon on 30/360 from the value date, paid
    // on Sun 19 Jan 2025 rolled to Monday, which is also the index maturity.
    const VanillaSwap swap = index->underlying_swap(fixing_day);
    // The underlying is a unit payer swap at a zero fixed rate; only its par rate is used.
    EXPECT_EQ(swap->fixed_rate(), 0.0);
    EXPECT_EQ(swap->swap_type(), SwapType::Payer);
    EXPECT_EQ(swap->nominal(), 1.0);
    EXPECT_EQ(swap->fixed_schedule().dates(), (std::vector<Date>{Date(19, 1, 2024), Date(20, 1, 2025)}));
    EXPECT_EQ(swap->fixed_day_count().name(), "30/360 (Bond Basis)");
    // Two semiannual Euribor coupons over the one-year term.
    EXPECT_EQ(swap->floating_leg().size(), 2u);
    EXPECT_EQ(index->maturity_date(Date(19, 1, 2024)), Date(20, 1, 2025));
}

TEST_F(SwapIndexTest, TheForecastIsTheParRateOfTheUnderlyingSwap) {
    const auto index = swap_index(Period(5, TimeUnit::Years));
    const double forecast = index->forecast_fixing(fixing_day);
    // The fixing day is after the evaluation date, so fixing returns the forecast unchanged.
    EXPECT_EQ(index->fixing(fixing_day), forecast);

    const VanillaSwap underlying = index->underlying_swap(fixing_day);
    // Rebuilds the swap at the forecast rate on the same schedules and day counts; discounting on
    // the forwarding curve, as the index does, should value it at zero.
    VanillaSwap at_forecast(SwapType::Payer, 1.0, underlying->fixed_schedule(), forecast,
                            underlying->fixed_day_count(), underlying->float_schedule(), euribor, 0.0,
                            underlying->floating_day_count(), std::nullopt, settings);
    at_forecast->set_pricing_engine(
        std::make_shared<DiscountingSwapEngine>(forwarding, false, std::nullopt, std::nullopt, settings));
    EXPECT_NEAR(at_forecast->npv(), 0.0, 1e-15);
    // The rate of a 5-year swap on a flat continuous 3 % curve, annual
    // 30/360 against semiannual Actual/360: near e^0.03 - 1.
    EXPECT_NEAR(forecast, 0.0305, 5e-4);
}

TEST_F(SwapIndexTest, AnExogenousDiscountCurveChangesTheForecast) {
    const Period five(5, TimeUnit::Years);
    const auto own = swap_index(five);
    const auto same = discounted_on(five, forwarding);
    const auto other = discounted_on(five, Handle<YieldTermStructure>(low));
    EXPECT_TRUE(other->exogenous_discount());
    // Passing the forwarding handle explicitly gives exactly the same rate as having no exogenous
    // curve.
    EXPECT_EQ(same->forecast_fixing(fixing_day), own->forecast_fixing(fixing_day));
    // Discounting at 1 % reweights the cash flows, so the par rate moves.
    EXPECT_NE(other->forecast_fixing(fixing_day), own->forecast_fixing(fixing_day));

    const VanillaSwap swap = other->underlying_swap(fixing_day);
    const auto engine = std::dynamic_pointer_cast<DiscountingSwapEngine>(swap->pricing_engine());
    ASSERT_NE(engine, nullptr);
    // The underlying's engine holds the low curve itself, not a copy.
    EXPECT_EQ(engine->discount_curve().current_link(), low);
    // The forecast is exactly the underlying's fair rate.
    EXPECT_EQ(swap->fair_rate(), other->forecast_fixing(fixing_day));
}

TEST_F(SwapIndexTest, PastFixingsAreTheSwapIndexsOwn) {
    const auto index = swap_index(Period(5, TimeUnit::Years));
    const Date past(11, 1, 2024);
    euribor->add_fixing(past, 0.039);
    // A stored Euribor fixing does not serve the swap index, because lookups go by the swap
    // index's own composed name.
    EXPECT_EQ(error_text([&] { index->fixing(past); }),
              "Missing EuriborSwapIsdaFixA5Y 30/360 (Bond Basis) fixing for " + record(past));
    index->add_fixing(past, 0.031);
    EXPECT_EQ(index->fixing(past), 0.031);
    // Each index keeps its own value for the same date.
    EXPECT_EQ(euribor->fixing(past), 0.039);
}

TEST_F(SwapIndexTest, FixingDatesMustBeRealBusinessDays) {
    const auto index = swap_index(Period(5, TimeUnit::Years));
    // Both the forecast and the swap builder reject a null date with the same message.
    EXPECT_EQ(error_text([&] { index->forecast_fixing(Date()); }), "null fixing date");
    EXPECT_EQ(error_text([&] { index->underlying_swap(Date()); }), "null fixing date");
    const Date saturday(20, 1, 2024);
    // A weekend date is refused as an invalid fixing date before any swap is built.
    EXPECT_EQ(error_text([&] { index->forecast_fixing(saturday); }), record(saturday) + " is not a valid fixing date");
}

// Every forecast builds and values a swap whose coupons register with the
// IBOR index and which registers with the evaluation date; once the forecast
// returns, nothing of it stays alive or registered.
TEST_F(SwapIndexTest, ForecastsLeaveNothingBehind) {
    const auto index = swap_index(Period(5, TimeUnit::Years));
    // One forecast is made before the counts are taken, so any registration done only once is
    // already in the baseline.
    index->forecast_fixing(fixing_day);
    const std::size_t on_ibor = euribor->observable().observer_count();
    const std::size_t on_dates = settings->evaluation_date_observable().observer_count();
    const std::size_t on_curve = forwarding.observable().observer_count();
    // Five more forecasts must leave every observer count unchanged.
    for (int i = 0; i < 5; ++i) index->forecast_fixing(fixing_day);
    EXPECT_EQ(euribor->observable().observer_count(), on_ibor);
    EXPECT_EQ(settings->evaluation_date_observable().observer_count(), on_dates);
    EXPECT_EQ(forwarding.observable().observer_count(), on_curve);

    std::weak_ptr<FixedVsFloatingSwap> swap;
    std::weak_ptr<PricingEngine> engine;
    std::weak_ptr<IborCoupon> coupon;
    {
        // Built and valued inside the block; once it goes out of scope, the weak pointers expiring
        // shows nothing else still holds the swap, engine or coupon.
        const VanillaSwap underlying = index->underlying_swap(fixing_day);
        underlying->npv();
        swap = underlying.swap();
        engine = underlying->pricing_engine();
        coupon = underlying.last_floating_coupon();
    }
    EXPECT_TRUE(swap.expired());
    EXPECT_TRUE(engine.expired());
    EXPECT_TRUE(coupon.expired());
}

TEST_F(SwapIndexTest, PassesOnWhatItObserves) {
    Handle<YieldTermStructure> discount(low);
    const auto own = swap_index(Period(5, TimeUnit::Years));
    const auto exogenous = discounted_on(Period(5, TimeUnit::Years), discount);
    const auto to_own = std::make_shared<CountingObserver>();
    const auto to_exogenous = std::make_shared<CountingObserver>();
    own->observable().register_observer(to_own);
    exogenous->observable().register_observer(to_exogenous);

    // Both indices forecast through Euribor on this handle, so both hear of the relink.
    forwarding.link_to(low);
    EXPECT_EQ(to_own->updates, 1);
    EXPECT_EQ(to_exogenous->updates, 1);
    // Only the exogenous index watches the discount handle.
    discount.link_to(curve);
    EXPECT_EQ(to_own->updates, 1);
    EXPECT_EQ(to_exogenous->updates, 2);
    settings->set_evaluation_date(Date(16, 1, 2024));
    // Only a lower bound is checked, so this test does not fix how many notifications a date
    // change causes.
    EXPECT_GE(to_own->updates, 2);
    const int before = to_own->updates;
    own->add_fixing(Date(12, 1, 2024), 0.03);
    // Adding one of the index's own fixings notifies exactly once.
    EXPECT_EQ(to_own->updates, before + 1);
}

}  // namespace
