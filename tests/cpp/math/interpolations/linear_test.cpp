/*
 * Tests the one-dimensional linear, log-linear and backward-flat interpolations built through
 * their factories. It covers node validation and which fault is reported first, the segment that
 * locate picks, values, derivatives and primitives with hand-worked numbers, and behaviour past
 * the ends with and without the extrapolation flag. Each error must match its exact text and come
 * from the expected source file.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "errors.hpp"
#include "math/interpolations/flat.hpp"
#include "math/interpolations/linear.hpp"
#include "math/interpolations/loglinear.hpp"

namespace {

using namespace kestrone;
using V = std::vector<double>;

// Used both as invalid nodes and as evaluation points.
const double nan = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();

// Runs `f`, which must throw a KestroneError with `message` raised from a file
// whose path contains `file`.
void expect_error(const std::function<void()>& f, const std::string& message,
                  const std::string& file) {
    try {
        f();
        ADD_FAILURE() << "no error, expected: " << message;
    } catch (const KestroneError& e) {
        EXPECT_EQ(e.message(), message);
        EXPECT_NE(std::string(e.file()).find(file), std::string::npos) << e.file();
    }
}

// The order is lengths, then point count, then finiteness of x and of y, then strict increase. The
// last case shows that a NaN y beats decreasing x.
TEST(InterpolationNodes, ValidationOrderAndMessages) {
    const std::string lin = "math/interpolations/linear";
    struct Case {
        V x, y;
        std::string message;
    } cases[] = {
        {{1, 2}, {3}, "x and y must have equal length (2 vs 1)"},
        {{}, {}, "linear interpolation needs at least 2 points, got 0"},
        {{1}, {1}, "linear interpolation needs at least 2 points, got 1"},
        {{0, 1, 1}, {1, 2, 3}, "x values must be strictly increasing"},
        {{0, nan}, {1, 2}, "x values must be finite, got NaN"},
        {{0, 1}, {1, inf}, "y values must be finite, got inf"},
        // Both bad: the x wins.
        {{0, -inf}, {nan, 1}, "x values must be finite, got -inf"},
        // Non-finite beats non-increasing.
        {{2, 1}, {1, nan}, "y values must be finite, got NaN"},
    };
    for (const auto& c : cases) {
        expect_error([&] { Linear{}.interpolate(c.x, c.y); }, c.message, lin);
    }
    // The flat scheme accepts a single node, so only an empty input fails its count check.
    expect_error([] { BackwardFlat{}.interpolate(V{}, V{}); },
                 "flat interpolation needs at least 1 point(s), got 0", "math/interpolations/flat");
    expect_error([] { BackwardFlat{}.interpolate(V{1, 0}, V{1, 2}); },
                 "x values must be strictly increasing", "math/interpolations/flat");
}

TEST(InterpolationNodes, LocatePutsInteriorNodesInTheSegmentOnTheirRight) {
    const V x{0, 1, 2};
    struct Case {
        double v;
        std::size_t i;
    } cases[] = {{-5, 0}, {0, 0}, {0.5, 0}, {1, 1}, {1.5, 1}, {2, 1}, {7, 1}};
    for (const auto& c : cases) EXPECT_EQ(locate(x, c.v), c.i) << c.v;

    // Every node and midpoint of a longer grid, against a linear scan.
    V grid;
    // The nodes k²·0.1 are unevenly spaced. The expected index min(k, n − 2) covers the last node,
    // which has no segment to its right.
    for (int k = 0; k < 31; ++k) grid.push_back(k * k * 0.1);
    for (std::size_t k = 0; k < grid.size(); ++k) {
        const std::size_t want = std::min(k, grid.size() - 2);
        EXPECT_EQ(locate(grid, grid[k]), want);
        if (k + 1 < grid.size()) {
            EXPECT_EQ(locate(grid, 0.5 * (grid[k] + grid[k + 1])), k);
        }
    }
}

TEST(LinearInterpolation, ValuesDerivativesAndPrimitive) {
    auto f = Linear{}.interpolate(V{0, 1, 2}, V{1, 3, 2});
    // The slopes are (3 − 1)/1 = 2 and (2 − 3)/1 = −1. The primitives at the nodes are the running
    // trapezoids 0, 2 and 2 + 2.5 = 4.5.
    EXPECT_EQ(f.slopes(), (V{2, -1}));
    EXPECT_EQ(f.primitives(), (V{0, 2, 4.5}));
    EXPECT_DOUBLE_EQ(f.value(0.5), 2.0);
    EXPECT_DOUBLE_EQ(f.value(1), 3.0);
    EXPECT_DOUBLE_EQ(f.value(0), 1.0);
    EXPECT_DOUBLE_EQ(f.value(2), 2.0);
    EXPECT_DOUBLE_EQ(f.derivative(0.5), 2.0);
    // At node 1 the slope is that of the segment on its right, −1. The last node keeps the last
    // segment's slope.
    EXPECT_DOUBLE_EQ(f.derivative(1), -1.0);
    EXPECT_DOUBLE_EQ(f.derivative(2), -1.0);
    // The area under 1 + 2x on [0, 0.5] is 0.5·(1 + 2)/2 = 0.75.
    EXPECT_DOUBLE_EQ(f.primitive(0.5), 0.75);
    EXPECT_DOUBLE_EQ(f.primitive(2), 4.5);

    const std::string lin = "math/interpolations/linear";
    expect_error([&] { f.value(3); }, "interpolation range is [0, 2]: extrapolation at 3 not allowed",
                 lin);
    expect_error([&] { f.primitive(-0.25); },
                 "interpolation range is [0, 2]: extrapolation at -0.25 not allowed", lin);
    expect_error([&] { f.derivative(nan); }, "interpolation cannot be evaluated at NaN", lin);
    // Linear continuation whatever the flag.
    EXPECT_DOUBLE_EQ(f.extrapolated_value(3), 1.0);
    EXPECT_DOUBLE_EQ(f.extrapolated_value(-1), -1.0);
    EXPECT_DOUBLE_EQ(f.extrapolated_value(1.5), 2.5);
    expect_error([&] { f.extrapolated_value(nan); }, "interpolation cannot be evaluated at NaN", lin);

    f.set_allow_extrapolation(true);
    EXPECT_DOUBLE_EQ(f.value(3), 1.0);
    // The integral of the continued last segment over [2, 3] is 1.5, giving 4.5 + 1.5 = 6. The
    // integral of 1 + 2x from 0 to −1 is 0.
    EXPECT_DOUBLE_EQ(f.primitive(3), 6.0);
    EXPECT_DOUBLE_EQ(f.value(-1), -1.0);
    EXPECT_DOUBLE_EQ(f.primitive(-1), 0.0);
    expect_error([&] { f.value(nan); }, "interpolation cannot be evaluated at NaN", lin);
}

TEST(LogLinearInterpolation, ValueAndDerivativeFollowTheExponential) {
    const double e = std::exp(1.0);
    auto f = LogLinear{}.interpolate(V{0, 1}, V{1, e});
    // ln y goes from 0 to 1, so the value is exp(x) and its derivative is value × slope 1, both
    // exp(0.5).
    EXPECT_NEAR(f.value(0.5), std::exp(0.5), 1e-15);
    EXPECT_NEAR(f.derivative(0.5), std::exp(0.5), 1e-15);
    EXPECT_DOUBLE_EQ(f.value(1), e);
    const std::string log = "math/interpolations/loglinear";
    expect_error([&] { f.value(2); }, "interpolation range is [0, 1]: extrapolation at 2 not allowed",
                 log);
    expect_error([&] { f.derivative(nan); }, "interpolation cannot be evaluated at NaN", log);
    f.set_allow_extrapolation(true);
    EXPECT_NEAR(f.value(2), e * e, 1e-14);

    // Discount factors: the log-linear value at mid-segment is the geometric mean.
    auto d = LogLinear{}.interpolate(V{0, 1, 3}, V{1, 0.9, 0.7});
    // At the segment midpoint, the mean of ln 0.9 and ln 0.7 gives the geometric mean.
    EXPECT_NEAR(d.value(2), std::sqrt(0.9 * 0.7), 1e-15);
}

TEST(LogLinearInterpolation, PositivityIsCheckedFirst) {
    const std::string log = "math/interpolations/loglinear";
    // Positivity is checked before the length check: unequal lengths with −1 still report −1. NaN
    // fails because NaN > 0 is false. An infinite y passes this check and is rejected by the
    // linear checks.
    expect_error([] { LogLinear{}.interpolate(V{0, 1}, V{1, 0}); },
                 "log-linear interpolation requires positive y values, got y[1] = 0", log);
    expect_error([] { LogLinear{}.interpolate(V{0, 1, 2}, V{1, -1}); },
                 "log-linear interpolation requires positive y values, got y[1] = -1", log);
    expect_error([] { LogLinear{}.interpolate(V{0, 1}, V{1, nan}); },
                 "log-linear interpolation requires positive y values, got y[1] = NaN", log);
    // The remaining checks are the linear ones, on ln y.
    expect_error([] { LogLinear{}.interpolate(V{0, 1}, V{1, inf}); },
                 "y values must be finite, got inf", "math/interpolations/linear");
    expect_error([] { LogLinear{}.interpolate(V{0, 1, 2}, V{1, 2}); },
                 "x and y must have equal length (3 vs 2)", "math/interpolations/linear");
}

TEST(BackwardFlatInterpolation, ValueTakesTheRightNodePrimitiveIntegratesIt) {
    auto f = BackwardFlat{}.interpolate(V{0, 1, 2}, V{5, 1, 3});
    // Each segment takes the level of its right node: 1 on (0, 1] and 3 on (1, 2]. The primitives
    // are 0, 1 and 1 + 3 = 4. The first node alone reads y[0] = 5.
    EXPECT_EQ(f.primitives(), (V{0, 1, 4}));
    struct Case {
        double v, value, primitive;
    } cases[] = {{0, 5, 0}, {0.5, 1, 0.5}, {1, 1, 1}, {1.5, 3, 2.5}, {2, 3, 4}};
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(f.value(c.v), c.value) << c.v;
        EXPECT_DOUBLE_EQ(f.primitive(c.v), c.primitive) << c.v;
    }
    const std::string flat = "math/interpolations/flat";
    expect_error([&] { f.primitive(2.5); },
                 "interpolation range is [0, 2]: extrapolation at 2.5 not allowed", flat);
    expect_error([&] { f.value(nan); }, "interpolation cannot be evaluated at NaN", flat);

    f.set_allow_extrapolation(true);
    EXPECT_DOUBLE_EQ(f.value(3), 3.0);
    // Past the last node the level stays 3, so the primitive is 4 + 3·1 = 7.
    EXPECT_DOUBLE_EQ(f.primitive(3), 7.0);
    // Left of the first node the value is y[0], but the primitive continues
    // with the first segment's level y[1].
    EXPECT_DOUBLE_EQ(f.value(-1), 5.0);
    // The value left of x0 is 5, but the primitive is −1·1 = −1.
    EXPECT_DOUBLE_EQ(f.primitive(-1), -1.0);
}

TEST(BackwardFlatInterpolation, SingleNode) {
    auto f = BackwardFlat{}.interpolate(V{1}, V{4});
    // A single node gives the range [1, 1], and the primitive is measured from that node.
    EXPECT_DOUBLE_EQ(f.value(1), 4.0);
    EXPECT_DOUBLE_EQ(f.primitive(1), 0.0);
    expect_error([&] { f.value(1.5); },
                 "interpolation range is [1, 1]: extrapolation at 1.5 not allowed",
                 "math/interpolations/flat");
    f.set_allow_extrapolation(true);
    EXPECT_DOUBLE_EQ(f.value(-7), 4.0);
    EXPECT_DOUBLE_EQ(f.value(9), 4.0);
    // The constant level 4 integrates to 4·(3 − 1) = 8 and 4·(0 − 1) = −4.
    EXPECT_DOUBLE_EQ(f.primitive(3), 8.0);
    EXPECT_DOUBLE_EQ(f.primitive(0), -4.0);
}

}  // namespace
