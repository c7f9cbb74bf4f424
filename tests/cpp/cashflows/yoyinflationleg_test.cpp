/*
 * Tests the builder that turns a payment schedule into a leg of year-on-year coupons. The
 * fixture's leg() supplies the null payment calendar, the index, a three-month lag, flat
 * interpolation and Actual/365 (Fixed), and each test adds notionals, gearings, spreads, caps or
 * floors. coupons() yields plain coupons, capped_floored_coupons() wraps them in bounds, and
 * build() returns a Leg of whichever kind applies. All three run the same validation first.
 * Per-period lists shorter than the schedule repeat their last value.
 */
#include "cashflows/yoyinflationleg.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "testing/error_text.hpp"
#include "testing/yoy_market.hpp"
#include "time/calendars/weekendsonly.hpp"

namespace {

using namespace kestrone;
using kestrone::testing::error_text;
using kestrone::testing::YoYMarketQuoted;

const Period three_months(3, TimeUnit::Months);
const Period one_year(1, TimeUnit::Years);

// Dates are generated backward from `end`, so any short period comes first.
Schedule annual(Date start, Date end, Calendar calendar = Calendar::null_calendar()) {
    return Schedule(start, end, one_year, std::move(calendar), BusinessDayConvention::Unadjusted,
                    BusinessDayConvention::Unadjusted, DateGeneration::Backward, false);
}

class YoYLegTest : public ::testing::Test {
  protected:
    // Everything but the notional is set, so a test building without one meets the
    // missing-notional check.
    YoYInflationLeg leg(Schedule schedule) const {
        return YoYInflationLeg(std::move(schedule), Calendar::null_calendar(), market.index, three_months,
                               CpiInterpolationType::Flat)
            .with_payment_day_counter(DayCounter::actual365_fixed());
    }

    YoYMarketQuoted market{Date(15, 1, 2024)};
    // Five dates, 15 January 2024 to 2028, hence four annual periods.
    Schedule four_years = annual(Date(15, 1, 2024), Date(15, 1, 2028));
};

// Without caps or floors each coupon gets its own DefaultYoYSwapletPricer, counted as four
// distinct pointers. Short lists repeat their last entry: notionals {100, 200} give 100, 200, 200,
// 200.
TEST_F(YoYLegTest, OneCouponPerPeriodWithItsOwnDefaultPricer) {
    ASSERT_EQ(four_years.dates().size(), 5u);
    const auto coupons = leg(four_years).with_notional(100.0).coupons();
    ASSERT_EQ(coupons.size(), 4u);
    std::set<const YoYCouponPricer*> pricers;
    for (std::size_t i = 0; i < coupons.size(); ++i) {
        const YoYInflationCoupon& c = *coupons[i];
        EXPECT_EQ(c.nominal(), 100.0);
        EXPECT_EQ(c.gearing(), 1.0);
        EXPECT_EQ(c.spread(), 0.0);
        EXPECT_EQ(c.fixing_days(), 0);
        EXPECT_EQ(c.accrual_start_date(), four_years.dates()[i]);
        EXPECT_EQ(c.accrual_end_date(), four_years.dates()[i + 1]);
        EXPECT_NE(dynamic_cast<const DefaultYoYSwapletPricer*>(c.pricer().get()), nullptr);
        pricers.insert(c.pricer().get());
    }
    EXPECT_EQ(pricers.size(), 4u);

    const auto listed = leg(four_years).with_notionals({100.0, 200.0}).with_spreads({0.01, 0.02}).coupons();
    const std::vector<double> nominals{100.0, 200.0, 200.0, 200.0};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(listed[i]->nominal(), nominals[i]);
        EXPECT_EQ(listed[i]->spread(), i == 0 ? 0.01 : 0.02);
    }
}

