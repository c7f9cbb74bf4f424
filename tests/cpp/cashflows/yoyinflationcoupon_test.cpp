/*
 * Tests year-on-year inflation coupons, their default swaplet pricer and the capped/floored
 * wrapper against a quoted test market whose index holds October and November 2024 fixings. Each
 * test builds coupons through the fixture, which fixes the accrual start, the nominal, a
 * three-month lag, flat interpolation and Actual/365 (Fixed), and varies the end date, gearing,
 * spread, reference end and fixing days. A coupon reads its index value at its accrual end less
 * the lag, but it needs a pricer before it can give a rate or amount. The pricer is initialized
 * with the asking coupon on each rate query, and bounded coupons also ask it for caplet and
 * floorlet rates.
 */
#include "cashflows/yoyinflationcoupon.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cashflows/capflooredyoyinflationcoupon.hpp"
#include "testing/counting_observer.hpp"
#include "testing/error_text.hpp"
#include "testing/yoy_market.hpp"

namespace {

using namespace kestrone;
using kestrone::testing::CountingObserver;
using kestrone::testing::error_text;
using kestrone::testing::YoYMarketQuoted;

const Period three_months(3, TimeUnit::Months);
const DayCounter act365 = DayCounter::actual365_fixed();
const std::string optionlet_message = "this pricer needs a volatility surface to rate an optionlet";

// Evaluation date 15 March 2025: with one month of availability lag every
// period up to February 2025 is history. October 2024 is stored at 3 %,
// November at 4 %.
class YoYCouponTest : public ::testing::Test {
  protected:
    YoYCouponTest() {
        market.index->add_fixing(Date(1, 10, 2024), 0.03);
        market.index->add_fixing(Date(1, 11, 2024), 0.04);
    }

    // Payment date and accrual end are both `end`, and accrual starts 15 January 2024. Without
    // `reference_end` the fixing follows the coupon's own dates: an end of 15 January 2025 fixes
    // on 15 October 2024.
    std::shared_ptr<YoYInflationCoupon> coupon(Date end, double gearing = 1.0, double spread = 0.0,
                                               std::optional<Date> reference_end = std::nullopt,
                                               std::int32_t fixing_days = 0) const {
        return std::make_shared<YoYInflationCoupon>(end, 1.0e6, Date(15, 1, 2024), end, fixing_days, market.index,
                                                    three_months, CpiInterpolationType::Flat, act365, gearing,
                                                    spread, std::nullopt, reference_end);
    }

