// Overnight-indexed coupons: their construction checks, what they share with
// their pricer, their fixing date, and the accrued amount: compounded or
// averaged up to the date, with and without an ex-coupon date.
//
// Dates are in 2024 on TARGET: Fri 12, Mon 15 ... Fri 19, Sat 20, Mon 22
// January. The index is ESTR (Actual/360, no fixing days) forecast from a
// flat 3 % continuous Actual/365 (Fixed) curve.

#include "cashflows/overnightindexedcoupon.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>

#include "cashflows/overnight_testing.hpp"
#include "cashflows/overnightleg.hpp"
#include "indexes/ibor/overnight.hpp"
#include "instruments/swap.hpp"
#include "testing/counting_curve.hpp"
#include "testing/counting_observer.hpp"
#include "testing/error_text.hpp"

namespace {

using namespace kestrone;
using kestrone::testing::CountingCurve;
using kestrone::testing::CountingObserver;
using kestrone::testing::error_text;
using namespace kestrone::testing::overnight;

class OvernightCouponTest : public ::testing::Test {
  protected:
    OvernightCouponTest() { settings->set_evaluation_date(fri12); }

    // A coupon of 100 from Mon 15 to Mon 22, paid on Mon 22 unless given.
    std::shared_ptr<OvernightIndexedCoupon> coupon(RateAveraging averaging,
                                                   std::optional<Date> ex_coupon = std::nullopt,
                                                   Date payment = mon22) const {
        return std::make_shared<OvernightIndexedCoupon>(payment, 100.0, mon15, mon22, estr, 1.0, 0.0, std::nullopt,
                                                        std::nullopt, std::nullopt, averaging, false, ex_coupon);
    }

