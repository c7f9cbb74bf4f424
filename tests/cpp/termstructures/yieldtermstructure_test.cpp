/*
 * Tests the rate and discount queries a yield term structure derives from one discount function:
 * zero rates, forward rates over times, dates and periods, and discounts by date. The curve under
 * test is flat and continuously compounded. It logs every time handed to `discount_impl` and
 * counts calls to the overridden `discount`, so the tests can see which times each query reads and
 * in what order checks fire. The fixture sets 7 March 2025, 5 % and Actual/365 (Fixed), with a
 * horizon of 3650 days, which is exactly 10.0 years under that counter. A second test builds the
 * curve without a day counter.
 */
#include "termstructures/yieldtermstructure.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "testing/error_text.hpp"
#include "time/daycounter.hpp"

namespace kestrone {
namespace {

using testing::error_text;

// A continuous flat curve over ten years that records every time it is asked
// for, and counts the calls of its replaced `discount`, the way a
// bootstrapped curve brings itself up to date.
class RecordingCurve final : public YieldTermStructure {
  public:
    // The reference date is fixed and no calendar is given. A missing day counter is allowed here
    // so the last test can build one.
    RecordingCurve(Date reference, double rate, std::optional<DayCounter> day_counter)
        : YieldTermStructure(TermStructureBase::with_reference_date(reference, std::nullopt, day_counter)),
          rate_(rate) {}

    // 3650 days under Actual/365 (Fixed) make a maximum time of exactly 10.0.
    Date max_date() const override { return reference_date() + 3650; }
    // Logs each time the base class asks for, and by how much, so the forward window can be
    // checked.
    double discount_impl(double t) const override {
        asked.push_back(t);
        return std::exp(-rate_ * t);
    }
    // Each query adds one to updates and, through the base discount calling discount_impl, one
    // entry to asked; the counts stay equal.
    double discount(double t, bool extrapolate = false) const override {
        ++updates;
        return YieldTermStructure::discount(t, extrapolate);
    }

    // Mutable because every query is const.
    mutable std::vector<double> asked;
    mutable int updates = 0;