    YoYMarketQuoted market{Date(15, 3, 2025)};
};

// The fixing date is the reference end less the three-month lag, then `fixing_days` calendar days
// earlier, with no roll to a business day.
TEST_F(YoYCouponTest, FixingDateCountsCalendarDaysBackFromTheLaggedReferenceEnd) {
    struct Case {
        Date reference_end;
        std::int32_t fixing_days;
        Date expected;
    };
    // 18 March 2024 is a Monday: two fixing days land on the Saturday.
    for (const Case& c : {Case{Date(15, 6, 2024), 0, Date(15, 3, 2024)}, Case{Date(15, 6, 2024), 2, Date(13, 3, 2024)},
                          Case{Date(18, 6, 2024), 2, Date(16, 3, 2024)}}) {
        const auto cpn = coupon(Date(15, 1, 2025), 1.0, 0.0, c.reference_end, c.fixing_days);
        EXPECT_EQ(cpn->fixing_date(), c.expected) << c.reference_end << " " << c.fixing_days;
    }
}

// Both coupons share a reference end and so a fixing date, yet the index value comes from each
// accrual end less the lag: 15 January 2025 reads October (3 %), 15 February 2025 reads November
// (4 %).
TEST_F(YoYCouponTest, ObservesTheIndexFromTheAccrualEndNotTheReferenceEnd) {
    const auto january = coupon(Date(15, 1, 2025), 1.0, 0.0, Date(15, 1, 2025));
    const auto february = coupon(Date(15, 2, 2025), 1.0, 0.0, Date(15, 1, 2025));
    EXPECT_EQ(january->fixing_date(), february->fixing_date());
    EXPECT_EQ(january->index_fixing(), 0.03);
    EXPECT_EQ(february->index_fixing(), 0.04);
}

// Dates, fixing and accrual fraction need no pricer; 15 January 2024 to 15 January 2025 spans the
// leap day, so 366 days over 365.
TEST_F(YoYCouponTest, WithoutAPricerOnlyTheRateFails) {
    const auto cpn = coupon(Date(15, 1, 2025));
    EXPECT_EQ(cpn->date(), Date(15, 1, 2025));
    EXPECT_EQ(cpn->reference_period_start(), Date(15, 1, 2024));
    EXPECT_EQ(cpn->fixing_date(), Date(15, 10, 2024));
    EXPECT_EQ(cpn->index_fixing(), 0.03);
    EXPECT_DOUBLE_EQ(cpn->accrual_period(), 366.0 / 365.0);
    EXPECT_FALSE(cpn->is_ex_coupon(Date(1, 1, 2025)));
    EXPECT_EQ(error_text([&] { cpn->rate(); }), "pricer not set");
    EXPECT_EQ(error_text([&] { cpn->amount(); }), "pricer not set");
    EXPECT_EQ(error_text([&] { cpn->accrued_amount(Date(1, 6, 2024)); }), "pricer not set");
    // At the accrual start or after payment the accrued amount is zero without asking the pricer;
    // only a date inside the period needs a rate.
    EXPECT_EQ(cpn->accrued_amount(Date(15, 1, 2024)), 0.0);
    EXPECT_EQ(cpn->accrued_amount(Date(16, 1, 2025)), 0.0);
}

TEST_F(YoYCouponTest, RatesGearingTimesFixingPlusSpread) {
    // Evaluated on 15 January 2025, October 2024 is still history.
    market.settings->set_evaluation_date(Date(15, 1, 2025));
    const auto cpn = coupon(Date(15, 1, 2025), 2.0, 0.001);
    cpn->set_pricer(std::make_shared<DefaultYoYSwapletPricer>());
    // 2 × 0.03 + 0.001 = 0.061.
    EXPECT_NEAR(cpn->rate(), 0.061, 1e-15);
    const double tau = 366.0 / 365.0;
    EXPECT_NEAR(cpn->amount(), 0.061 * tau * 1.0e6, 1e-8);
    // Half-way: 1 July 2024 is 168 days in.
    EXPECT_NEAR(cpn->accrued_amount(Date(1, 7, 2024)), 1.0e6 * 0.061 * 168.0 / 365.0, 1e-8);
}

// Each rate query re-initializes the shared pricer with the asking coupon. The February coupon
// reads November's 4 % plus 0.01 and the January one October's 3 %, and the repeated query shows
// nothing left over from the other coupon.
TEST_F(YoYCouponTest, ASharedPricerAnswersForTheCouponThatAsks) {
    const auto pricer = std::make_shared<DefaultYoYSwapletPricer>();
    const auto first = coupon(Date(15, 1, 2025));
    const auto second = coupon(Date(15, 2, 2025), 1.0, 0.01);
    first->set_pricer(pricer);
    second->set_pricer(pricer);
    EXPECT_NEAR(second->rate(), 0.05, 1e-15);
    EXPECT_NEAR(first->rate(), 0.03, 1e-15);
    EXPECT_NEAR(second->rate(), 0.05, 1e-15);
}

// Each set_pricer notifies the coupon's observers once. Replacing a pricer detaches the coupon
// from the old one, so only the installed pricer's notifications pass through.
TEST_F(YoYCouponTest, OnlyTheInstalledPricerIsHeard) {
    const auto cpn = coupon(Date(15, 1, 2025));
    auto heard = std::make_shared<CountingObserver>();
    cpn->observable().register_observer(heard);
    const auto old_pricer = std::make_shared<DefaultYoYSwapletPricer>();
    const auto new_pricer = std::make_shared<DefaultYoYSwapletPricer>();
    cpn->set_pricer(old_pricer);
    cpn->set_pricer(new_pricer);
    EXPECT_EQ(heard->updates, 2);
    old_pricer->observable().notify();
    EXPECT_EQ(heard->updates, 2);
    new_pricer->observable().notify();
    EXPECT_EQ(heard->updates, 3);
    // The index and the evaluation date reach the coupon's observers too.
    market.index->add_fixing(Date(1, 12, 2024), 0.05);
    EXPECT_GT(heard->updates, 3);
    const int before = heard->updates;
    market.settings->set_evaluation_date(Date(17, 3, 2025));
    EXPECT_GT(heard->updates, before);
}

// With no coupon captured the swaplet rate fails, the swaplet price checks for a nominal curve,
// and the default pricer refuses caplets and floorlets.
TEST(DefaultYoYSwapletPricer, RefusesWhatItCannotPrice) {
    DefaultYoYSwapletPricer pricer;
    EXPECT_EQ(error_text([&] { pricer.swaplet_rate(); }), "pricer not initialized: no coupon captured");
    EXPECT_EQ(error_text([&] { pricer.swaplet_price(); }), "no nominal term structure provided");
    EXPECT_EQ(error_text([&] { pricer.caplet_rate(0.02); }), optionlet_message);
    EXPECT_EQ(error_text([&] { pricer.floorlet_rate(0.02); }), optionlet_message);
}

// This coupon observes December 2024. The rate call initializes the pricer, which keeps the
// missing-fixing error and rethrows it verbatim from swaplet_rate.
TEST_F(YoYCouponTest, AFixingErrorIsCapturedAndReportedUnchanged) {
    // December 2024 is history on 15 March 2025 and not stored.
    const auto cpn = coupon(Date(15, 3, 2025));
    auto pricer = std::make_shared<DefaultYoYSwapletPricer>();
    cpn->set_pricer(pricer);
    EXPECT_EQ(error_text([&] { cpn->rate(); }), "Missing EU YOY fixing for 2024-12-01");
    EXPECT_EQ(error_text([&] { pricer->swaplet_rate(); }), "Missing EU YOY fixing for 2024-12-01");
    // The swaplet price asks for the nominal curve first.
    EXPECT_EQ(error_text([&] { pricer->swaplet_price(); }), "no nominal term structure provided");
}

// A pricer that records the optionlets it is asked for.
class RecordingPricer final : public YoYCouponPricer {
  public:
    Observable& observable() const override { return observable_; }
    // Keeps only the coupon's fixing for swaplet_rate. The fixed caplet and floorlet answers make
    // a bounded rate checkable by hand.
    void initialize(const YoYInflationCoupon& coupon) override { fixing_ = coupon.index_fixing(); }
    double swaplet_rate() const override { return fixing_; }
    double swaplet_price() const override { return 0.0; }
    double caplet_rate(double strike) const override {
        asked.push_back("cap " + std::to_string(strike));
        return 0.001;
    }
    double floorlet_rate(double strike) const override {
        asked.push_back("floor " + std::to_string(strike));
        return 0.002;
    }

