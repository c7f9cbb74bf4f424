/*
 * Tests a volatility curve that turns one volatility per date into a total variance of vol squared
 * times t, puts a zero variance at time zero first, and interpolates variance linearly in time.
 * Volatility is read back as the root of variance over time. Past the last node, the answer
 * follows the chosen time-extrapolation rule and is reached only with permission. An optional flag
 * rejects decreasing variances at construction, while forward queries reject them whatever the
 * flag. The last test fixes the order in which construction errors are reported.
 */
#include "termstructures/volatility/equityfx/blackvariancecurve.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "errors.hpp"
#include "termstructures/volatility/equityfx/blackconstantvol.hpp"
#include "testing/error_text.hpp"
#include "testing/volatility.hpp"

namespace kestrone {
namespace {

using namespace testing;
using enum BlackVolTimeExtrapolation;

const Date reference(15, 1, 2025);
// Under Actual/365 (Fixed) these are exactly times 1, 2 and 4.
const Date year1 = reference + 365;
const Date year2 = reference + 730;
const Date year4 = reference + 1460;

// Nodes at times 1 and 2 with the default volatilities 0.2 and 0.3 give variances of 0.04 and
// 0.18, and force_monotone defaults to true.
BlackVarianceCurve two_nodes(BlackVolTimeExtrapolation rule, double v1 = 0.2, double v2 = 0.3,
                             bool force_monotone = true) {
    return BlackVarianceCurve(reference, {year1, year2}, {v1, v2}, act365, force_monotone, rule);
}

TEST(BlackVarianceCurve, OneNodeIsFlatFromTheReferenceDate) {
    const BlackVarianceCurve curve(reference, {year1}, {0.2}, act365, true);
    // A zero-time node with zero variance is placed before the given one.
    EXPECT_EQ(curve.times(), (std::vector<double>{0.0, 1.0}));
    EXPECT_EQ(curve.variances(), (std::vector<double>{0.0, 0.2 * 1.0 * 0.2}));
    EXPECT_EQ(curve.max_date(), year1);
    EXPECT_EQ(curve.max_time(), 1.0);
    for (double t : {0.0, 1e-6, 0.25, 1.0})
        for (double k : {-1e300, 0.0, 1.0, 1e300}) EXPECT_NEAR(curve.black_vol(t, k), 0.2, 1e-15) << t << " " << k;
    // At the reference date the volatility is taken at 1e-5.
    EXPECT_NEAR(curve.black_vol_date(reference, 1.0), 0.2, 1e-15);
    // Time zero gives a variance of exactly zero.
    EXPECT_EQ(curve.black_variance(0.0, 1.0), 0.0);
    // The strike plays no part in the answer, yet a NaN strike is still refused.
    EXPECT_EQ(error_text([&] { (void)curve.black_vol(0.5, nan); }), "strike (NaN) must be finite");
    EXPECT_EQ(error_text([&] { (void)curve.option_date_from_tenor(Period(1, TimeUnit::Years)); }),
              "no calendar provided for this volatility term structure");
    // This is not a constant-volatility structure, so the downcast through as_any yields null.
    EXPECT_EQ(dynamic_cast<const BlackConstantVol*>(curve.as_any()), nullptr);
}

TEST(BlackVarianceCurve, InterpolatesVarianceLinearlyInTime) {
    const BlackVarianceCurve curve = two_nodes(FlatVolatility);
    // Halfway between 0.04 and 0.18.
    EXPECT_NEAR(curve.black_variance(1.5, 1.0), 0.11, 1e-16);
    // The volatility is the root of the variance over time.
    EXPECT_NEAR(curve.black_vol(1.5, 1.0), std::sqrt(0.11 / 1.5), 1e-15);
    // At the node, 0.18 / 2 = 0.09, whose root is 0.3.
    EXPECT_NEAR(curve.black_vol(2.0, 1.0), 0.3, 1e-15);
    // The forward variance is (0.18 - 0.04) / (2 - 1) = 0.14.
    EXPECT_NEAR(curve.black_forward_vol(1.0, 2.0, 1.0), std::sqrt(0.14), 1e-15);
    // black_variance_from_vol squares the volatility of t' = 1e-5 but
    // multiplies by t itself.
    EXPECT_EQ(curve.black_variance_from_vol(0.0, 1.0), 0.0);
}

TEST(BlackVarianceCurve, TimeExtrapolationRules) {
    // Without permission every rule refuses time 3, and every rule answers at time 2.
    for (BlackVolTimeExtrapolation rule : {FlatVolatility, UseInterpolator, LinearVariance}) {
        const BlackVarianceCurve curve = two_nodes(rule);
        // Only a permission reaches past the last node.
        EXPECT_EQ(error_text([&] { (void)curve.black_vol(3.0, 1.0); }), "time (3) is past max curve time (2)") << rule;
        // Every rule answers up to the last node.
        EXPECT_NEAR(curve.black_variance(2.0, 1.0), 0.18, 1e-16) << rule;
    }
    const BlackVarianceCurve flat = two_nodes(FlatVolatility);
    // Flat volatility holds 0.3 past the last node, so the variance at time 3 is 0.09 * 3 = 0.27.
    EXPECT_NEAR(flat.black_vol(3.0, 1.0, true), 0.3, 1e-15);
    EXPECT_NEAR(flat.black_variance(3.0, 1.0, true), 0.27, 1e-15);

    const BlackVarianceCurve linear = two_nodes(LinearVariance);
    // The stored flag stands in for the per-call permission.
    linear.enable_extrapolation();
    // The line through (1, 0.04) and (2, 0.18) at 3.
    EXPECT_NEAR(linear.black_variance(3.0, 1.0), 0.32, 1e-15);
    EXPECT_NEAR(linear.black_vol(3.0, 1.0), std::sqrt(0.32 / 3.0), 1e-15);

    const BlackVarianceCurve refused = two_nodes(UseInterpolator);
    EXPECT_EQ(error_text([&] { (void)refused.black_vol(3.0, 1.0, true); }),
              "UseInterpolator time extrapolation needs an extrapolating interpolation, which the interpolation "
              "layer does not expose yet");
    // A central difference at the last node reaches just past it: the slope
    // 0.14 of the last segment on the left, 0.18 / 2 of the flat volatility
    // on the right, averaged.
    EXPECT_NEAR(flat.black_forward_vol(2.0, 2.0, 1.0), std::sqrt(0.115), 1e-9);
    // The same central difference under UseInterpolator crosses the last node into the refusing
    // rule, so it fails even though no permission was given.
    EXPECT_NE(error_text([&] { (void)refused.black_forward_vol(2.0, 2.0, 1.0); }), "<no error>");
}

TEST(BlackVarianceCurve, DecreasingVariances) {
    // Variances 0.09 then 0.08.
    EXPECT_EQ(error_text([] { (void)two_nodes(FlatVolatility, 0.3, 0.2); }), "variance must be non-decreasing");
    // With the flag off, the decreasing variances are accepted at construction.
    const BlackVarianceCurve loose = two_nodes(LinearVariance, 0.3, 0.2, false);
    // The variance is 0.2^2 * 2 = 0.08.
    EXPECT_NEAR(loose.black_variance(2.0, 1.0), 0.08, 1e-16);
    // The forward query still rejects the drop from 0.09 to 0.08.
    EXPECT_EQ(error_text([&] { (void)loose.black_forward_vol(1.0, 2.0, 1.0); }), "variances must be non-decreasing");
    // Linear-variance extrapolation continues the falling line past time 2, and that is rejected
    // too.
    EXPECT_EQ(error_text([&] { (void)loose.black_variance(2.5, 1.0, true); }), "variances must be non-decreasing");

    // Equal variances pass under the flag: 0.5^2 * 1 and 0.25^2 * 4 are both
    // exactly 0.25.
    const BlackVarianceCurve equal(reference, {year1, year4}, {0.5, 0.25}, act365, true);
    // A zero forward variance gives a zero forward volatility, not a failure.
    EXPECT_EQ(equal.black_forward_vol(1.0, 4.0, 1.0), 0.0);
    EXPECT_EQ(equal.black_forward_variance(1.0, 4.0, 1.0), 0.0);
}

TEST(BlackVarianceCurve, ConstructionMessagesInOrder) {
    struct Case {
        std::vector<Date> dates;
        std::vector<double> vols;
        bool force_monotone;
        std::string expected;
    };
    // The order of checks shows in the cases. A size mismatch is reported even with no dates, and
    // the reference date itself fails as a first date. A bad first date is reported before a NaN
    // volatility is looked at. With the flag on, a NaN variance fails the monotone check, while
    // with it off the interpolation's finiteness check reports it.
    const Case cases[] = {
        {{year1, year2}, {0.2}, true, "mismatch between date vector and black vol vector"},
        {{}, {0.2}, true, "mismatch between date vector and black vol vector"},
        {{}, {}, true, "no dates given"},
        {{reference, year1}, {0.2, 0.2}, true, "cannot have dates[0] <= referenceDate"},
        {{reference - 1}, {nan}, true, "cannot have dates[0] <= referenceDate"},
        {{year1, year1}, {0.2, 0.2}, true, "dates must be sorted unique!"},
        {{year2, year1}, {0.2, 0.2}, true, "dates must be sorted unique!"},
        // For each node the time is checked before the variance.
        {{year2, year1}, {0.3, 0.1}, true, "dates must be sorted unique!"},
        {{year1, year2}, {0.3, 0.2}, true, "variance must be non-decreasing"},
        {{year1, year2}, {0.2, nan}, true, "variance must be non-decreasing"},
        {{year1, year2}, {0.2, nan}, false, "y values must be finite, got NaN"},
        {{year1, year2}, {0.3, 0.2}, false, "<no error>"},
    };
    // Each case is built on its own and its first error text, or "<no error>", is compared, with
    // the case index printed on failure.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        EXPECT_EQ(error_text([&] { (void)BlackVarianceCurve(reference, c.dates, c.vols, act365, c.force_monotone); }),
                  c.expected)
            << "case " << i;
    }
}

}  // namespace
}  // namespace kestrone
