/*
 * Tests a forward curve built from dates and forward rates. It checks the input validation and
 * shows that discount factors integrate forwards held flat over each interval at the rate of the
 * interval's right-hand node. It also checks extrapolation past the last node and a curve with one
 * node.
 */
#include "termstructures/yields/forwardcurve.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "testing/error_text.hpp"

namespace kestrone {
namespace {

using testing::error_text;

const DayCounter act365 = DayCounter::actual365_fixed();
const Date d0(2, 1, 2025);

TEST(ForwardCurve, ConstructionNeedsOneNodePerForward) {
    EXPECT_EQ(error_text([] { ForwardCurve({}, {}, act365); }), "not enough input dates given");
    // Each date needs exactly one forward; two dates with one rate are refused.
    EXPECT_EQ(error_text([] { ForwardCurve({d0, d0 + 1}, {0.01}, act365); }), "dates/data count mismatch");
    EXPECT_EQ(error_text([] { ForwardCurve({d0 + 1, d0}, {0.01, 0.02}, act365); }),
              "dates not sorted: 2025-01-02 passed after 2025-01-03");
    EXPECT_NO_THROW(ForwardCurve({d0}, {0.01}, act365));
}

TEST(ForwardCurve, BackwardFlatForwardsIntegrateToDiscounts) {
    // Times 0, 1, 2; the first node's 0.05 never enters a discount factor.
    const ForwardCurve curve({d0, d0 + 365, d0 + 730}, {0.05, 0.02, 0.03}, act365);
    EXPECT_EQ(curve.discount(0.0), 1.0);
    // Inside [0, 1] the forward is 0.02: 0.02 * 0.5 = 0.01.
    EXPECT_NEAR(curve.discount(0.5), std::exp(-0.01), 1e-15);
    // 0.02 * 1 + 0.03 * 0.5 = 0.035.
    EXPECT_NEAR(curve.discount(1.5), std::exp(-0.035), 1e-15);
    // With extrapolation the last forward continues: 0.02 + 0.03 * 2 = 0.08.
    EXPECT_NEAR(curve.discount(3.0, true), std::exp(-0.08), 1e-15);
    EXPECT_EQ(error_text([&] { curve.discount(3.0); }), "time (3) is past max curve time (2)");

    // The instantaneous forward inside an interval is that interval's node,
    // up to rounding over the 0.0001 window.
    const auto instantaneous = [&](double t) {
        return curve.forward_rate(t, t, Compounding::Continuous, Frequency::Annual, true).rate();
    };
    EXPECT_NEAR(instantaneous(0.4), 0.02, 1e-11);
    EXPECT_NEAR(instantaneous(1.6), 0.03, 1e-11);
    EXPECT_NEAR(instantaneous(4.0), 0.03, 1e-11);
    EXPECT_EQ(dynamic_cast<const ForwardCurve*>(curve.as_any()), &curve);
}

TEST(ForwardCurve, SingleNodeHasZeroMaximumTime) {
    const ForwardCurve curve({d0}, {0.04}, act365);
    // A single node sits at time zero, so the max time is 0.
    EXPECT_EQ(curve.max_time(), 0.0);
    EXPECT_EQ(curve.max_date(), d0);
    // Extrapolating a single node uses its only forward, 0.04.
    EXPECT_NEAR(curve.discount(1.0, true), std::exp(-0.04), 1e-15);
    EXPECT_EQ(error_text([&] { curve.discount(1.0); }), "time (1) is past max curve time (0)");
}

}  // namespace
}  // namespace kestrone
