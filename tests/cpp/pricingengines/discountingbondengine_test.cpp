/*
 * Tests the discounting bond engine on a fixed-rate bond paying 5 % semiannually on 100, priced
 * off a flat 4 % curve whose reference date is also the evaluation date and a coupon date. The
 * fixture constructor fixes the evaluation date and sums by hand the discounted flows after that
 * date into `later`. `bond` then builds the bond with a chosen settlement lag and reference-date
 * flag and attaches the engine. The tests compare the NPV and the settlement value, check the
 * settings' flag being read at each valuation, and check the engine's errors.
 */
#include "pricingengines/bond/discountingbondengine.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include "handle.hpp"
#include "instruments/bonds/fixedratebond.hpp"
#include "termstructures/yields/flatforward.hpp"
#include "testing/error_text.hpp"
#include "time/calendars/target.hpp"

namespace {

using namespace kestrone;
using kestrone::testing::error_text;

const DayCounter act365 = DayCounter::actual365_fixed();
// The curve's reference date and evaluation date: a coupon date.
const Date reference(15, 4, 2024);
// Index 1 is the reference date, so the coupon ending there is paid on the evaluation date itself.
const std::vector<Date> coupon_dates{Date(13, 10, 2023), reference, Date(15, 10, 2024), Date(15, 4, 2025),
                                     Date(15, 10, 2025)};

// Continuously compounded 4 % on Actual/365 from the reference date, used to rebuild the curve's
// discount factors by hand.
double df(Date d) { return std::exp(-0.04 * act365.year_fraction(reference, d)); }
// Coupon i accrues 5 % on 100 over the days since the previous date: for i = 1 that is 185 days, 5
// × 185/365 ≈ 2.534.
double coupon_amount(std::size_t i) { return 100.0 * 0.05 * (coupon_dates[i] - coupon_dates[i - 1]) / 365.0; }

class DiscountingBondEngineTest : public ::testing::Test {
  protected:
    DiscountingBondEngineTest() {
        settings->set_evaluation_date(reference);
        // Starting at index 2 leaves out the coupon paid on the reference date, so `later` holds
        // only flows strictly after it, plus the redemption of 100 at the last date.
        for (std::size_t i = 2; i < coupon_dates.size(); ++i) later += coupon_amount(i) * df(coupon_dates[i]);
        later += 100.0 * df(coupon_dates.back());
    }

    std::shared_ptr<FixedRateBond> bond(std::int32_t settlement_days, std::optional<bool> include) {
        auto b = std::make_shared<FixedRateBond>(settlement_days, 100.0, Schedule(coupon_dates),
                                                 std::vector<double>{0.05}, act365, BusinessDayConvention::Following,
                                                 100.0, std::nullopt, calendars::target(), std::nullopt, Calendar(),
                                                 BusinessDayConvention::Unadjusted, false, std::nullopt, settings);
        b->set_pricing_engine(std::make_shared<DiscountingBondEngine>(curve, include, settings));
        return b;
    }
    // The dirty price is quoted per 100 of notional; with a notional of 100 this equals the dirty
    // price.
    double settlement_value(const Bond& b) { return b.dirty_price() * b.notional() / 100.0; }

    std::shared_ptr<Settings> settings = std::make_shared<Settings>();
    Handle<YieldTermStructure> curve{std::make_shared<FlatForward>(reference, 0.04, act365)};
    // The flows after the reference date, valued there.
    double later = 0.0;
};

TEST_F(DiscountingBondEngineTest, NpvAtTheReferenceDateAndValueAtSettlement) {
    const double today_coupon = coupon_amount(1);
    struct Case {
        std::int32_t settlement_days;
        std::optional<bool> include;
        double npv;
        double settlement_value;
    } cases[] = {
        // Settling today, the coupon paid today never counts at settlement.
        {0, false, later, later},
        {0, true, today_coupon + later, later},
        // Settling two business days later: valued at that date.
        {2, false, later, later / df(Date(17, 4, 2024))},
        {2, true, today_coupon + later, later / df(Date(17, 4, 2024))},
    };
    for (const auto& c : cases) {
        const auto b = bond(c.settlement_days, c.include);
        EXPECT_NEAR(b->npv(), c.npv, 1e-12) << c.settlement_days << *c.include;
        EXPECT_NEAR(settlement_value(*b), c.settlement_value, 1e-12) << c.settlement_days << *c.include;
        // The NPV stays dated at the reference date whatever the settlement lag.
        EXPECT_EQ(b->valuation_date(), reference);
    }
}

TEST_F(DiscountingBondEngineTest, WithoutItsOwnFlagTheSettingsDecideAtEachValuation) {
    const auto b = bond(0, std::nullopt);
    EXPECT_NEAR(b->npv(), later, 1e-12);
    settings->set_include_reference_date_events(true);  // notifies nobody
    // The settings change sends no notification, so without this explicit recalculation the cached
    // NPV would stay.
    b->recalculate();
    EXPECT_NEAR(b->npv(), coupon_amount(1) + later, 1e-12);
    EXPECT_NEAR(settlement_value(*b), later, 1e-12);
}

TEST_F(DiscountingBondEngineTest, EngineChecks) {
    const auto b = bond(0, false);
    b->set_pricing_engine(std::make_shared<DiscountingBondEngine>(Handle<YieldTermStructure>(), false, settings));
    EXPECT_EQ(error_text([&] { b->npv(); }), "discounting term structure handle is empty");

    // Called directly, without the bond's checks of the arguments.
    DiscountingBondEngine engine(curve, std::nullopt, settings);
    EXPECT_EQ(error_text([&] { engine.calculate(); }), "no settlement date provided");
    // Once a settlement date is given, the arguments carry no cash flows, so calculation succeeds
    // with zero values.
    static_cast<BondArguments&>(engine.arguments()).settlement_date = reference;
    engine.calculate();
    const auto& results = static_cast<const BondResults&>(engine.results());
    EXPECT_EQ(results.instrument.npv, 0.0);
    EXPECT_EQ(results.settlement_value, 0.0);
    EXPECT_EQ(results.instrument.valuation_date, reference);
}

}  // namespace
