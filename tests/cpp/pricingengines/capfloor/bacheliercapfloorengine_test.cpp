// The Bachelier cap/floor engine against the normal formula written out in
// the test, and its stricter checks, in their order.

#include "pricingengines/capfloor/bacheliercapfloorengine.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <numbers>
#include <vector>

#include "null.hpp"
#include "pricingengines/capfloor/capfloor_testing.hpp"
#include "testing/error_text.hpp"

namespace {

using namespace kestrone;
using namespace kestrone::testing;

// Only a helper is added here; discount, leg, surface, settings, inputs, optionlet_prices and vega
// all come from CapFloorEngineTest.
class BachelierCapFloorEngineTest : public CapFloorEngineTest {
  protected:
    // Every Bachelier test builds its surface through this helper, which asks for
    // VolatilityType::Normal, the type the engine accepts at construction.
    Handle<OptionletVolatilityStructure> normal(double volatility) const {
        return surface(volatility, VolatilityType::Normal);
    }
};

TEST_F(BachelierCapFloorEngineTest, EachOptionletIsItsNormalPrice) {
    const double sigma = 0.0075;
    const CapFloorLeg coupons = leg();
    const auto engine = std::make_shared<BachelierCapFloorEngine>(discount, normal(sigma));
    // The strike -0.01 is included because the normal formula takes a negative strike as it is,
    // with no displacement.
    for (double strike : {0.02, 0.03, 0.045, -0.01}) {
        const auto cap = CapFloor::cap(coupons, {strike}, settings);
        const auto floor = CapFloor::floor(coupons, {strike}, settings);
        cap->set_pricing_engine(engine);
        floor->set_pricing_engine(engine);
        double swap = 0.0;
        double expected_vega = 0.0;
        for (std::size_t i = 0; i < 4; ++i) {
            const CouponInputs in = inputs(*coupons[i]);
            // s is the standard deviation of the forward at fixing; for example, sigma 0.0075 and
            // sqrt_t 2 give s 0.015, and a coupon fixing today gives 0.
            const double s = sigma * in.sqrt_t;
            EXPECT_NEAR(optionlet_prices(*cap)[i], bachelier_price(1.0, strike, in.forward, s, in.annuity), 1e-9);
            EXPECT_NEAR(optionlet_prices(*floor)[i], bachelier_price(-1.0, strike, in.forward, s, in.annuity), 1e-9);
            swap += in.annuity * (in.forward - strike);
            // The formula's vega is per unit of standard deviation; since s = sigma * sqrt_t,
            // multiplying by sqrt_t turns it into vega per unit of sigma. Cap and floor share this
            // sum because their difference does not depend on sigma.
            expected_vega += bachelier_vega_in_std_dev(strike, in.forward, s, in.annuity) * in.sqrt_t;
        }
        EXPECT_NEAR(cap->npv() - floor->npv(), swap, 1e-8) << strike;
        EXPECT_NEAR(vega(*cap), expected_vega, 1e-7);
        EXPECT_NEAR(vega(*floor), expected_vega, 1e-7);
    }

    // At the money: sigma sqrt(t) / sqrt(2 pi) per unit annuity.
    const CouponInputs last = inputs(*coupons[3]);
    // The cap has a single coupon, struck exactly at that coupon's own forward.
    const auto atm = CapFloor::cap({coupons[3]}, {last.forward}, settings);
    atm->set_pricing_engine(engine);
    // With forward equal to strike, the in-the-money term vanishes and the price is annuity times
    // s times the normal density at 0, which is 1/sqrt(2 pi); hence the tight tolerance.
    EXPECT_NEAR(atm->npv() / last.annuity, sigma * last.sqrt_t / std::sqrt(2.0 * std::numbers::pi), 1e-15);
}

TEST_F(BachelierCapFloorEngineTest, OnlyANormalSurfaceIsAccepted) {
    // surface(0.2) without a type is refused when the engine is built, not later at pricing.
    EXPECT_EQ(error_text([&] { BachelierCapFloorEngine(discount, surface(0.2)); }),
              "BachelierCapFloorEngine needs a normal optionlet surface");
    // An empty handle fails on dereference, before any check of the surface type.
    EXPECT_EQ(error_text([&] { BachelierCapFloorEngine(discount, Handle<OptionletVolatilityStructure>()); }),
              "empty Handle cannot be dereferenced");
    const auto flat = BachelierCapFloorEngine::with_flat_vol(discount, quote_handle_from_value(0.01),
                                                             DayCounter::actual365_fixed(), settings);
    // with_flat_vol builds its own surface from the quote, and that surface is normal with zero
    // displacement.
    EXPECT_EQ(flat->volatility()->volatility_type(), VolatilityType::Normal);
    EXPECT_EQ(flat->volatility()->displacement(), 0.0);

    Handle<OptionletVolatilityStructure> volatility = normal(0.01);
    const auto cap = CapFloor::cap(leg(), {0.03}, settings);
    cap->set_pricing_engine(std::make_shared<BachelierCapFloorEngine>(discount, volatility));
    EXPECT_GT(cap->npv(), 0.0);
    // This relinks the handle the engine already holds. The construction check has passed, so only
    // the check at pricing catches the lognormal surface, with its own shorter message.
    volatility.link_to(surface(0.2).current_link());
    EXPECT_EQ(error_text([&] { cap->npv(); }), "normal surface required");
}

TEST_F(BachelierCapFloorEngineTest, ChecksItsInputsInOrder) {
    // A shared quote lets a case change the volatility after the engine and surface exist.
    const auto quote = std::make_shared<SimpleQuote>(0.01);
    // A handle of its own: relinking it leaves the index's curve alone.
    const std::shared_ptr<YieldTermStructure> flat = discount.current_link();
    Handle<YieldTermStructure> curve(flat);
    // A fresh normal surface is built for each case, so a case that relinks to surface(0.2) does
    // not leak into the next one.
    const auto normal_on_quote = [&] {
        return ConstantOptionletVolatility::with_quote(today, calendars::target(), BusinessDayConvention::Following,
                                                       QuoteHandle(quote), DayCounter::actual365_fixed(),
                                                       VolatilityType::Normal);
    };
    Handle<OptionletVolatilityStructure> volatility(normal_on_quote());
    BachelierCapFloorEngine engine(curve, volatility);

    const auto cap = CapFloor::cap(leg(), {0.03}, settings);
    // filled is a valid block taken from a real cap. Each case starts from a copy of it and breaks
    // one thing.
    CapFloorArguments filled;
    cap->setup_arguments(filled);
    const double huge = std::numeric_limits<double>::max();
    const double inf = std::numeric_limits<double>::infinity();
    // The fixing of coupon 1 is moved out far enough that a volatility of the largest double times
    // sqrt of time leaves the double range.
    const Date in_two_years(15, 1, 2026);

    // change edits the argument block and market edits the handles or the quote. An empty market
    // leaves the market as reset by the loop; message is the expected error.
    struct Case {
        std::function<void(CapFloorArguments&)> change;
        std::function<void()> market;
        const char* message;
    } cases[] = {
        // The block is validated before the handles are read.
        {[](CapFloorArguments& a) { a.cap_floor_type.reset(); },
         [&] { curve.link_to(nullptr); }, "cap/floor type not set"},
        {[](CapFloorArguments&) {}, [&] { curve.link_to(nullptr); }, "empty Handle cannot be dereferenced"},
        {[](CapFloorArguments&) {}, [&] { volatility.link_to(surface(0.2).current_link()); },
         "normal surface required"},
        // A paid coupon after the curve's reference date.
        {[](CapFloorArguments& a) { a.forwards[2] = null_real; }, {}, "missing forward for live cap/floor coupon"},
        {[&](CapFloorArguments& a) { a.forwards[1] = inf; }, {}, "non-finite cap/floor input"},
        {[](CapFloorArguments& a) { a.nominals[1] = std::nan(""); }, {}, "non-finite cap/floor input"},
        {[](CapFloorArguments& a) { a.cap_rates[1] = null_real; }, {}, "cap rate missing"},
        {[](CapFloorArguments& a) { a.cap_floor_type = CapFloorType::Collar; }, {}, "floor rate missing"},
        {[&](CapFloorArguments& a) { a.cap_rates[1] = -inf; }, {}, "non-finite cap/floor strike"},
        {[](CapFloorArguments&) {}, [&] { quote->set_value(-0.001); },
         "normal volatility must be finite and non-negative"},
        {[](CapFloorArguments&) {}, [&] { quote->set_value(std::nan("")); },
         "normal volatility must be finite and non-negative"},
        // sqrt(2) x the largest double.
        {[&](CapFloorArguments& a) { a.fixing_dates[1] = in_two_years; }, [&] { quote->set_value(huge); },
         "non-finite normal volatility"},
        // A finite annuity times a forward far in the money overflows.
        {[&](CapFloorArguments& a) {
             // Each factor is finite, but their product with the annuity passes the largest
             // double.
             a.nominals[3] = huge / 10.0;
             a.forwards[3] = 1e6;
         },
         {}, "non-finite cap/floor optionlet result"},
        // Two finite optionlets whose sum overflows.
        {[&](CapFloorArguments& a) {
             // Coupons 2 and 3 are each 10 in the money on a quarter of the largest double. Each
             // optionlet stays finite on its own; only the total overflows.
             for (std::size_t i : {2u, 3u}) {
                 a.nominals[i] = huge / 4.0;
                 a.forwards[i] = a.cap_rates[i] + 10.0;
             }
         },
         {}, "non-finite cap/floor result"},
    };
    // The curve, surface and quote are reset first, so each case sees only its own change.
    for (const Case& c : cases) {
        curve.link_to(flat);
        volatility.link_to(normal_on_quote());
        quote->set_value(0.01);
        if (c.market) c.market();
        // arguments() gives the base block. The cast lets the whole cap/floor block be overwritten
        // with filled, after which the case edits it.
        CapFloorArguments& block = static_cast<CapFloorArguments&>(engine.arguments());
        block = filled;
        c.change(block);
        // reset() clears earlier results, so a null npv after the failure shows that the failed
        // calculation wrote nothing.
        engine.reset();
        // The first case breaks both the type and the curve, yet only the type message is
        // expected; the order of the cases follows the order of the checks.
        EXPECT_EQ(error_text([&] { engine.calculate(); }), c.message);
        // Nothing is written by a failed calculation.
        const auto& results = static_cast<const InstrumentResults&>(engine.results());
        EXPECT_TRUE(is_null(results.npv)) << c.message;
        EXPECT_TRUE(results.additional_results.empty()) << c.message;
    }
}

}  // namespace
