/*
 * Tests YearOnYearInflationSwap priced by DiscountingSwapEngine against closed-form values. The
 * fixture links the YoY index to a flat 2.7 % curve before any swap is built. The `swap` helper
 * then makes a swap on ten-year annual schedules and attaches an engine on a flat 3 % curve.
 * Because both legs share the same periods, each leg's value is its rate times the notional times
 * `annuity()`, and the fair rate and fair spread follow from that. Further tests check that each
 * leg rolls payments on its own schedule calendar, and that fair values are refused once a leg has
 * no remaining flows.
 */
#include "instruments/yearonyearinflationswap.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "handle.hpp"
#include "pricingengines/swap/discountingswapengine.hpp"
#include "termstructures/yields/flatforward.hpp"
#include "testing/error_text.hpp"
#include "testing/yoy_market.hpp"
#include "time/calendars/weekendsonly.hpp"

namespace {

using namespace kestrone;
using kestrone::testing::error_text;
using kestrone::testing::YoYMarketQuoted;

const Date today(15, 1, 2024);
const DayCounter act365 = DayCounter::actual365_fixed();
const Period three_months(3, TimeUnit::Months);

Schedule annual(Date start, Date end, Calendar calendar = Calendar::null_calendar()) {
    return Schedule(start, end, Period(1, TimeUnit::Years), std::move(calendar), BusinessDayConvention::Unadjusted,
                    BusinessDayConvention::Unadjusted, DateGeneration::Backward, false);
}

// The index forecasts 2.7 % for every period; the discount curve is flat at
// 3 % continuously compounded.
class YoYSwapTest : public ::testing::Test {
  protected:
    YoYSwapTest() { market.index->with_curve_handle(Handle<YoYInflationTermStructure>(YoYMarketQuoted::flat_curve(today, 0.027))); }

    std::shared_ptr<YearOnYearInflationSwap> swap(SwapType type, double fixed_rate, double spread = 0.0,
                                                  Schedule fixed = annual(today, Date(15, 1, 2034)),
                                                  Schedule yoy = annual(today, Date(15, 1, 2034))) const {
        // The schedules are taken by value and moved in, so the default arguments give each call
        // fresh ten-year schedules.
        auto s = YearOnYearInflationSwap::make(type, 1.0e6, std::move(fixed), fixed_rate, act365, std::move(yoy),
                                               market.index, three_months, CpiInterpolationType::Flat, spread,
                                               act365, Calendar::null_calendar(), BusinessDayConvention::Following,
                                               market.settings);
        // Every swap gets its own engine; without one, `npv` and the fair values cannot be
        // computed.
        s->set_pricing_engine(std::make_shared<DiscountingSwapEngine>(
            Handle<YieldTermStructure>(std::make_shared<FlatForward>(today, 0.03, act365)), std::nullopt,
            std::nullopt, std::nullopt, market.settings));
        return s;
    }

    // Σ τ_i exp(-0.03 t_i) over the ten annual periods from today.
    static double annuity() {
        double sum = 0.0;
        for (int i = 1; i <= 10; ++i) {
            // Actual/365 on real dates: the first period runs over 29 Feb 2024 and spans 366 days,
            // so tau = 366/365 ≈ 1.00274.
            const double tau = (Date(15, 1, 2024 + i) - Date(15, 1, 2023 + i)) / 365.0;
            sum += tau * std::exp(-0.03 * (Date(15, 1, 2024 + i) - today) / 365.0);
        }
        return sum;
    }

