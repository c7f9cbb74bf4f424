// The Black cap/floor engine against the displaced Black formula written out
// in the test, put-call parity, the coupons that take no part, and the
// surface checks at construction and at every valuation.

#include "pricingengines/capfloor/blackcapfloorengine.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "pricingengines/capfloor/capfloor_testing.hpp"
#include "testing/error_text.hpp"

namespace {

using namespace kestrone;
using namespace kestrone::testing;

// Empty on purpose: every helper comes from CapFloorEngineTest.
class BlackCapFloorEngineTest : public CapFloorEngineTest {};

TEST_F(BlackCapFloorEngineTest, EachCapletIsItsBlackPrice) {
    // The first coupon fixes today: its caplet is worth its intrinsic value
    // and has no vega.
    struct Case {
        // This flat level is used both to build the surface and to compute the expected price.
        double volatility;
        // The same displacement goes to the surface and to black_price. With displacement 0.02,
        // the strike -0.005 becomes 0.015 in the formula, so the last case is valid.
        double displacement;
        double strike;
    } cases[] = {{0.2, 0.0, 0.03}, {0.35, 0.0, 0.025}, {0.1, 0.01, 0.04}, {0.2, 0.02, -0.005}};
    for (const Case& c : cases) {
        const auto cap = CapFloor::cap(leg(), {c.strike}, settings);
        cap->set_pricing_engine(
            std::make_shared<BlackCapFloorEngine>(discount, surface(c.volatility, VolatilityType::ShiftedLognormal,
                                                                    c.displacement)));
        // The size is asserted before the loop indexes the four prices.
        const std::vector<double>& prices = optionlet_prices(*cap);
        ASSERT_EQ(prices.size(), 4u);
        double total = 0.0;
        double total_vega = 0.0;
        for (std::size_t i = 0; i < 4; ++i) {
            // The inputs are read from the cap's own leg, because this cap was built from its own
            // leg() call.
            const CouponInputs in = inputs(*cap->leg()[i]);
            const double s = c.volatility * in.sqrt_t;
            // The sign 1.0 selects the call, which is what a caplet is.
            const double expected = black_price(1.0, c.strike, in.forward, s, in.annuity, c.displacement);
            EXPECT_NEAR(prices[i], expected, 1e-9) << i;
            total += prices[i];
            // Vega per unit of standard deviation times sqrt_t gives vega per unit of volatility,
            // as in the Bachelier test.
            total_vega += black_vega_in_std_dev(c.strike, in.forward, s, in.annuity, c.displacement) * in.sqrt_t;
        }
        // Summed in coupon order.
        EXPECT_EQ(cap->npv(), total);
        EXPECT_NEAR(vega(*cap), total_vega, 1e-7);
        // Intrinsic: the first coupon fixed today.
        const CouponInputs first = inputs(*cap->leg()[0]);
        // sqrt_t is exactly 0 for a coupon fixing today, so its standard deviation and vega are 0.
        EXPECT_EQ(first.sqrt_t, 0.0);
        EXPECT_NEAR(prices[0], first.annuity * std::max(first.forward - c.strike, 0.0), 1e-9);
    }
}

TEST_F(BlackCapFloorEngineTest, CapLessFloorIsTheSwapAtAnyVolatility) {
    // With gearing 2 and spread 0.001, the strike 0.061 maps to a fixing strike of (0.061 - 0.001)
    // / 2 = 0.03.
    const CapFloorLeg coupons = leg(1e6, 2.0, 0.001);
    for (double volatility : {0.05, 0.3, 0.9}) {
        const auto engine = std::make_shared<BlackCapFloorEngine>(discount, surface(volatility));
        const auto cap = CapFloor::cap(coupons, {0.061}, settings);
        const auto floor = CapFloor::floor(coupons, {0.061}, settings);
        // The collar uses the same strike on both sides, so it should equal the cap minus the
        // floor exactly.
        const auto collar = CapFloor::collar(coupons, {0.061}, {0.061}, settings);
        for (const auto& instrument : {cap, floor, collar}) instrument->set_pricing_engine(engine);

        // With gearing 2 and spread 0.001 the fixing strike is 0.03.
        double swap = 0.0;
        for (const auto& coupon : coupons) {
            const CouponInputs in = inputs(*coupon);
            swap += in.annuity * (in.forward - 0.03);
        }
        // This is checked at three volatilities because the volatility must cancel between cap and
        // floor.
        EXPECT_NEAR(cap->npv() - floor->npv(), swap, 1e-8) << volatility;
        EXPECT_NEAR(collar->npv(), cap->npv() - floor->npv(), 1e-8);
        EXPECT_NEAR(vega(*collar), vega(*cap) - vega(*floor), 1e-8);
        // Parity is also checked per optionlet, not only in the total.
        for (std::size_t i = 0; i < 4; ++i)
            EXPECT_NEAR(optionlet_prices(*collar)[i], optionlet_prices(*cap)[i] - optionlet_prices(*floor)[i], 1e-8);
        // Same caplets on both sides: the collar's vega vanishes.
        EXPECT_NEAR(vega(*collar), 0.0, 1e-8);
    }
}

TEST_F(BlackCapFloorEngineTest, VegaIsTheSlopeOfThePriceInTheVolatility) {
    const auto quote = std::make_shared<SimpleQuote>(0.25);
    const auto engine =
        BlackCapFloorEngine::with_flat_vol(discount, QuoteHandle(quote), DayCounter::actual365_fixed(), 0.0, settings);
    const auto floor = CapFloor::floor(leg(), {0.028}, settings);
    floor->set_pricing_engine(engine);
    const double v = vega(*floor);
    // A central difference has error of order h squared, well inside the relative tolerance 1e-6 *
    // v.
    const double h = 1e-5;
    // Changing the quote invalidates the floor, so the next npv() prices again with the shifted
    // surface.
    quote->set_value(0.25 + h);
    const double up = floor->npv();
    quote->set_value(0.25 - h);
    const double down = floor->npv();
    EXPECT_GT(v, 0.0);
    EXPECT_NEAR((up - down) / (2.0 * h), v, 1e-6 * v);
}

TEST_F(BlackCapFloorEngineTest, CouponsOutsideTheValuationAreWorthNothing) {
    // A curve starting on the first payment date: that coupon pays on its
    // reference date.
    const Date first_payment = leg_dates[1];
    // The curve's reference date is the first payment date.
    const Handle<YieldTermStructure> late{
        std::make_shared<FlatForward>(first_payment, 0.03, DayCounter::actual365_fixed())};
    auto cap = CapFloor::cap(leg(), {0.01}, settings);
    cap->set_pricing_engine(std::make_shared<BlackCapFloorEngine>(late, surface(0.2)));
    // Coupon 0 pays on the curve's reference date and is priced at exactly 0.
    EXPECT_EQ(optionlet_prices(*cap)[0], 0.0);
    EXPECT_GT(optionlet_prices(*cap)[1], 0.0);
    // DOUBLE_EQ allows the last-bit differences a differently ordered sum can produce.
    EXPECT_DOUBLE_EQ(cap->npv(), optionlet_prices(*cap)[1] + optionlet_prices(*cap)[2] + optionlet_prices(*cap)[3]);

    // Paid before today but after the curve's reference date: no forward,
    // worth 0 (the Bachelier engine refuses such a coupon).
    settings->set_evaluation_date(Date(22, 7, 2024));
    // This stores the fixing of coupon 2, which fixed after the surface's reference date but is
    // now in the past.
    euribor->add_fixing(Date(15, 7, 2024), 0.035);
    cap = CapFloor::cap(leg(), {0.01}, settings);
    cap->set_pricing_engine(std::make_shared<BlackCapFloorEngine>(discount, surface(0.2)));
    const std::vector<double>& prices = optionlet_prices(*cap);
    // Coupons 0 and 1 have already paid relative to the new evaluation date.
    EXPECT_EQ(prices[0], 0.0);
    EXPECT_EQ(prices[1], 0.0);
    // Fixed on 15 Jul, after the surface's reference date: still an option,
    // on the stored 3.5 %.
    EXPECT_GT(prices[2], 0.0);
    EXPECT_DOUBLE_EQ(cap->npv(), prices[2] + prices[3]);
}

TEST_F(BlackCapFloorEngineTest, TheDisplacementIsTheSurfaces) {
    // With no displacement given, the engine takes the surface's.
    EXPECT_EQ(BlackCapFloorEngine(discount, surface(0.2)).displacement(), 0.0);
    EXPECT_EQ(BlackCapFloorEngine(discount, surface(0.2, VolatilityType::ShiftedLognormal, 0.01)).displacement(), 0.01);
    // A displacement that matches the surface's is accepted.
    EXPECT_EQ(BlackCapFloorEngine(discount, surface(0.2, VolatilityType::ShiftedLognormal, 0.01), 0.01).displacement(),
              0.01);
    const auto flat = BlackCapFloorEngine::with_flat_vol(discount, quote_handle_from_value(0.2),
                                                         DayCounter::actual365_fixed(), 0.02, settings);
    EXPECT_EQ(flat->displacement(), 0.02);
    EXPECT_EQ(flat->volatility()->volatility_type(), VolatilityType::ShiftedLognormal);

    struct Case {
        Handle<OptionletVolatilityStructure> surface;
        // std::nullopt means no displacement is given, so the surface's is used.
        std::optional<double> displacement;
        const char* message;
    } refused[] = {
        {surface(0.2), 0.01, "displacement (0.01) differs from the surface's (0)"},
        {surface(0.2, VolatilityType::ShiftedLognormal, 0.01), 0.0,
         "displacement (0) differs from the surface's (0.01)"},
        {surface(0.01, VolatilityType::Normal), std::nullopt,
         "BlackCapFloorEngine needs a shifted-lognormal optionlet surface"},
        {Handle<OptionletVolatilityStructure>(), std::nullopt, "empty Handle cannot be dereferenced"},
    };
    // Each case is refused while the engine is being built.
    for (const Case& c : refused)
        EXPECT_EQ(error_text([&] { BlackCapFloorEngine(discount, c.surface, c.displacement); }), c.message);
}

TEST_F(BlackCapFloorEngineTest, ARelinkedSurfaceIsCheckedAtPricing) {
    Handle<OptionletVolatilityStructure> volatility = surface(0.2);
    const auto engine = std::make_shared<BlackCapFloorEngine>(discount, volatility);
    const auto cap = CapFloor::cap(leg(), {0.03}, settings);
    cap->set_pricing_engine(engine);
    const double price = cap->npv();

    volatility.link_to(surface(0.01, VolatilityType::Normal).current_link());
    // Relinking notifies the cap, so it is marked not calculated before the checks run again.
    EXPECT_FALSE(cap->is_calculated());
    EXPECT_EQ(error_text([&] { cap->npv(); }), "BlackCapFloorEngine needs a shifted-lognormal optionlet surface");
    volatility.link_to(surface(0.2, VolatilityType::ShiftedLognormal, 0.01).current_link());
    EXPECT_EQ(error_text([&] { cap->npv(); }), "displacement (0) differs from the surface's (0.01)");
    // The engine keeps the displacement it had at construction; it does not take the new
    // surface's.
    EXPECT_EQ(engine->displacement(), 0.0);

    volatility.link_to(surface(0.2).current_link());
    // Linking back to an equal surface gives the original price again.
    EXPECT_DOUBLE_EQ(cap->npv(), price);
}

TEST_F(BlackCapFloorEngineTest, AFlatVolatilityFollowsItsQuote) {
    const auto quote = std::make_shared<SimpleQuote>(0.2);
    const auto cap = CapFloor::cap(leg(), {0.03}, settings);
    cap->set_pricing_engine(
        BlackCapFloorEngine::with_flat_vol(discount, QuoteHandle(quote), DayCounter::actual365_fixed(), 0.0, settings));
    const auto reference = CapFloor::cap(leg(), {0.03}, settings);
    reference->set_pricing_engine(std::make_shared<BlackCapFloorEngine>(discount, surface(0.3)));

    const double before = cap->npv();
    quote->set_value(0.3);
    // A change of quote reaches the cap through the flat surface built by with_flat_vol.
    EXPECT_FALSE(cap->is_calculated());
    EXPECT_GT(cap->npv(), before);
    // A flat quote of 0.3 prices the same as a fixed surface of 0.3.
    EXPECT_DOUBLE_EQ(cap->npv(), reference->npv());
}

TEST_F(BlackCapFloorEngineTest, AVolatilityOrDisplacementTheFormulaCannotTakeIsRefused) {
    // The variance is the volatility squared: a negative volatility must not
    // price as its absolute value. A NaN displacement taken from the surface
    // is refused as the formula refuses it, not compared with itself.
    const double nan = std::nan("");
    struct Case {
        double volatility;
        double displacement;
        const char* message;
    } refused[] = {
        {-0.2, 0.0, "lognormal volatility must be finite and non-negative"},
        {-HUGE_VAL, 0.0, "lognormal volatility must be finite and non-negative"},
        {nan, 0.0, "lognormal volatility must be finite and non-negative"},
        {0.2, nan, "displacement (NaN) must be non-negative"},
        {0.2, -0.01, "displacement (-0.01) must be non-negative"},
    };
    // These surfaces are accepted at construction; the refusal comes only when npv() calculates.
    for (const Case& c : refused) {
        const auto cap = CapFloor::cap(leg(), {0.03}, settings);
        cap->set_pricing_engine(std::make_shared<BlackCapFloorEngine>(
            discount, surface(c.volatility, VolatilityType::ShiftedLognormal, c.displacement)));
        EXPECT_EQ(error_text([&] { cap->npv(); }), c.message) << c.volatility << " " << c.displacement;
    }
}

TEST_F(BlackCapFloorEngineTest, AnUntypedBlockIsRefused) {
    BlackCapFloorEngine engine(discount, surface(0.2));
    // No setup_arguments call fills the block, so its type is unset and that check fails first.
    EXPECT_EQ(error_text([&] { engine.calculate(); }), "cap/floor type not set");
}

}  // namespace