    std::shared_ptr<Settings> settings = std::make_shared<Settings>();
    std::shared_ptr<CountingCurve> curve = CountingCurve::flat(fri12, 0.03);
    Handle<YieldTermStructure> forwarding{curve};
    std::shared_ptr<OvernightIndex> estr = Estr::make(forwarding, settings);
};

TEST_F(OvernightCouponTest, ConstructionChecksComeInTheirOrder) {
    using enum RateAveraging;
    struct Case {
        Date start, end, payment;
        RateAveraging averaging;
        std::optional<Date> ex_coupon;
        double gearing;
        std::string message;
    };
    const Case cases[] = {
        // Every fault at once: the dates first.
        {mon22, mon22, fri19, Simple, thu18, 0.0, "startDate must be less than endDate"},
        {mon22, mon15, mon22, Compound, std::nullopt, 1.0, "startDate must be less than endDate"},
        {mon15, mon22, fri19, Simple, thu18, 0.0, "Payment date cannot be earlier than accrual end date"},
        {mon15, mon22, mon22, Simple, thu18, 0.0, "ex-coupon date not supported with arithmetic averaging"},
        {mon15, mon22, mon22, Compound, thu18, 0.0, "Null gearing not allowed"},
        {mon15, mon22, mon22, Simple, std::nullopt, 0.0, "Null gearing not allowed"},
        // Paid on the end date; compounded with an ex-coupon date.
        {mon15, mon22, mon22, Simple, std::nullopt, 1.0, "<no error>"},
        {mon15, mon22, mon22, Compound, thu18, 1.0, "<no error>"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(error_text([&] {
                      OvernightIndexedCoupon(c.payment, 100.0, c.start, c.end, estr, c.gearing, 0.0, std::nullopt,
                                             std::nullopt, std::nullopt, c.averaging, false, c.ex_coupon);
                  }),
                  c.message);
    }
}

TEST_F(OvernightCouponTest, CouponAndPricerShareOneScheduleAndThePricerSitsInTheSlot) {
    const auto compounded = coupon(RateAveraging::Compound);
    EXPECT_EQ(compounded->pricer().get(), compounded->compounding_pricer().get());
    EXPECT_EQ(compounded->arithmetic_pricer(), nullptr);
    EXPECT_EQ(compounded->compounding_pricer()->schedule().get(), compounded->fixing_schedule().get());

    const auto averaged = coupon(RateAveraging::Simple);
    EXPECT_EQ(averaged->pricer().get(), averaged->arithmetic_pricer().get());
    EXPECT_EQ(averaged->compounding_pricer(), nullptr);
    EXPECT_EQ(averaged->arithmetic_pricer()->schedule().get(), averaged->fixing_schedule().get());
    EXPECT_DOUBLE_EQ(averaged->arithmetic_pricer()->accrual(), 7.0 / 360.0);
}

TEST_F(OvernightCouponTest, ANewFixingOrCurveReachesTheCouponAndWhatHoldsIt) {
    for (RateAveraging averaging : {RateAveraging::Compound, RateAveraging::Simple}) {
        const auto c = coupon(averaging);
        const auto swap = std::make_shared<Swap>(std::vector<Leg>{OvernightLeg::into_leg({c})},
                                                 std::vector<bool>{false}, settings);
        const auto on_coupon = std::make_shared<CountingObserver>();
        const auto on_swap = std::make_shared<CountingObserver>();
        c->observable().register_observer(on_coupon);
        swap->observable().register_observer(on_swap);

        const double before = c->rate();
        forwarding.link_to(CountingCurve::flat(fri12, 0.02));
        EXPECT_EQ(on_coupon->updates, 1);
        EXPECT_EQ(on_swap->updates, 1);
        EXPECT_LT(c->rate(), before);

        estr->add_fixing(fri12, 0.01);
        EXPECT_EQ(on_coupon->updates, 2);
        EXPECT_EQ(on_swap->updates, 2);
        forwarding.link_to(curve);
    }
}

TEST_F(OvernightCouponTest, TheFixingDateIsTheLastDaysAlsoSeenAsAFloatingCoupon) {
    const auto c = coupon(RateAveraging::Compound);
    const FloatingRateCoupon& floating = *c;
    EXPECT_EQ(floating.fixing_date(), fri19);
    EXPECT_EQ(c->fixing_dates().front(), mon15);
    EXPECT_EQ(floating.fixing_days(), 0u);
    EXPECT_FALSE(floating.is_in_arrears());
    EXPECT_EQ(c->day_counter().name(), "Actual/360");
    EXPECT_EQ(c->reference_period_start(), mon15);
    EXPECT_EQ(c->reference_period_end(), mon22);
}

TEST_F(OvernightCouponTest, TheAmountAccruesTheRateWithTheCouponsDayCounter) {
    // The rate compounds on the index's Actual/360; the amount accrues on
    // the coupon's Actual/365 (Fixed).
    const OvernightIndexedCoupon c(mon22, 100.0, mon15, mon22, estr, 1.0, 0.0, std::nullopt, std::nullopt,
                                   DayCounter::actual365_fixed());
    EXPECT_NEAR(c.rate(), forward(7), rate_tolerance);
    EXPECT_NEAR(c.amount(), forward(7) * 7.0 / 365.0 * 100.0, 1e-13);
}

TEST_F(OvernightCouponTest, TheAccruedAmountCompoundsUpToTheDate) {
    const auto c = coupon(RateAveraging::Compound, std::nullopt, Date(24, 1, 2024));
    EXPECT_EQ(c->accrued_amount(mon15), 0.0);
    EXPECT_EQ(c->accrued_amount(Date(25, 1, 2024)), 0.0);
    // Up to Wed 17: two days, one discount ratio: 100 (D(15) / D(17) - 1).
    EXPECT_NEAR(c->accrued_amount(wed17), 100.0 * (std::exp(0.03 * 2.0 / 365.0) - 1.0), 1e-13);
    EXPECT_NEAR(c->average_rate(wed17), forward(2), rate_tolerance);
    // Past the accrual end, up to the payment: the whole amount.
    EXPECT_NEAR(c->accrued_amount(Date(24, 1, 2024)), c->amount(), 1e-14);
}

TEST_F(OvernightCouponTest, TheRateUpToADateNeedsADateAfterTheAccrualStart) {
    // Paid on Wed 24: up to the accrual start nothing has accrued, so there
    // is no rate to give; past the accrual end, also past the payment date,
    // the rate is the coupon's.
    const std::string nothing_accrued = "no accrual up to Date { serial_number: 45306 }: the overnight coupon "
                                        "accrues from Date { serial_number: 45306 }";
    ASSERT_EQ(mon15.serial_number(), 45306);
    for (RateAveraging averaging : {RateAveraging::Compound, RateAveraging::Simple}) {
        const auto c = coupon(averaging, std::nullopt, Date(24, 1, 2024));
        EXPECT_EQ(error_text([&] { c->average_rate(mon15); }), nothing_accrued);
        EXPECT_NE(error_text([&] { c->average_rate(fri12); }).find("no accrual up to"), std::string::npos);
        const double rate = c->rate();
        EXPECT_EQ(c->average_rate(Date(24, 1, 2024)), rate);
        EXPECT_EQ(c->average_rate(Date(30, 1, 2024)), rate);
    }
    // The pricers refuse such a date alike.
    const auto compounded = coupon(RateAveraging::Compound);
    EXPECT_EQ(error_text([&] { compounded->compounding_pricer()->compounded_rate(mon15); }), nothing_accrued);
    const auto averaged = coupon(RateAveraging::Simple);
    EXPECT_EQ(error_text([&] { averaged->arithmetic_pricer()->averaged_rate(mon15, 7.0 / 360.0); }),
              nothing_accrued);
}

TEST_F(OvernightCouponTest, TheRatePastAnAccrualEndOnAHolidayIsTheCouponsRate) {
    // Thursday's rate runs from Thu 28 March over Easter to Tue 2 April, but
    // the coupon accrues it only to Good Friday, also when asked on a date
    // past Tuesday.
    const OvernightIndexedCoupon c(Date(4, 4, 2024), 100.0, Date(25, 3, 2024), Date(29, 3, 2024), estr);
    const double rate = c.rate();
    EXPECT_NEAR(rate, (std::pow(1.0 + forward(1) / 360.0, 3) * (1.0 + forward(5) / 360.0) - 1.0) / (4.0 / 360.0),
                rate_tolerance);
    EXPECT_NEAR(c.average_rate(Date(3, 4, 2024)), rate, 1e-16);
}

// The average at a date inside a multi-day span: on Sat 20, priced on Fri 19
// with 4 % stored from Monday to Thursday and Friday's rate forecast. Friday's
// rate weighs the one day accrued by Saturday, not the three days it runs.
TEST_F(OvernightCouponTest, AnAverageInsideAMultiDaySpanWeighsOnlyTheDaysAccrued) {
    settings->set_evaluation_date(fri19);
    const auto on_friday = CountingCurve::flat(fri19, 0.03);
    forwarding.link_to(on_friday);
    for (Date d : {mon15, tue16, wed17, thu18}) estr->add_fixing(d, 0.04);
    const double friday = forward(3);
    const auto averaged = coupon(RateAveraging::Simple);
    const auto compounded = coupon(RateAveraging::Compound);

    // Five days accrued: (4 x 0.04 + 1 x r) / 5 on 5/360, so 100 (0.16 + r) / 360.
    EXPECT_NEAR(averaged->average_rate(sat20), (0.16 + friday) / 5.0, rate_tolerance);
    EXPECT_NEAR(averaged->accrued_amount(sat20), 100.0 * (0.16 + friday) / 360.0, 1e-13);
    // The compounded accrual differs only by compounding the five days, about
    // 100 (0.19 / 360)^2 / 2 = 1.4e-5; weighing Friday's three days would add
    // 100 x 2 x 0.03 / 360 = 1.7e-2.
    const double compounded_factor = std::pow(1.0 + 0.04 / 360.0, 4) * (1.0 + friday / 360.0);
    EXPECT_NEAR(compounded->accrued_amount(sat20), 100.0 * (compounded_factor - 1.0), 1e-13);
    EXPECT_NEAR(averaged->accrued_amount(sat20), compounded->accrued_amount(sat20), 2e-5);

    // The whole coupon gives Friday its three days.
    EXPECT_NEAR(averaged->rate(), (0.16 + 3.0 * friday) / 7.0, rate_tolerance);
}

TEST_F(OvernightCouponTest, ACompoundedCouponAccruesNegativelyInsideItsExCouponWindow) {
    // Ex-coupon from Thu 18: on Fri 19 the holder is owed minus the interest
    // from Friday to the end, at the rate compounded up to Friday.
    const auto c = coupon(RateAveraging::Compound, thu18);
    const double up_to_friday = forward(4);
    EXPECT_NEAR(c->average_rate(fri19), up_to_friday, rate_tolerance);
    EXPECT_NEAR(c->accrued_amount(fri19), -3.0 / 360.0 * 100.0 * up_to_friday, 1e-13);
    EXPECT_LT(c->accrued_amount(fri19), 0.0);
    // Before the window the accrual is positive.
    EXPECT_GT(c->accrued_amount(wed17), 0.0);
}

}  // namespace