  private:
    double rate_;
};

const DayCounter act365 = DayCounter::actual365_fixed();
const DayCounter act360 = DayCounter::actual360();
constexpr auto continuous = Compounding::Continuous;
constexpr auto annual = Frequency::Annual;

class FlatFivePercent : public ::testing::Test {
  protected:
    const Date reference{7, 3, 2025};
    const double rate = 0.05;
    // Built with Actual/365 (Fixed), the counter every date below is turned into a time with.
    RecordingCurve curve{reference, rate, act365};
};

TEST_F(FlatFivePercent, ZeroAndForwardRatesReproduceTheRateAtEveryTime) {
    for (double t : {0.0, 0.0001, 0.5, 1.0, 7.25, 10.0}) {
        EXPECT_NEAR(curve.zero_rate(t, continuous, annual).rate(), rate, 1e-12) << t;
        // An instantaneous forward is a finite difference over a 0.0001 step, hence the looser
        // tolerance than for the half-year forward.
        EXPECT_NEAR(curve.forward_rate(t, t, continuous, annual).rate(), rate, 1e-10) << t;
        EXPECT_NEAR(curve.forward_rate(t, t + 0.5, continuous, annual, true).rate(), rate, 1e-12) << t;
    }
    // Annual compounding: (1 + r_a) = e^r.
    EXPECT_NEAR(curve.zero_rate(3.0, Compounding::Compounded, annual).rate(), std::expm1(rate), 1e-12);
    // Simple over half a year: (e^(r/2) - 1) / 0.5.
    EXPECT_NEAR(curve.forward_rate(1.0, 1.5, Compounding::Simple, annual).rate(), std::expm1(rate * 0.5) / 0.5,
                1e-12);
}

TEST_F(FlatFivePercent, ZeroTimeIsReadOneStepAhead) {
    const InterestRate at_zero = curve.zero_rate(0.0, continuous, annual);
    // A zero rate at time 0 would divide by zero, so it is read at 0.0001 instead, giving exactly
    // the same rate.
    EXPECT_EQ(at_zero.rate(), curve.zero_rate(0.0001, continuous, annual).rate());
    // Negative zero takes the same path.
    EXPECT_EQ(curve.zero_rate(-0.0, continuous, annual).rate(), at_zero.rate());
    EXPECT_EQ(at_zero.day_counter(), act365);

    // At the reference date the time is zero, so the rate matches time 0; only the day counter
    // passed in is attached.
    const InterestRate at_reference = curve.zero_rate_date(reference, act360, continuous, annual);
    EXPECT_EQ(at_reference.rate(), at_zero.rate());
    EXPECT_EQ(at_reference.day_counter(), act360);
    // Elsewhere the rate is implied over the caller's year fraction: the
    // curve's 365 days are 365/360 of Actual/360's years.
    const Date year_on = reference + 365;
    EXPECT_NEAR(curve.zero_rate_date(year_on, act360, continuous, annual).rate(), rate * 360.0 / 365.0, 1e-12);
}

TEST_F(FlatFivePercent, InstantaneousForwardWindowStartsHalfAStepBefore) {
    curve.forward_rate(0.0, 0.0, continuous, annual);
    // At zero the window cannot start before the reference, so it runs from 0 to 0.0001.
    EXPECT_EQ(curve.asked, (std::vector<double>{0.0, 0.0001}));
    curve.asked.clear();
    curve.forward_rate(1.0, 1.0, continuous, annual);
    // Elsewhere the window is centred: t - 0.00005 to t + 0.00005.
    EXPECT_EQ(curve.asked, (std::vector<double>{1.0 - 0.00005, 1.0 - 0.00005 + 0.0001}));

    // At the maximum time the window may end past it; beyond, only when
    // extrapolating.
    EXPECT_NO_THROW(curve.forward_rate(10.0, 10.0, continuous, annual));
    // Beyond the maximum time the range check refuses it unless extrapolation is asked for.
    EXPECT_EQ(error_text([&] { curve.forward_rate(10.5, 10.5, continuous, annual); }),
              "time (10.5) is past max curve time (10)");
    EXPECT_NO_THROW(curve.forward_rate(10.5, 10.5, continuous, annual, true));

    const Date last = reference + 3650;
    curve.asked.clear();
    EXPECT_NEAR(curve.forward_rate_dates(last, last, act360, continuous, annual).rate(), rate, 1e-10);
    // The last date is 10 years under the curve's own counter, not Actual/360, so the window
    // matches the one at t = 10.
    EXPECT_EQ(curve.asked.back(), 10.0 - 0.00005 + 0.0001);
    EXPECT_EQ(error_text([&] { curve.forward_rate_dates(last + 1, last + 1, act360, continuous, annual); }),
              "date (2035-03-06) is past max curve date (2035-03-05)");
    // Dates are checked against the reference date before any time is formed.
    EXPECT_EQ(error_text([&] { curve.forward_rate_dates(reference - 1, reference - 1, act360, continuous, annual); }),
              "date (2025-03-06) before reference date (2025-03-07)");
}

TEST_F(FlatFivePercent, ArgumentOrderIsCheckedBeforeAnyRange) {
    // The order check runs first. NaN fails the comparison, so it is reported as out of order.
    EXPECT_EQ(error_text([&] { curve.forward_rate(2.0, 1.5, continuous, annual); }), "t1 (2) >= t2 (1.5)");
    EXPECT_EQ(error_text([&] { curve.forward_rate(std::nan(""), 1.0, continuous, annual); }),
              "t1 (NaN) >= t2 (1)");
    // 20 is past the horizon and -1 is negative, but only the order is reported.
    EXPECT_EQ(error_text([&] { curve.forward_rate(20.0, -1.0, continuous, annual); }), "t1 (20) >= t2 (-1)");
    EXPECT_EQ(error_text([&] {
                  curve.forward_rate_dates(Date(1, 1, 2050), Date(1, 1, 2000), act365, continuous, annual);
              }),
              "2050-01-01 later than 2000-01-01");
    // None of these reached the discount function.
    EXPECT_TRUE(curve.asked.empty());
    EXPECT_EQ(error_text([&] {
                  // A negative period ends before it starts and is refused by the same date-order
                  // check.
                  curve.forward_rate_period(Date(1, 6, 2025), Period(-1, TimeUnit::Months), act365, continuous,
                                            annual);
              }),
              "2025-06-01 later than 2025-05-01");
}

TEST_F(FlatFivePercent, DatesAreCheckedAsTimes) {
    // The date becomes -1/365 under the curve's counter and is refused as a negative time.
    EXPECT_EQ(error_text([&] { curve.discount_date(reference - 1); }),
              format("negative time ({}) given", -1.0 / 365.0));
    EXPECT_EQ(error_text([&] { curve.discount_date(reference + 3651); }),
              format("time ({}) is past max curve time (10)", 3651.0 / 365.0));
    // 730 days are exactly 2.0 years.
    EXPECT_DOUBLE_EQ(curve.discount_date(reference + 730), std::exp(-rate * 2.0));
}

TEST_F(FlatFivePercent, PeriodsArePlainDateArithmetic) {
    // One month from 31 January ends on the last day of February.
    const Date jan31(31, 1, 2026);
    // Adding the month clips to the month's last day, 28 February 2026.
    EXPECT_EQ(curve.forward_rate_period(jan31, Period(1, TimeUnit::Months), act360, Compounding::Simple, annual)
                  .rate(),
              curve.forward_rate_dates(jan31, Date(28, 2, 2026), act360, Compounding::Simple, annual).rate());
    const Date start(15, 4, 2025);
    // A zero period gives the instantaneous forward at the start date.
    EXPECT_EQ(curve.forward_rate_period(start, Period(0, TimeUnit::Days), act360, continuous, annual).rate(),
              curve.forward_rate_dates(start, start, act360, continuous, annual).rate());
    // The rate is implied over the caller's year fraction and carries its
    // day counter.
    const InterestRate one_year = curve.forward_rate_period(start, Period(1, TimeUnit::Years), act360,
                                                             continuous, annual);
    EXPECT_NEAR(one_year.rate(), rate * 360.0 / 365.0, 1e-12);
    EXPECT_EQ(one_year.day_counter(), act360);
}

TEST_F(FlatFivePercent, FrequencyIsValidatedByTheRate) {
    // A compounded rate refuses NoFrequency and Once.
    EXPECT_EQ(error_text([&] { curve.zero_rate(1.0, Compounding::Compounded, Frequency::NoFrequency); }),
              "frequency not allowed for this interest rate");
    EXPECT_EQ(error_text([&] { curve.zero_rate(1.0, Compounding::Compounded, Frequency::Once); }),
              "frequency not allowed for this interest rate");
    // A simple rate takes NoFrequency and keeps it; over one year it is e^r - 1.
    const InterestRate simple = curve.zero_rate(1.0, Compounding::Simple, Frequency::NoFrequency);
    EXPECT_EQ(simple.frequency(), Frequency::NoFrequency);
    EXPECT_NEAR(simple.rate(), std::expm1(rate), 1e-12);
}

TEST_F(FlatFivePercent, EveryQueryGoesThroughTheReplaceableDiscount) {
    curve.zero_rate(1.0, continuous, annual);
    curve.zero_rate_date(reference + 100, act365, continuous, annual);
    curve.forward_rate(1.0, 2.0, continuous, annual);
    curve.forward_rate_dates(reference + 10, reference + 10, act365, continuous, annual);
    curve.forward_rate_period(reference + 10, Period(3, TimeUnit::Months), act365, continuous, annual);
    curve.discount_date(reference + 10);
    // 1 + 1 + 2 + 2 + 2 + 1: zero rates and discount_date read once, every forward twice,
    // including the instantaneous one at equal dates.
    EXPECT_EQ(curve.updates, 9);
    EXPECT_EQ(curve.asked.size(), 9u);
    EXPECT_EQ(curve.as_any(), nullptr);
}

TEST(YieldTermStructure, CurveWithoutDayCounterFailsBeforeLookingAtTheTime) {
    const RecordingCurve curve(Date(7, 3, 2025), 0.05, std::nullopt);
    const std::string message = "no day counter provided for this term structure";
    // The missing day counter is reported before the negative time, the reversed order, or the
    // date conversion could fail.
    EXPECT_EQ(error_text([&] { curve.zero_rate(-1.0, continuous, annual); }), message);
    EXPECT_EQ(error_text([&] { curve.forward_rate(2.0, 1.0, continuous, annual); }), message);
    EXPECT_EQ(error_text([&] { curve.discount_date(Date(7, 3, 2026)); }), message);
    EXPECT_TRUE(curve.asked.empty());
}

}  // namespace
}  // namespace kestrone
