/*
 * Tests three 2D schemes: bilinear, backward-flat in x and linear in y, and the natural bicubic
 * spline. Each is checked on grids laid out with one z row per y node and one column per x node,
 * as tabulate builds them. The checks cover exactness, the extrapolation flag, clamped evaluation,
 * and the order, text and source file of the validation errors. The last test builds through
 * make_interpolation_2d, which maps a matrix indexed by (first, second) coordinate onto these
 * grids, and uses the Interpolation2D interface through the wrappers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "errors.hpp"
#include "math/interpolations/bicubic.hpp"
#include "math/interpolations/interpolation2d.hpp"

namespace {

using namespace kestrone;
using V = std::vector<double>;
using Grid = std::vector<std::vector<double>>;

// Used for the validation cases and for checks of evaluation at NaN.
const double nan = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();

// The expected file is passed in because errors here come from the bilinear, backward-flat,
// bicubic and cubic sources.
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

// z = 1 + 2x + 3y + 4xy is bilinear: reproduced exactly on every cell.
double bilinear_function(double x, double y) { return 1 + 2 * x + 3 * y + 4 * x * y; }

// z[j][i] = f(x[i], y[j]), which gives y.size() rows of x.size() values each.
Grid tabulate(const V& x, const V& y, double (*f)(double, double)) {
    Grid z(y.size(), V(x.size()));
    for (std::size_t j = 0; j < y.size(); ++j)
        for (std::size_t i = 0; i < x.size(); ++i) z[j][i] = f(x[i], y[j]);
    return z;
}

TEST(BilinearInterpolation, ExactOnBilinearData) {
    const V x{0, 0.5, 2, 3}, y{-1, 1, 1.5};
    BilinearInterpolation f(x, y, tabulate(x, y, bilinear_function));
    // The points mix node coordinates with interior ones on uneven cells. A bilinear function is
    // reproduced on each cell.
    for (double vx : {0.0, 0.2, 0.5, 1.3, 2.0, 3.0})
        for (double vy : {-1.0, 0.0, 1.0, 1.25, 1.5})
            EXPECT_NEAR(f.value(vx, vy), bilinear_function(vx, vy), 1e-13) << vx << "," << vy;
    // The 2 x 2 case: corners, and the mean of the corners at the centre.
    BilinearInterpolation square(V{0, 1}, V{0, 1}, Grid{{1, 2}, {3, 10}});
    EXPECT_EQ(square.value(1, 0), 2.0);
    EXPECT_EQ(square.value(0, 1), 3.0);
    EXPECT_DOUBLE_EQ(square.value(0.5, 0.5), 4.0);

    const std::string file = "math/interpolations/bilinear";
    // The range text gives the x interval first, then the y interval.
    expect_error([&] { f.value(3.5, 0); },
                 "interpolation range is [0, 3] x [-1, 1.5]: extrapolation at (3.5, 0) not allowed", file);
    expect_error([&] { f.value(1, nan); }, "interpolation cannot be evaluated at NaN", file);
    // Past the grid the end cells continue, or the point is clamped.
    EXPECT_DOUBLE_EQ(f.value_clamped(3.5, 2), bilinear_function(3, 1.5));
    expect_error([&] { f.value_clamped(nan, 0); }, "interpolation cannot be evaluated at NaN", file);
    f.set_allow_extrapolation(true);
    // Continuing the end cells keeps the same bilinear polynomial, so the function is matched
    // outside the grid too.
    EXPECT_NEAR(f.value(3.5, 2), bilinear_function(3.5, 2), 1e-12);
    EXPECT_NEAR(f.value(-1, -2), bilinear_function(-1, -2), 1e-12);
}

TEST(BilinearInterpolation, InteriorNodeUsesTheCellOnItsRight) {
    // Not bilinear across cells: the two cells meet at x = 1 with equal values.
    BilinearInterpolation f(V{0, 1, 2}, V{0, 1}, Grid{{0, 1, 5}, {0, 1, 5}});
    // At x = 1 the right cell is used. Both cells give 1 there, so points 1e-12 away differ only
    // by slope times distance, at most 4e-12.
    EXPECT_EQ(f.value(1, 0.5), 1.0);
    EXPECT_NEAR(f.value(1 - 1e-12, 0.5), 1.0, 1e-11);
    EXPECT_NEAR(f.value(1 + 1e-12, 0.5), 1.0, 1e-10);
}

TEST(BilinearInterpolation, GridChecks) {
    const std::string file = "math/interpolations/bilinear";
    struct Case {
        V x, y;
        Grid z;
        const char* message;
    } cases[] = {
        {{0}, {0, 1}, {{1}, {2}}, "bilinear interpolation needs at least 2 x points, got 1"},
        {{0, inf}, {0, 1}, {}, "x values must be finite, got inf"},
        {{1, 0}, {0, 1}, {}, "x values must be strictly increasing"},
        {{0, 1}, {0}, {}, "bilinear interpolation needs at least 2 y points, got 1"},
        {{0, 1}, {0, 0}, {}, "y values must be strictly increasing"},
        {{0, 1}, {0, 1, 2}, {{1, 2}, {3, 4}}, "z must have one row per y node (2 rows vs 3 y values)"},
        {{0, 1, 2}, {0, 1}, {{1, 2, 3}, {3, 4}}, "z row 1 must have one column per x node (2 vs 3)"},
        {{0, 1}, {0, 1}, {{1, 2}, {3, nan}}, "z values must be finite, got z[1][1] = NaN"},
    };
    for (const auto& c : cases)
        expect_error([&] { BilinearInterpolation(c.x, c.y, c.z); }, c.message, file);
    // Backward-flat keeps the 2-point rule but raises it with its own wording and from its own
    // source.
    expect_error([] { BackwardFlatLinearInterpolation(V{0}, V{0, 1}, Grid{{1}, {2}}); },
                 "backward-flat linear interpolation needs at least 2 x points, got 1",
                 "math/interpolations/backwardflatlinear");
}

TEST(BackwardFlatLinearInterpolation, ColumnOfTheFirstNodeAtOrAfterX) {
    // Columns 10, 20, 30 at x = 1, 2, 3; linear in y between rows 0 and 1.
    BackwardFlatLinearInterpolation f(V{1, 2, 3}, V{0, 1}, Grid{{10, 20, 30}, {11, 22, 33}});
    struct Case {
        double x, want;
    } cases[] = {{1, 10}, {1.000001, 20}, {2, 20}, {2.5, 30}, {3, 30}};
    for (const auto& c : cases) EXPECT_EQ(f.value(c.x, 0), c.want) << c.x;
    // In y the value is linear between rows: halfway between 20 and 22 is 21.
    EXPECT_DOUBLE_EQ(f.value(2, 0.5), 21.0);
    expect_error([&] { f.value(0.5, 0); },
                 "interpolation range is [1, 3] x [0, 1]: extrapolation at (0.5, 0) not allowed",
                 "math/interpolations/backwardflatlinear");
    // Clamping x = 7 gives the last column.
    EXPECT_EQ(f.value_clamped(7, 0), 30.0);
    f.set_allow_extrapolation(true);
    EXPECT_EQ(f.value(0.5, 0), 10.0);
    EXPECT_EQ(f.value(9, 0), 30.0);
    // With the flag on, x outside the grid keeps the end columns, while y continues the row line:
    // 30 + 2·(33 − 30) = 36.
    EXPECT_DOUBLE_EQ(f.value(3, 2), 36.0);  // linear continuation in y
}

TEST(BicubicSpline, NaturalSplinesInBothDirections) {
    // Rows are multiples of (0, 1, 4) over x = 0, 1, 2, whose natural spline
    // is 0.3125 at x = 0.5; along two y nodes the spline is a straight line.
    const BicubicSpline f(V{0, 1, 2}, V{0, 1}, Grid{{0, 1, 4}, {0, 2, 8}});
    // Row 0 matches the natural spline on (0, 0), (1, 1), (2, 4), which is 0.3125 at 0.5. Row 1 is
    // double, so y = 0.5 gives 1.5·0.3125.
    EXPECT_NEAR(f.value(0.5, 0), 0.3125, 1e-15);
    EXPECT_NEAR(f.value(0.5, 0.5), 0.3125 * 1.5, 1e-15);
    EXPECT_NEAR(f.value(1, 1), 2.0, 1e-15);

    // Smooth data on a fine grid, and the grid values at the nodes.
    V x, y;
    for (int i = 0; i <= 20; ++i) x.push_back(i * 0.1);
    for (int j = 0; j <= 15; ++j) y.push_back(j * 0.1);
    auto smooth = [](double a, double b) { return std::sin(a) * std::cos(b) + 0.5 * a * b; };
    // The grid has 21 × 16 nodes spaced 0.1 apart. A node value must match to 1e-14, and off-node
    // points must match the smooth function within 2e-4.
    const BicubicSpline g(x, y, tabulate(x, y, smooth));
    EXPECT_NEAR(g.value(x[7], y[4]), smooth(x[7], y[4]), 1e-14);
    for (double a = 0.25; a < 1.9; a += 0.3)
        for (double b = 0.25; b < 1.4; b += 0.3) EXPECT_NEAR(g.value(a, b), smooth(a, b), 2e-4);

    const std::string file = "math/interpolations/bicubic";
    expect_error([&] { g.value(2.5, 0); },
                 "interpolation range is [0, 2] x [0, 1.5]: extrapolation at (2.5, 0) not allowed", file);
    expect_error([] { BicubicSpline(V{0, 1}, V{0}, Grid{{1, 2}}); },
                 "bicubic spline needs at least 2 y points, got 1", file);
    expect_error([] { BicubicSpline(V{0, 1}, V{0, 1}, Grid{{1, 2}}); },
                 "z must have one row per y node (1 rows vs 2 y values)", file);
    // Row checks are those of the cubic interpolation.
    expect_error([] { BicubicSpline(V{0, 1}, V{0, 1}, Grid{{1, 2}, {1}}); },
                 "x and y must have equal length (2 vs 1)", "math/interpolations/cubic");
}

TEST(Interpolation2D, GridChoiceAndInterface) {
    // Three first coordinates (rows), two second coordinates (columns).
    const Matrix m = Matrix::from_rows({{1, 2}, {3, 4}, {5, 6}});
    const V first{10, 20, 30}, second{0.5, 1.5};
    // With both flags false this gives a bilinear grid. Its x nodes are the second coordinates and
    // its y nodes the first, so the matrix rows become z rows.
    const auto bilinear = make_interpolation_2d(first, second, m, false, false);
    const auto& b = std::get<BilinearInterpolation>(bilinear.kind());
    EXPECT_EQ(b.x(), second);
    EXPECT_EQ(b.y(), first);
    EXPECT_FALSE(b.allow_extrapolation());
    // First = 15 is halfway between rows 10 and 20, and second = 1.0 is halfway between columns
    // 0.5 and 1.5. The value is the mean of 1, 2, 3 and 4, which is 2.5. (40, 2.0) clamps to the
    // last row and last column, giving 6.
    EXPECT_DOUBLE_EQ(bilinear.value(15, 1.0), 2.5);
    EXPECT_EQ(bilinear.value_clamped(40, 2.0), 6.0);

    // With both flags true this gives backward-flat, on the first coordinate, with extrapolation
    // already allowed.
    const auto flat = make_interpolation_2d(first, second, m, true, true);
    const auto& f = std::get<BackwardFlatLinearInterpolation>(flat.kind());
    EXPECT_EQ(f.x(), first);
    EXPECT_TRUE(f.allow_extrapolation());
    // Backward-flat in the first coordinate: 15 takes the row of 20.
    EXPECT_DOUBLE_EQ(flat.value(15, 1.0), 3.5);

    // Both wrappers hold the same grid z = x + 2y. The flat one clamps (2, 2) to the corner value
    // 3. The plain one throws until extrapolation is allowed, and then gives 2 + 4 = 6.
    BilinearInterpolation2D plain(BilinearInterpolation(V{0, 1}, V{0, 1}, Grid{{0, 1}, {2, 3}}));
    FlatBilinearInterpolation2D clamped(BilinearInterpolation(V{0, 1}, V{0, 1}, Grid{{0, 1}, {2, 3}}));
    const Interpolation2D& i1 = plain;
    const Interpolation2D& i2 = clamped;
    // The upper end node counts as in range, and NaN does not.
    EXPECT_TRUE(i1.is_in_range(1, 0));
    EXPECT_FALSE(i1.is_in_range(nan, 0));
    EXPECT_EQ(i1.x_max(), 1.0);
    EXPECT_EQ(i2.value(2, 2), 3.0);
    EXPECT_THROW(i1.value(2, 2), KestroneError);
    // The flag is set on the wrapper and is seen through the base-class reference.
    plain.set_allow_extrapolation(true);
    EXPECT_DOUBLE_EQ(i1.value(2, 2), 6.0);
}

}  // namespace
