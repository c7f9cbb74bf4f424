#include "instruments/zerocouponinflationswap.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "cashflows/simplecashflow.hpp"
#include "handle.hpp"
#include "pricingengines/swap/discountingswapengine.hpp"
#include "termstructures/yields/flatforward.hpp"
#include "testing/error_text.hpp"

namespace {

using namespace kestrone;
using kestrone::testing::error_text;

const Date today(15, 1, 2024);
const DayCounter act365 = DayCounter::actual365_fixed();

// Five years of 365 days on Actual/365 (Fixed): T = 5 exactly. The indexed
// flow is stood in for by a fixed amount; only its leg matters here.
class ZeroCouponInflationSwapTest : public ::testing::Test {
  protected:
    ZeroCouponInflationSwapTest() { settings->set_evaluation_date(today); }

    std::shared_ptr<ZeroCouponInflationSwap> swap(bool fixed_leg_paid) {
        const double fixed_amount = 1.0e6 * (std::pow(1.02, 5.0) - 1.0);
        auto s = std::make_shared<ZeroCouponInflationSwap>(
            Leg{std::make_shared<SimpleCashFlow>(fixed_amount, maturity)},
            Leg{std::make_shared<SimpleCashFlow>(120000.0, maturity)}, fixed_leg_paid,
            ZeroCouponInflationSwapTerms{1.0e6, 0.02, today, maturity, act365}, settings);
        s->set_pricing_engine(std::make_shared<DiscountingSwapEngine>(Handle<YieldTermStructure>(curve), std::nullopt,
                                                                      std::nullopt, std::nullopt, settings));
        return s;
    }

    const Date maturity = today + 5 * 365;
    std::shared_ptr<Settings> settings = std::make_shared<Settings>();
    std::shared_ptr<FlatForward> curve = std::make_shared<FlatForward>(today, 0.03, act365);
};

TEST_F(ZeroCouponInflationSwapTest, FixedLegBpsInClosedForm) {
    const double d = std::exp(-0.03 * 5.0);
    // N ((1 + K + 1bp)^T - (1 + K)^T) for K = 0.02, T = 5, N = 1e6.
    const double per_unit_discount = 1.0e6 * (std::pow(1.0201, 5.0) - std::pow(1.02, 5.0));
    EXPECT_NEAR(per_unit_discount, 541.3222112045091, 1e-9);

    const auto paid = swap(true);
    EXPECT_NEAR(paid->fixed_leg_bps(), -d * 541.3222112045091, 1e-9);
    const auto received = swap(false);
    EXPECT_NEAR(received->fixed_leg_bps(), d * 541.3222112045091, 1e-9);

    EXPECT_NEAR(paid->fixed_leg_npv(), -1.0e6 * (std::pow(1.02, 5.0) - 1.0) * d, 1e-8);
    EXPECT_NEAR(paid->inflation_leg_npv(), 120000.0 * d, 1e-8);
    EXPECT_NEAR(received->fixed_leg_npv(), -paid->fixed_leg_npv(), 1e-8);
    EXPECT_NEAR(received->inflation_leg_npv(), -120000.0 * d, 1e-8);
}

TEST_F(ZeroCouponInflationSwapTest, WithoutAnEngineTheSwapsErrorsShow) {
    const auto s = swap(true);
    s->set_pricing_engine(nullptr);
    EXPECT_EQ(error_text([&] { s->fixed_leg_bps(); }), "null pricing engine");
    EXPECT_EQ(error_text([&] { s->inflation_leg_npv(); }), "null pricing engine");
}

}  // namespace