    // Mutable so the const optionlet queries can log their strikes, which std::to_string prints
    // with six decimals.
    mutable std::vector<std::string> asked;

  private:
    mutable Observable observable_;
    double fixing_ = 0.0;
};

// Levels stay as given for a positive gearing. For a negative, zero or NaN gearing a cap becomes
// the floor and a floor the cap, and an absent level reads as 0. The swapped effective floor at
// gearing −1 is (0.03 − 0.005) / −1 = −0.025.
TEST_F(YoYCouponTest, CapsAndFloorsSwapRolesUnlessTheGearingIsPositive) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double gearing;
        std::optional<double> cap;
        std::optional<double> floor;
        bool capped;
        bool floored;
        double cap_level;
        double floor_level;
    };
    const double spread = 0.005;
    for (const Case& c : {Case{1.0, 0.03, 0.01, true, true, 0.03, 0.01},
                          Case{-1.0, 0.03, std::nullopt, false, true, 0.0, 0.03},
                          Case{-1.0, 0.03, 0.01, true, true, 0.01, 0.03},
                          Case{0.0, 0.03, std::nullopt, false, true, 0.0, 0.03},
                          Case{nan, std::nullopt, 0.01, true, false, 0.01, 0.0}}) {
        const auto underlying = coupon(Date(15, 1, 2025), c.gearing, spread);
        const CappedFlooredYoYInflationCoupon bounded(underlying, c.cap, c.floor);
        EXPECT_EQ(bounded.is_capped(), c.capped) << c.gearing;
        EXPECT_EQ(bounded.is_floored(), c.floored) << c.gearing;
        EXPECT_EQ(bounded.cap(), c.cap_level) << c.gearing;
        EXPECT_EQ(bounded.floor(), c.floor_level) << c.gearing;
        if (c.floored && c.gearing == -1.0) {
            EXPECT_DOUBLE_EQ(bounded.effective_floor(), (0.03 - spread) / -1.0);
        }
        if (c.gearing == 1.0) {
            EXPECT_DOUBLE_EQ(bounded.effective_cap(), 0.03 - spread);
            EXPECT_DOUBLE_EQ(bounded.effective_floor(), 0.01 - spread);
        }
    }
    // The cap-below-floor check uses the levels as given, before any swap, for each gearing tried;
    // a NaN cap fails it too.
    for (double gearing : {1.0, -1.0, 0.0}) {
        EXPECT_EQ(error_text([&] { CappedFlooredYoYInflationCoupon(coupon(Date(15, 1, 2025), gearing), 0.01, 0.02); }),
                  "cap level (0.01) less than floor level (0.02)");
    }
    EXPECT_EQ(error_text([&] { CappedFlooredYoYInflationCoupon(coupon(Date(15, 1, 2025)), nan, 0.02); }),
              "cap level (NaN) less than floor level (0.02)");
}

