/*
 * Checks the two credit curves built from fixed nodes: a hazard-rate curve, and a default-density
 * curve with backward-flat or linear interpolation. Each test builds a curve from dated node
 * values under Actual/365 (Fixed). It then compares survival probability, hazard rate and default
 * density with values integrated by hand, both inside the node range and with extrapolation past
 * the last node. The failure tests read exception text through error_text. They pin the exact
 * message and, where several inputs are wrong, which check fires first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "termstructures/credit/interpolateddefaultdensitycurve.hpp"
#include "termstructures/credit/interpolatedhazardratecurve.hpp"
#include "testing/error_text.hpp"
#include "time/calendars/weekendsonly.hpp"

namespace kestrone {
namespace {

using testing::error_text;

const DayCounter act365 = DayCounter::actual365_fixed();
// Times 0, 1 and 2 under Actual/365 (Fixed).
const std::vector<Date> dates{Date(1, 1, 2025), Date(1, 1, 2026), Date(1, 1, 2027)};
// nan and inf feed the validation tests, which expect both to be refused like negative inputs.
const double nan = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();

// Backward flat means a node's rate covers the interval ending at that node, so survival is exp of
// minus the summed rate times length. For example, t = 1.5 gives exp(-(0.02 + 0.5 x 0.03)) =
// exp(-0.035) ≈ 0.96561, and t = 3 extrapolated gives exp(-(0.02 + 0.03 + 0.03)) = exp(-0.08).
TEST(InterpolatedHazardRateCurve, BackwardFlatRatesIntegrateExactly) {
    const InterpolatedHazardRateCurve curve(dates, {0.01, 0.02, 0.03}, act365);
    // extrapolate is set only for t = 3, the single case past the last node at time 2.
    struct Case {
        double t;
        bool extrapolate;
        double survival;
        double hazard;
    };
    // On (0, 1] the rate is 0.02, on (1, 2] 0.03, held beyond.
    const Case cases[] = {
        {0.0, false, 1.0, 0.01},
        {0.5, false, std::exp(-0.01), 0.02},
        {1.0, false, std::exp(-0.02), 0.02},
        {1.5, false, 0.9656054162575665, 0.03},
        {2.0, false, 0.951229424500714, 0.03},
        {3.0, true, 0.9231163463866358, 0.03},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(curve.survival_probability(c.t, c.extrapolate), c.survival, 1e-15) << c.t;
        // Hazard is compared exactly because it is a node value read back, not a computed
        // quantity.
        EXPECT_EQ(curve.hazard_rate(c.t, c.extrapolate), c.hazard) << c.t;
        // The density must equal the hazard times the survival, the product of the two expected
        // columns.
        EXPECT_NEAR(curve.default_density(c.t, c.extrapolate), c.hazard * c.survival, 1e-16) << c.t;
    }
    EXPECT_EQ(curve.survival_probability(0.0), 1.0);
    EXPECT_EQ(curve.max_date(), dates.back());
    EXPECT_EQ(curve.max_time(), 2.0);
    EXPECT_EQ(curve.reference_date(), dates.front());
    EXPECT_EQ(curve.times(), (std::vector<double>{0.0, 1.0, 2.0}));
    EXPECT_EQ(curve.nodes()[1], std::make_pair(dates[1], 0.02));
    EXPECT_EQ(dynamic_cast<const InterpolatedHazardRateCurve*>(curve.as_any()), &curve);
    EXPECT_TRUE(curve.jump_times().empty());
    // Without extrapolation, a time past max_time throws, and the message carries the maximum,
    // here 2.
    EXPECT_NE(error_text([&] { curve.survival_probability(3.0); }).find("is past max curve time (2)"),
              std::string::npos);
    // One day past the last date converts to a time just above 2, so the date overload fails the
    // same range check.
    EXPECT_NE(error_text([&] { curve.survival_probability_date(dates.back() + 1); }).find("is past max curve time"),
              std::string::npos);

    // The first node's rate enters no survival probability.
    const InterpolatedHazardRateCurve other_first(dates, {0.5, 0.02, 0.03}, act365);
    for (const double t : {0.25, 1.0, 1.75, 2.0})
        EXPECT_EQ(other_first.survival_probability(t), curve.survival_probability(t)) << t;
}

TEST(InterpolatedHazardRateCurve, OneNodeHoldsItsRateEverywhere) {
    // With a single node max_time is 0, so every positive time needs extrapolation; survival is
    // then exp(-0.05 t), for example exp(-0.35) at t = 7.
    const InterpolatedHazardRateCurve curve({dates[0]}, {0.05}, act365);
    EXPECT_EQ(curve.max_time(), 0.0);
    EXPECT_EQ(curve.survival_probability(0.0), 1.0);
    EXPECT_EQ(error_text([&] { curve.survival_probability(1.0); }), "time (1) is past max curve time (0)");
    for (const double t : {0.5, 1.0, 7.0}) {
        EXPECT_NEAR(curve.survival_probability(t, true), std::exp(-0.05 * t), 1e-15) << t;
        EXPECT_EQ(curve.hazard_rate(t, true), 0.05);
    }
}

TEST(InterpolatedHazardRateCurve, RefusesBadNodes) {
    EXPECT_EQ(error_text([&] { InterpolatedHazardRateCurve({}, {0.01}, act365); }), "not enough input dates given");
    EXPECT_EQ(error_text([&] { InterpolatedHazardRateCurve(dates, {0.01, 0.02}, act365); }),
              "dates/data count mismatch");
    EXPECT_EQ(error_text([&] { InterpolatedHazardRateCurve(dates, {0.01, -0.01, 0.02}, act365); }),
              "negative hazard rate");
    // NaN is refused with the same message as a negative rate.
    EXPECT_EQ(error_text([&] { InterpolatedHazardRateCurve(dates, {0.01, nan, 0.02}, act365); }),
              "negative hazard rate");
    // The message names the out-of-order date and the date it follows.
    EXPECT_EQ(error_text([&] {
                  InterpolatedHazardRateCurve({dates[0], dates[2], dates[1]}, {0.01, 0.02, 0.03}, act365);
              }),
              "dates not sorted: 2026-01-01 passed after 2027-01-01");
    // A zero rate keeps survival flat on its interval.
    const InterpolatedHazardRateCurve flat(dates, {0.0, 0.0, 0.01}, act365);
    EXPECT_EQ(flat.survival_probability(1.0), 1.0);
}

TEST(InterpolatedDefaultDensityCurve, BackwardFlatDensities) {
    // Survival is 1 minus the integrated density: 0.5 gives 1 - 0.5 x 0.2 = 0.9, 1.5 gives 0.8 -
    // 0.5 x 0.3 = 0.65, and 3 gives 0.5 - 0.3 = 0.2.
    const InterpolatedDefaultDensityCurve<BackwardFlat> curve(dates, {0.1, 0.2, 0.3}, act365);
    struct Case {
        double t;
        double survival;
    };
    // The first node's 0.1 enters nowhere; 0.3 is held beyond the last node.
    const Case cases[] = {{0.0, 1.0}, {0.5, 0.9}, {1.0, 0.8}, {1.5, 0.65}, {2.0, 0.5}, {3.0, 0.2}};
    for (const Case& c : cases) EXPECT_NEAR(curve.survival_probability(c.t, true), c.survival, 1e-15) << c.t;
    // The hazard is density over survival, here 0.2 / 0.8 = 0.25.
    EXPECT_NEAR(curve.hazard_rate(1.0), 0.2 / 0.8, 1e-15);
    // At t = 0 the density is the first node's own value, although that value enters no integral.
    EXPECT_EQ(curve.default_density(0.0), 0.1);
    EXPECT_EQ(curve.default_density(0.5), 0.2);
    EXPECT_EQ(curve.default_density(5.0, true), 0.3);
    // Once the density has integrated to 1: survival exactly 0, hazard 0.
    EXPECT_EQ(curve.survival_probability(4.0, true), 0.0);
    EXPECT_EQ(curve.default_probability(4.0, true), 1.0);
    EXPECT_EQ(curve.hazard_rate(4.0, true), 0.0);
    EXPECT_EQ(dynamic_cast<const InterpolatedDefaultDensityCurve<BackwardFlat>*>(curve.as_any()), &curve);
    // No calendar was passed, so the optional stays empty.
    EXPECT_FALSE(curve.calendar().has_value());

    // One date is enough for backward-flat densities.
    const InterpolatedDefaultDensityCurve<BackwardFlat> single({dates[0]}, {0.02}, act365, calendars::weekends_only());
    EXPECT_EQ(single.max_time(), 0.0);
    // Extrapolating the single density gives 1 - 2 x 0.02 = 0.96.
    EXPECT_NEAR(single.survival_probability(2.0, true), 0.96, 1e-15);
    EXPECT_EQ(single.calendar()->name(), calendars::weekends_only().name());
}

TEST(InterpolatedDefaultDensityCurve, LinearDensities) {
    const InterpolatedDefaultDensityCurve<Linear> curve(dates, {0.1, 0.2, 0.3}, act365);
    // Trapezoids: 0.15 over the first year, 0.25 over the second, then 0.3 a
    // year held flat.
    EXPECT_NEAR(curve.survival_probability(1.0), 0.85, 1e-15);
    EXPECT_NEAR(curve.survival_probability(2.0), 0.6, 1e-15);
    EXPECT_NEAR(curve.survival_probability(3.0, true), 0.3, 1e-15);
    // At 5, 0.3 - 2 x 0.3 is below zero, so survival is floored at 0.
    EXPECT_EQ(curve.survival_probability(5.0, true), 0.0);
    // The second-year trapezoid, 0.85 - 0.6.
    EXPECT_NEAR(curve.default_probability_between(1.0, 2.0), 0.25, 1e-15);
    // The density at 0.5 lies halfway between the nodes 0.1 and 0.2.
    EXPECT_NEAR(curve.default_density(0.5), 0.15, 1e-15);
    EXPECT_NEAR(curve.hazard_rate(1.0), 0.2 / 0.85, 1e-15);
    // At year 2 the node density 0.3 over survival 0.6 gives 0.5.
    EXPECT_NEAR(curve.hazard_rate_date(dates[2]), 0.3 / 0.6, 1e-15);
    EXPECT_NE(error_text([&] { curve.hazard_rate_date(dates[2] + 1); }).find("is past max curve time"),
              std::string::npos);
    // hazard_rate_impl can be called directly and rejects a negative time with its own message.
    EXPECT_EQ(error_text([&] { curve.hazard_rate_impl(-1.0); }), "negative time (-1) given");
}

TEST(InterpolatedDefaultDensityCurve, RefusesBadNodes) {
    using BF = InterpolatedDefaultDensityCurve<BackwardFlat>;
    using Lin = InterpolatedDefaultDensityCurve<Linear>;
    // Linear interpolation needs two nodes, so a single date fails here where BackwardFlat accepts
    // it.
    EXPECT_EQ(error_text([&] { Lin({dates[0]}, {0.1}, act365); }), "not enough input dates given");
    EXPECT_EQ(error_text([&] { BF({}, {}, act365); }), "not enough input dates given");
    EXPECT_EQ(error_text([&] { BF(dates, {0.1, 0.2}, act365); }), "dates/data count mismatch");
    // A negative, a NaN and an infinite density all give one message.
    for (const double bad : {-0.01, nan, inf})
        EXPECT_EQ(error_text([&] { Lin(dates, {0.1, bad, 0.2}, act365); }),
                  "default densities must be finite and nonnegative")
            << bad;
    // Negative zero passes the nonnegativity check and acts as zero.
    EXPECT_EQ(Lin(dates, {-0.0, 0.0, 0.1}, act365).survival_probability(1.0), 1.0);
    // The null date is found after the densities, before the date order.
    EXPECT_EQ(error_text([&] { Lin({dates[0], Date(), dates[1]}, {0.1, -1.0, 0.2}, act365); }),
              "default densities must be finite and nonnegative");
    // These dates are also out of order, yet the null date is reported first.
    EXPECT_EQ(error_text([&] { Lin({dates[2], Date(), dates[1]}, {0.1, 0.1, 0.2}, act365); }), "null curve date");
    EXPECT_EQ(error_text([&] { BF({dates[1], dates[0]}, {0.1, 0.2}, act365); }),
              "dates not sorted: 2025-01-01 passed after 2026-01-01");
}

}  // namespace
}  // namespace kestrone
