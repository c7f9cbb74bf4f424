// Rebuilding an interpolation in place, as bootstrapped curves do at every
// trial node value: the result equals a fresh build on the same nodes, a
// refused rebuild leaves the interpolation whole, and a rebuild on no more
// nodes than before keeps the storage.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "errors.hpp"
#include "math/interpolations/convexmonotone.hpp"
#include "math/interpolations/cubic.hpp"
#include "math/interpolations/flat.hpp"
#include "math/interpolations/linear.hpp"
#include "math/interpolations/loglinear.hpp"
#include "testing/error_text.hpp"

namespace {

using namespace kestrone;
using kestrone::testing::error_text;
using V = std::vector<double>;

const double nan = std::numeric_limits<double>::quiet_NaN();

// The value a curve reads from each kind: the function itself, or its
// integral for the kinds that carry one and no derivative.
template <class I>
double probe(const I& i, double x) {
    if constexpr (requires { i.derivative(x); })
        return i.value(x) + 1000.0 * i.derivative(x);
    else
        return i.value(x) + 1000.0 * i.primitive(x);
}

template <class Factory>
class Reinterpolate : public ::testing::Test {};

using Factories = ::testing::Types<Linear, LogLinear, BackwardFlat, Cubic, ConvexMonotone>;
TYPED_TEST_SUITE(Reinterpolate, Factories);

TYPED_TEST(Reinterpolate, EqualsAFreshBuildKeepsStorageAndSurvivesARefusal) {
    const TypeParam factory{};
    const V x{0.0, 0.5, 1.0, 2.0, 3.5};
    const V y1{0.030, 0.031, 0.035, 0.032, 0.040};
    const V y2{0.020, 0.028, 0.026, 0.037, 0.030};
    auto interpolation = factory.interpolate(x, y1);
    const double* storage = interpolation.x().data();

    // A rebuild on the first three nodes, then on all five: both agree with
    // fresh builds to the last bit.
    for (std::size_t k : {std::size_t{3}, std::size_t{5}}) {
        const std::span<const double> xs(x.data(), k), ys(y2.data(), k);
        factory.reinterpolate(interpolation, xs, ys);
        const auto fresh = factory.interpolate(xs, ys);
        ASSERT_EQ(interpolation.x().size(), k);
        for (double t = 0.0; t <= x[k - 1]; t += 0.125) EXPECT_EQ(probe(interpolation, t), probe(fresh, t)) << t;
    }
    EXPECT_EQ(interpolation.x().data(), storage);

    // A NaN value is refused before anything is written.
    const V bad{0.020, 0.028, nan, 0.037, 0.030};
    const double before = probe(interpolation, 1.25);
    EXPECT_THROW(factory.reinterpolate(interpolation, x, bad), KestroneError);
    EXPECT_EQ(probe(interpolation, 1.25), before);
    EXPECT_EQ(interpolation.x().size(), 5u);
}

// A bootstrap trial moves one value on the same abscissae, and a new grid
// moves the abscissae under the same values: after each step the rebuilt
// interpolation agrees with a fresh build to the last bit (a kind that
// keeps work from the previous build must notice either move).
TYPED_TEST(Reinterpolate, EqualsAFreshBuildAfterOneValueOrOneAbscissaMoves) {
    const TypeParam factory{};
    V x{0.0, 0.5, 1.0, 2.0, 3.5};
    V y{0.030, 0.031, 0.035, 0.032, 0.040};
    auto interpolation = factory.interpolate(x, y);
    const auto expect_fresh = [&](const char* step) {
        factory.reinterpolate(interpolation, x, y);
        const auto fresh = factory.interpolate(x, y);
        for (double t = 0.0; t <= x.back(); t += 0.125)
            EXPECT_EQ(probe(interpolation, t), probe(fresh, t)) << step << " at " << t;
    };
    y[2] = 0.036;
    expect_fresh("value of node 2 moved");
    y[2] = 0.034;
    y[4] = 0.041;
    expect_fresh("values of nodes 2 and 4 moved");
    x[3] = 2.5;
    expect_fresh("abscissa of node 3 moved");
    expect_fresh("nothing moved");
}

TEST(Reinterpolate, RefusalsCarryTheConstructorsMessagesInItsOrder) {
    LinearInterpolation linear(V{0, 1}, V{1, 2});
    EXPECT_EQ(error_text([&] { linear.assign(V{0, 1, 2}, V{1, 2}); }), "x and y must have equal length (3 vs 2)");
    EXPECT_EQ(error_text([&] { linear.assign(V{0}, V{1}); }), "linear interpolation needs at least 2 points, got 1");
    EXPECT_EQ(error_text([&] { linear.assign(V{0, 0}, V{nan, 1}); }), "y values must be finite, got NaN");
    EXPECT_EQ(error_text([&] { linear.assign(V{0, 0}, V{1, 1}); }), "x values must be strictly increasing");

    // Log-linear checks positivity before the length.
    LogLinearInterpolation log_linear(V{0, 1}, V{1, 2});
    EXPECT_EQ(error_text([&] { log_linear.assign(V{0, 1, 2}, V{1, -2}); }),
              "log-linear interpolation requires positive y values, got y[1] = -2");
    EXPECT_EQ(error_text([&] { log_linear.assign(V{0, 1, 2}, V{1, 2}); }), "x and y must have equal length (3 vs 2)");
    EXPECT_EQ(error_text([&] { log_linear.assign(V{0, 1}, V{1, std::numeric_limits<double>::infinity()}); }),
              "y values must be finite, got inf");

    CubicOptions akima;
    akima.derivative_approx = CubicDerivativeApprox::Akima;
    CubicInterpolation cubic(V{0, 1, 2, 3}, V{0, 1, 0, 1}, akima);
    EXPECT_EQ(error_text([&] { cubic.assign(V{0, 1, 2}, V{0, 1, 0}); }),
              "Akima approximation requires at least 4 points, got 3");
    EXPECT_DOUBLE_EQ(cubic.value(3.0), 1.0);

    ConvexMonotoneInterpolation convex(V{0, 1, 2}, V{0.01, 0.02, 0.03}, 0.3, 0.7, true);
    EXPECT_EQ(error_text([&] { convex.assign(V{0, 1}, V{0.01, 0.02}, 0.3, 1.5, true); }),
              "monotonicity must lie between 0 and 1, got 1.5");
    EXPECT_EQ(convex.x().size(), 3u);
}

}  // namespace