// With neither bound the rate is the swaplet's 0.03 + 0.001, so the default pricer suffices. Any
// bound makes the coupon ask for optionlets, which that pricer refuses.
TEST_F(YoYCouponTest, BoundedCouponsNeedAnOptionletPricer) {
    const auto plain = std::make_shared<CappedFlooredYoYInflationCoupon>(coupon(Date(15, 1, 2025), 1.0, 0.001),
                                                                         std::nullopt, std::nullopt);
    EXPECT_EQ(error_text([&] { plain->rate(); }), "pricer not set");
    plain->set_pricer(std::make_shared<DefaultYoYSwapletPricer>());
    EXPECT_NEAR(plain->rate(), 0.031, 1e-15);
    EXPECT_NEAR(plain->amount(), 0.031 * 366.0 / 365.0 * 1.0e6, 1e-8);
    EXPECT_EQ(plain->date(), Date(15, 1, 2025));
    EXPECT_EQ(plain->accrued_amount(Date(15, 1, 2024)), 0.0);

    const auto bounded = std::make_shared<CappedFlooredYoYInflationCoupon>(coupon(Date(15, 1, 2025)), 0.05, 0.01);
    bounded->set_pricer(std::make_shared<DefaultYoYSwapletPricer>());
    EXPECT_EQ(error_text([&] { bounded->rate(); }), optionlet_message);

    // The floorlet is requested before the caplet. Gearing 1 and spread 0 leave the strikes at the
    // levels 0.01 and 0.05, giving 0.03 + 0.002 − 0.001.
    auto recording = std::make_shared<RecordingPricer>();
    bounded->set_pricer(recording);
    EXPECT_NEAR(bounded->rate(), 0.03 + 0.002 - 0.001, 1e-15);
    EXPECT_EQ(recording->asked, (std::vector<std::string>{"floor 0.010000", "cap 0.050000"}));
}

}  // namespace