    YoYMarketQuoted market{today};
};

TEST_F(YoYSwapTest, PricesAgainstTheDiscountedAnnuity) {
    EXPECT_NEAR(annuity(), 8.516339562044067, 1e-14);
    const auto payer = swap(SwapType::Payer, 0.03);
    EXPECT_NEAR(payer->fair_rate(), 0.027, 1e-14);
    EXPECT_NEAR(payer->fair_spread(), 0.003, 1e-14);
    // A payer pays 3 % fixed and receives 2.7 %. With N = 1e6 that is (0.027 - 0.03) × 1e6 ×
    // 8.5163 ≈ -25549.
    EXPECT_NEAR(payer->npv(), 1.0e6 * (0.027 - 0.03) * annuity(), 1e-7);
    EXPECT_NEAR(payer->npv(), -25549.018686132193, 1e-7);
    // The fixed leg alone is -0.03 × 1e6 × A ≈ -255490, and the YoY leg is +0.027 × 1e6 × A ≈
    // 229941. Their sum is the NPV above.
    EXPECT_NEAR(payer->fixed_leg_npv(), -255490.186861322, 1e-7);
    EXPECT_NEAR(payer->yoy_leg_npv(), 229941.1681751898, 1e-7);

    EXPECT_NEAR(swap(SwapType::Payer, payer->fair_rate())->npv(), 0.0, 1e-7);
    const auto receiver = swap(SwapType::Receiver, 0.03);
    EXPECT_NEAR(receiver->npv(), 25549.018686132193, 1e-7);
    EXPECT_NEAR(receiver->fair_rate(), payer->fair_rate(), 1e-15);
    EXPECT_NEAR(receiver->fixed_leg_npv(), 255490.186861322, 1e-7);

    // A spread moves the NPV, not the fair spread.
    const auto spread = swap(SwapType::Payer, 0.03, 0.001);
    // The spread adds to the forecast rate, so the YoY leg pays 2.8 %.
    EXPECT_NEAR(spread->npv(), 1.0e6 * (0.028 - 0.03) * annuity(), 1e-7);
    // The fair spread is still 0.03 - 0.027 and does not include the 0.001 the swap already
    // carries.
    EXPECT_NEAR(spread->fair_spread(), 0.003, 1e-14);
    EXPECT_EQ(spread->spread(), 0.001);
}

TEST_F(YoYSwapTest, EachLegPaysOnItsOwnCalendar) {
    // 15 January 2028 is a Saturday; the fixed schedule's calendar knows it.
    const auto s = swap(SwapType::Payer, 0.03, 0.0, annual(today, Date(15, 1, 2034), calendars::weekends_only()));
    // Leg 0 is fixed and index 3 is its fourth coupon, due Saturday 15 Jan 2028. Under `Following`
    // on a weekends-only calendar it moves to Monday. The YoY leg's null calendar keeps the
    // Saturday.
    EXPECT_EQ(s->leg(0)[3]->date(), Date(17, 1, 2028));
    EXPECT_EQ(s->leg(1)[3]->date(), Date(15, 1, 2028));
}

TEST_F(YoYSwapTest, NoFairValuesWithoutALegSensitivity) {
    // Both schedules end in 2020, before the 2024 evaluation date, so neither leg has a flow left.
    // Each fair value then has a zero leg sensitivity to divide by.
    const auto paid = swap(SwapType::Payer, 0.03, 0.0, annual(Date(15, 1, 2015), Date(15, 1, 2020)),
                           annual(Date(15, 1, 2015), Date(15, 1, 2020)));
    EXPECT_EQ(error_text([&] { paid->fair_rate(); }), "result not available");
    EXPECT_EQ(error_text([&] { paid->fair_spread(); }), "result not available");
    EXPECT_EQ(paid->npv(), 0.0);

    // The fixed coupons are all paid, the inflation ones are not: the fixed
    // leg's BPS is 0, and the fair rate would be infinite.
    const auto half = swap(SwapType::Payer, 0.03, 0.0, annual(Date(15, 1, 2015), Date(15, 1, 2020)));
    EXPECT_EQ(error_text([&] { half->fair_rate(); }), "result not available");
    EXPECT_EQ(half->fixed_leg_npv(), 0.0);
    // With the fixed leg worth nothing, the spread that zeroes the NPV cancels the 2.7 % forecast:
    // 0.027 + s = 0, so s = -0.027.
    EXPECT_NEAR(half->fair_spread(), -0.027, 1e-14);
}

}  // namespace