// The day counter is checked before the notional, and notionals before gearings. Each of
// coupons(), capped_floored_coupons() and build() reports the first failure.
TEST_F(YoYLegTest, ChecksRunInOrderBeforeAnyCouponIsBuilt) {
    const Schedule one_date(std::vector<Date>{Date(15, 1, 2024)});
    const auto no_day_counter = [&] {
        return YoYInflationLeg(four_years, Calendar::null_calendar(), market.index, three_months,
                               CpiInterpolationType::Flat);
    };
    struct Case {
        std::function<YoYInflationLeg()> make;
        std::string message;
    };
    const std::vector<Case> cases{
        // Two faults: the first is reported.
        {[&] { return no_day_counter(); }, "no payment daycounter given"},
        {[&] { return leg(four_years); }, "no notional given"},
        {[&] { return leg(one_date).with_notional(1.0); }, "schedule with 1 date(s) spans no period"},
        {[&] { return leg(four_years).with_notionals({1, 2, 3, 4, 5}).with_gearings({1, 2, 3, 4, 5}); },
         "too many notionals (5), only 4 required"},
        {[&] { return leg(four_years).with_notional(1.0).with_gearings({1, 2, 3, 4, 5}); },
         "too many gearings (5), only 4 required"},
        {[&] { return leg(four_years).with_notional(1.0).with_spreads({1, 2, 3, 4, 5}); },
         "too many spreads (5), only 4 required"},
        {[&] { return leg(four_years).with_notional(1.0).with_caps({1, 2, 3, 4, 5}); },
         "too many caps (5), only 4 required"},
        {[&] { return leg(four_years).with_notional(1.0).with_floors({1, 2, 3, 4, 5}); },
         "too many floors (5), only 4 required"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(error_text([&] { c.make().coupons(); }), c.message);
        EXPECT_EQ(error_text([&] { c.make().capped_floored_coupons(); }), c.message);
        EXPECT_EQ(error_text([&] { c.make().build(); }), c.message);
    }
    // A well-formed leg still fails in build() when the cap of 0.01 lies below the floor of 0.02.
    EXPECT_EQ(error_text([&] { leg(four_years).with_notional(1.0).with_caps({0.01}).with_floors({0.02}).build(); }),
              "cap level (0.01) less than floor level (0.02)");
}

// Once a cap or floor is given, coupons() leaves the underlying coupons without a pricer, so rate
// and amount fail until one is set. The single 0.05 cap extends to every period.
TEST_F(YoYLegTest, CapsOrFloorsLeaveThePricerToTheCaller) {
    const YoYInflationLeg capped = leg(four_years).with_notional(1.0).with_caps({0.05});
    for (const auto& c : capped.coupons()) {
        EXPECT_EQ(c->pricer(), nullptr);
        EXPECT_EQ(error_text([&] { c->rate(); }), "pricer not set");
    }
    const Leg flows = capped.build();
    ASSERT_EQ(flows.size(), 4u);
    for (const auto& flow : flows) {
        const auto* bounded = dynamic_cast<const CappedFlooredYoYInflationCoupon*>(flow.get());
        ASSERT_NE(bounded, nullptr);
        EXPECT_TRUE(bounded->is_capped());
        EXPECT_FALSE(bounded->is_floored());
        EXPECT_EQ(error_text([&] { flow->amount(); }), "pricer not set");
    }
    // Floors only: the period's floor, no cap.
    const auto floored = leg(four_years).with_notional(1.0).with_floors({0.0, 0.01}).capped_floored_coupons();
    // The first period takes 0.0, and later periods repeat 0.01.
    EXPECT_EQ(floored[0]->floor(), 0.0);
    EXPECT_EQ(floored[3]->floor(), 0.01);
    EXPECT_FALSE(floored[3]->is_capped());
    // Without bounds the leg is of plain coupons.
    const Leg plain = leg(four_years).with_notional(1.0).build();
    EXPECT_NE(dynamic_cast<const YoYInflationCoupon*>(plain[0].get()), nullptr);
}

TEST_F(YoYLegTest, AShortFirstPeriodAccruesOverItsNotionalYear) {
    // Backward from 15 January 2026: 15 April 2024, 15 January 2025, 2026.
    const Schedule stub = annual(Date(15, 4, 2024), Date(15, 1, 2026));
    ASSERT_EQ(stub.dates().size(), 3u);
    const auto coupons = YoYInflationLeg(stub, Calendar::null_calendar(), market.index, three_months,
                                         CpiInterpolationType::Flat)
                             .with_payment_day_counter(DayCounter::actual_actual(ActualActualConvention::Isma))
                             .with_notional(1.0)
                             .coupons();
    // The short first coupon gets a notional reference year ending at its accrual end, which
    // Actual/Actual (ISMA) uses as the denominator.
    EXPECT_EQ(coupons[0]->reference_period_start(), Date(15, 1, 2024));
    EXPECT_EQ(coupons[0]->reference_period_end(), Date(15, 1, 2025));
    // 275 days of a 366-day reference year.
    EXPECT_DOUBLE_EQ(coupons[0]->accrual_period(), 275.0 / 366.0);
    EXPECT_DOUBLE_EQ(coupons[0]->accrual_period(), 0.7513661202185792);
    // The full second period takes its own accrual start as reference start.
    EXPECT_EQ(coupons[1]->reference_period_start(), Date(15, 1, 2025));
}

// Accrual dates stay unadjusted while the payment date rolls on the payment calendar, here forward
// to Monday.
TEST_F(YoYLegTest, PaymentsRollOnThePaymentCalendarAccrualsDoNot) {
    // 15 January 2028 is a Saturday.
    const auto coupons = YoYInflationLeg(four_years, calendars::weekends_only(), market.index, three_months,
                                         CpiInterpolationType::Flat)
                             .with_payment_day_counter(DayCounter::actual365_fixed())
                             .with_notional(1.0)
                             .coupons();
    EXPECT_EQ(coupons[3]->accrual_end_date(), Date(15, 1, 2028));
    EXPECT_EQ(coupons[3]->date(), Date(17, 1, 2028));
    // The fixture's null calendar treats the Saturday as a business day, so even Preceding leaves
    // the payment on 15 January.
    const auto preceding = leg(four_years)
                               .with_notional(1.0)
                               .with_payment_adjustment(BusinessDayConvention::Preceding)
                               .coupons();
    EXPECT_EQ(preceding[3]->date(), Date(15, 1, 2028));
}

}  // namespace
