/*
 * Tests the zero-rate yield curve against its exact error messages and against closed-form
 * discount factors. The curve is built from dates, yields and Actual/365 (Fixed) on shared
 * fixtures whose node times are whole years. Construction checks run in a fixed order. Input rates
 * are stored converted to continuous compounding. Between nodes the rate is interpolated linearly,
 * and past the last node the last node's forward is held flat. The time and date range checks
 * follow the maximum date. A cubic variant is also checked on flat data and at its nodes.
 */
#include "termstructures/yields/zerocurve.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "testing/error_text.hpp"

namespace kestrone {
namespace {

using testing::error_text;

const DayCounter act365 = DayCounter::actual365_fixed();
const Date d0(2, 1, 2025);
// Node times 0, 1, 2 and 5 under Actual/365 (Fixed).
const std::vector<Date> dates{d0, d0 + 365, d0 + 730, d0 + 1825};

// Each case breaks only the first check it is meant to hit. With two dates and three values, the
// count mismatch is reported before the sort check. Two equal dates count as unsorted.
TEST(ZeroCurve, ConstructionChecksInOrder) {
    EXPECT_EQ(error_text([] { ZeroCurve({d0}, {0.01}, act365); }), "not enough input dates given");
    EXPECT_EQ(error_text([] { ZeroCurve({}, {}, act365); }), "not enough input dates given");
    EXPECT_EQ(error_text([] { ZeroCurve({d0, d0 + 1}, {0.01, 0.02, 0.03}, act365); }), "dates/data count mismatch");
    EXPECT_EQ(error_text([] { ZeroCurve({d0, d0}, {0.01, 0.02}, act365); }),
              "dates not sorted: 2025-01-02 passed after 2025-01-02");
    EXPECT_EQ(error_text([] {
                  // Compounded interest needs a real frequency, so NoFrequency is rejected here.
                  ZeroCurve({d0, d0 + 1}, {0.01, 0.02}, act365, std::nullopt, Compounding::Compounded,
                            Frequency::NoFrequency);
              }),
              "frequency not allowed for this interest rate");
    EXPECT_EQ(error_text([] { ZeroCurve({d0, d0 + 1}, {0.01, std::nan("")}, act365); }),
              "y values must be finite, got NaN");
    // Simple at -400% over one year: 1 + r t = -3.
    EXPECT_EQ(error_text([] {
                  // With t = 1, the factor is 1 + (-4)(1) = -3. The message reports the factor,
                  // the rate and the time.
                  ZeroCurve({d0, d0 + 365}, {0.01, -4.0}, act365, std::nullopt, Compounding::Simple,
                            Frequency::Annual);
              }),
              "non-positive compound factor (-3) for rate -4 at time 1");
}

// Node zero sits at time 0, so its rate is converted over one day (h = 1/365), not over zero time.
TEST(ZeroCurve, RatesAreConvertedToContinuousOnceWithNodeZeroOverOneDay) {
    const std::vector<double> yields{0.0123456789, 0.02, 0.0234567, 0.03};
    const ZeroCurve kept(dates, yields, act365, std::nullopt, Compounding::Continuous, Frequency::NoFrequency);
    // Continuous input goes through no conversion, so the stored values match exactly.
    EXPECT_EQ(kept.data(), yields);  // bit for bit

    const double r = 0.04;
    const ZeroCurve simple(dates, {r, r, r, r}, act365, std::nullopt, Compounding::Simple, Frequency::Annual);
    const double h = 1.0 / 365.0;
    // ln(1 + r h) loses about 1e-16 / h of its accuracy to the 1 it adds.
    EXPECT_NEAR(simple.data()[0], std::log1p(r * h) / h, 1e-12);
    for (std::size_t i = 1; i < dates.size(); ++i) {
        const double t = simple.times()[i];
        EXPECT_NEAR(simple.data()[i], std::log1p(r * t) / t, 1e-14) << t;
    }
    const ZeroCurve semiannual(dates, {r, r, r, r}, act365, std::nullopt, Compounding::Compounded,
                               Frequency::Semiannual);
    // Semiannual compounding at rate r gives (1 + r/2)^(2t), so the continuous rate is 2 ln(1 +
    // r/2) at any t, including t = 5.
    EXPECT_NEAR(semiannual.data()[3], 2.0 * std::log1p(r / 2.0), 1e-15);
}

TEST(ZeroCurve, DiscountsInsideAndBeyondTheNodes) {
    const std::vector<double> z{0.01, 0.02, 0.025, 0.04};
    const ZeroCurve curve(dates, z, act365);
    EXPECT_EQ(curve.discount(0.0), 1.0);
    EXPECT_EQ(curve.max_date(), dates.back());
    EXPECT_EQ(curve.times(), (std::vector<double>{0.0, 1.0, 2.0, 5.0}));
    for (std::size_t i = 1; i < z.size(); ++i)
        EXPECT_NEAR(curve.discount(curve.times()[i]), std::exp(-z[i] * curve.times()[i]), 1e-15);
    // Linear in the rate between the nodes.
    EXPECT_NEAR(curve.discount(1.5), std::exp(-0.0225 * 1.5), 1e-15);

    // Past the last node the forward of the last node is held flat:
    // z_n + t_n * slope = 0.04 + 5 * (0.015 / 3) = 0.065.
    EXPECT_NEAR(curve.forward_rate(6.0, 7.0, Compounding::Continuous, Frequency::Annual, true).rate(), 0.065, 1e-12);
    // The discount multiplies the node-5 factor exp(-0.04 * 5) by two further years at the flat
    // forward 0.065.
    EXPECT_NEAR(curve.discount(7.0, true), std::exp(-(0.04 * 5.0 + 0.065 * 2.0)), 1e-15);

    EXPECT_EQ(error_text([&] { curve.discount(5.5); }), "time (5.5) is past max curve time (5)");
    EXPECT_EQ(error_text([&] { curve.discount_date(dates.back() + 1); }),
              format("time ({}) is past max curve time (5)", 1826.0 / 365.0));
    EXPECT_EQ(error_text([&] { curve.forward_rate_dates(dates.back() + 1, dates.back() + 1, act365,
                                                        Compounding::Continuous, Frequency::Annual); }),
              "date (2030-01-02) is past max curve date (2030-01-01)");
    EXPECT_EQ(curve.as_any(), nullptr);
    EXPECT_EQ(curve.reference_date(), d0);
    EXPECT_EQ(curve.max_time(), curve.time_from_reference(curve.max_date()));
}

TEST(ZeroCurve, ExplicitMaximumDateMovesTheMaximumTimeToo) {
    // A bootstrap refitting the record may set a maximum date past the last
    // node; the time check must follow it, not the last node time.
    ZeroCurve curve(dates, {0.01, 0.02, 0.025, 0.04}, act365);
    // The stored curve is only reachable as const, so it is cast to set a maximum date 2190 days
    // out, which is time 6.0.
    const_cast<InterpolatedCurve<Linear>&>(curve.curve()).set_max_date(d0 + 2190);
    EXPECT_EQ(curve.max_date(), d0 + 2190);
    EXPECT_EQ(curve.max_time(), 6.0);
    EXPECT_NO_THROW(curve.discount(5.5));
    EXPECT_EQ(error_text([&] { curve.discount(6.5); }), "time (6.5) is past max curve time (6)");
}

TEST(ZeroCurve, NullFirstDateFailsEveryRangeCheckedQuery) {
    // Construction with a null first date succeeds. The failure only shows up on range-checked
    // queries such as discount and max_time.
    const ZeroCurve curve({Date(), d0}, {0.01, 0.02}, act365);
    const std::string message = "no reference date provided: construct with one or override reference_date";
    EXPECT_EQ(error_text([&] { curve.discount(0.5); }), message);
    EXPECT_EQ(error_text([&] { curve.max_time(); }), message);
}

TEST(ZeroCurve, FlatRatesDiscountAtThatRateEverywhere) {
    const double z = 0.03;
    // Both interpolations must reproduce a flat rate, including far past the last node (up to t =
    // 40) with extrapolation allowed.
    for (const auto& curve : {std::shared_ptr<YieldTermStructure>(new ZeroCurve(dates, {z, z, z, z}, act365)),
                              std::shared_ptr<YieldTermStructure>(new CubicZeroCurve(dates, {z, z, z, z}, act365))}) {
        for (double t : {0.25, 1.0, 3.3, 5.0, 8.0, 40.0})
            EXPECT_NEAR(curve->discount(t, true), std::exp(-z * t), 1e-14) << t;
    }
}

TEST(ZeroCurve, CubicCurvePassesThroughItsNodes) {
    const std::vector<double> z{0.01, 0.02, 0.025, 0.04};
    const CubicZeroCurve curve(dates, z, act365);
    // The loop starts at 1 because the discount at time 0 is 1 whatever the rate.
    for (std::size_t i = 1; i < z.size(); ++i)
        EXPECT_NEAR(curve.discount(curve.times()[i]), std::exp(-z[i] * curve.times()[i]), 1e-15);
    EXPECT_EQ(curve.as_any(), nullptr);
}

}  // namespace
}  // namespace kestrone
