/*
 * Checks the cubic interpolation against hand-worked numbers. The node slopes of each local scheme
 * (Kruger, Parabolic, Harmonic, Fritsch-Butland, Akima) and of the spline end conditions are
 * compared. It also checks the errors raised for too few or badly ordered nodes, the tridiagonal
 * solver and the shape checks on the public building blocks. The last cases cover the Hyman filter
 * on monotone data and the slope at an interior node. All slope checks read derivative() at each
 * node, so they see the slope of the segment that locate picks for that node.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "errors.hpp"
#include "math/interpolations/cubic.hpp"

namespace {

using namespace kestrone;
using V = std::vector<double>;
using DA = CubicDerivativeApprox;
using BC = CubicBoundaryCondition;

// Part of the path that every error's file() must contain, so a message with the right text raised
// from another source still fails.
const std::string cubic_file = "math/interpolations/cubic";

// A normal return from f is a failure. A KestroneError must carry exactly this message. Any other
// exception type is not caught and reaches gtest as an uncaught exception.
void expect_error(const std::function<void()>& f, const std::string& message) {
    try {
        f();
        ADD_FAILURE() << "no error, expected: " << message;
    } catch (const KestroneError& e) {
        EXPECT_EQ(e.message(), message);
        EXPECT_NE(std::string(e.file()).find(cubic_file), std::string::npos) << e.file();
    }
}

// Only the approximation and the monotonic flag are set; every other field keeps its CubicOptions
// default.
CubicOptions local(DA approx, bool monotonic = false) {
    CubicOptions o;
    o.derivative_approx = approx;
    o.monotonic = monotonic;
    return o;
}

// The braced list passes, in order, the two end values, the Spline approximation, the two end
// conditions and false for monotonic.
CubicOptions spline(BC left, double lv, BC right, double rv) {
    return {lv, rv, DA::Spline, left, right, false};
}

// The node derivatives as the interpolation sees them: the slope at each node
// (the last one from the last segment's cubic).
void expect_node_slopes(const CubicInterpolation& f, const V& want, double tol = 1e-13) {
    // The loop runs over want, so a shorter want checks only the first nodes.
    for (std::size_t k = 0; k < want.size(); ++k)
        EXPECT_NEAR(f.derivative(f.x()[k]), want[k], tol) << "node " << k;
}

TEST(CubicInterpolation, LocalSchemesOnASquare) {
    const V x{0, 1, 2, 3}, y{0, 1, 4, 9};
    struct Case {
        DA approx;
        V t;
    } cases[] = {
        // Kruger: harmonic means inside, (3 S - t_inner) / 2 at the ends.
        {DA::Kruger, {0.75, 1.5, 3.75, 5.625}},
        // Parabolic is exact on a quadratic.
        {DA::Parabolic, {0, 2, 4, 6}},
        {DA::Harmonic, {0, 1.5, 3.75, 6}},
        {DA::FritschButland, {0, 1.8, 45.0 / 11.0, 6}},
    };
    for (const auto& c : cases) {
        // Prints the enum as an integer so that a failure names its scheme.
        SCOPED_TRACE(static_cast<int>(c.approx));
        CubicInterpolation f(x, y, local(c.approx));
        expect_node_slopes(f, c.t);
        // Whatever the slopes, every scheme must pass through the nodes.
        for (std::size_t k = 0; k < x.size(); ++k) EXPECT_DOUBLE_EQ(f.value(x[k]), y[k]);
    }
    // A quadratic with its exact node slopes is reproduced, also beyond the nodes.
    CubicInterpolation p(x, y, local(DA::Parabolic));
    // With slopes equal to 2x the segment cubic is x² itself, so x = 1.5 gives 2.25.
    EXPECT_NEAR(p.value(1.5), 2.25, 1e-14);
    // Without the flag, value(4) raises the range error shown in the two-node test.
    p.set_allow_extrapolation(true);
    // Past the ends the end segments' cubics continue, and both are x² here: 16 at 4, 1 at −1 and
    // slope −2 at −1.
    EXPECT_NEAR(p.value(4), 16.0, 1e-13);
    EXPECT_NEAR(p.value(-1), 1.0, 1e-13);
    EXPECT_NEAR(p.derivative(-1), -2.0, 1e-13);
}

// The secants are (1, −1, 1). Where they change sign the interior slopes are 0, and the ends are
// (3·1 − 0)/2 = 1.5. The Hermite cubic on [0, 1] with slopes 1.5 and 0 gives 1.5/8 + 1/2 = 11/16
// at 0.5.
TEST(CubicInterpolation, KrugerFlattensWhereSlopesChangeSign) {
    CubicInterpolation f(V{0, 1, 2, 3}, V{0, 1, 0, 1}, local(DA::Kruger));
    expect_node_slopes(f, {1.5, 0, 0, 1.5});
    EXPECT_DOUBLE_EQ(f.value(0.5), 11.0 / 16.0);
}

TEST(CubicInterpolation, AkimaFromItsEndAndInteriorFormulas) {
    // S = [1, -1, 1, -1]; worked from the end formulas (products of slopes)
    // and the weighted interior rule.
    CubicInterpolation f(V{0, 1, 2, 3, 4}, V{0, 1, 0, 1, 0}, local(DA::Akima));
    expect_node_slopes(f, {-0.5, -0.2, 0, -1.0 / 3.0, -1.25});
    // On a straight line every scheme keeps the line.
    CubicInterpolation line(V{0, 1, 3, 4}, V{1, 3, 7, 9}, local(DA::Akima));
    expect_node_slopes(line, {2, 2, 2, 2});
    EXPECT_DOUBLE_EQ(line.value(2), 5.0);
}

TEST(CubicInterpolation, TwoNodesGiveTheStraightLine) {
    auto f = Cubic{}.interpolate(V{0, 1}, V{1, 3});
    EXPECT_DOUBLE_EQ(f.value(0.25), 1.5);
    // c and d have one entry per segment, and both are zero on a straight line.
    EXPECT_EQ(f.c(), V{0});
    EXPECT_EQ(f.d(), V{0});
    expect_error([&] { f.value(2); }, "interpolation range is [0, 1]: extrapolation at 2 not allowed");
    f.set_allow_extrapolation(true);
    EXPECT_DOUBLE_EQ(f.value(2), 5.0);
    // Akima is left out because it needs at least 4 nodes.
    for (DA a : {DA::Parabolic, DA::FritschButland, DA::Harmonic}) {
        CubicInterpolation g(V{0, 1}, V{1, 3}, local(a));
        EXPECT_DOUBLE_EQ(g.value(0.25), 1.5);
    }
}

TEST(CubicInterpolation, SplineBoundaryConditions) {
    // Natural spline on (0,0), (1,1), (2,4): rows 2 t0 + t1 = 3,
    // t0 + 4 t1 + t2 = 12, t1 + 2 t2 = 9 give t = (0.5, 2, 3.5).
    CubicInterpolation natural(V{0, 1, 2}, V{0, 1, 4}, CubicOptions::natural_spline());
    expect_node_slopes(natural, {0.5, 2, 3.5});
    // The Hermite cubic with end values 0 and 1 and slopes 0.5 and 2 gives 0.5/8 + 1/2 − 2/8 =
    // 0.3125. The second segment gives 1/2 + 2/8 + 2 − 3.5/8 = 2.3125.
    EXPECT_NEAR(natural.value(0.5), 0.3125, 1e-15);
    EXPECT_NEAR(natural.value(1.5), 2.3125, 1e-15);

    // End conditions consistent with a polynomial of degree <= 3 reproduce it.
    struct Case {
        const char* name;
        V x;
        // The captureless lambdas in the table convert to this function pointer.
        double (*f)(double);
        CubicOptions options;
        V t;
    } cases[] = {
        {"clamped x^2", {0, 1, 2}, [](double v) { return v * v; },
         spline(BC::FirstDerivative, 0, BC::FirstDerivative, 4), {0, 2, 4}},
        {"second derivative 2 on x^2", {0, 1, 2}, [](double v) { return v * v; },
         spline(BC::SecondDerivative, 2, BC::SecondDerivative, 2), {0, 2, 4}},
        {"clamped left, y''=18 right, x^3 on uneven nodes", {0, 0.5, 2, 3},
         [](double v) { return v * v * v; },
         spline(BC::FirstDerivative, 0, BC::SecondDerivative, 18), {0, 0.75, 12, 27}},
        {"Lagrange both ends on x^3", {0, 1, 2, 3}, [](double v) { return v * v * v; },
         spline(BC::Lagrange, 0, BC::Lagrange, 0), {0, 3, 12, 27}},
        // Not-a-knot on four nodes is the interpolating cubic itself.
        {"not-a-knot both ends on x^3 - 2x", {0, 1, 3, 4},
         [](double v) { return v * v * v - 2 * v; },
         spline(BC::NotAKnot, 0, BC::NotAKnot, 0), {-2, 1, 25, 46}},
        {"not-a-knot left, Lagrange right on x^3 - 2x", {0, 1, 3, 4, 4.5},
         [](double v) { return v * v * v - 2 * v; },
         spline(BC::NotAKnot, 0, BC::Lagrange, 0), {-2, 1, 25, 46, 58.75}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        V y;
        for (double v : c.x) y.push_back(c.f(v));
        CubicInterpolation s(c.x, y, c.options);
        expect_node_slopes(s, c.t, 1e-12);
        // A reproduced polynomial matches f everywhere, so the midpoint of the first segment is
        // compared with f itself.
        const double mid = 0.5 * (c.x[0] + c.x[1]);
        EXPECT_NEAR(s.value(mid), c.f(mid), 1e-13);
    }
}

TEST(CubicInterpolation, BoundaryConditionNodeCounts) {
    // Each side is checked on its own: swapping the two sides gives the same message. With two
    // points, not-a-knot on either side fails against its 3-point minimum. With three points,
    // Lagrange on either side fails against its 4-point minimum.
    expect_error([] { CubicInterpolation(V{0, 1, 2}, V{0, 1, 0}, local(DA::Akima)); },
                 "Akima approximation requires at least 4 points, got 3");
    expect_error(
        [] { CubicInterpolation(V{0, 1, 2}, V{0, 1, 0}, spline(BC::NotAKnot, 0, BC::NotAKnot, 0)); },
        "two not-a-knot spline boundary conditions require at least 4 points, got 3");
    expect_error(
        [] { CubicInterpolation(V{0, 1}, V{0, 1}, spline(BC::NotAKnot, 0, BC::FirstDerivative, 0)); },
        "the not-a-knot spline boundary condition requires at least 3 points, got 2");
    expect_error(
        [] { CubicInterpolation(V{0, 1}, V{0, 1}, spline(BC::SecondDerivative, 0, BC::NotAKnot, 0)); },
        "the not-a-knot spline boundary condition requires at least 3 points, got 2");
    expect_error(
        [] { CubicInterpolation(V{0, 1, 2}, V{0, 1, 0}, spline(BC::Lagrange, 0, BC::NotAKnot, 0)); },
        "the Lagrange spline boundary condition requires at least 4 points, got 3");
    expect_error(
        [] { CubicInterpolation(V{0, 1, 2}, V{0, 1, 0}, spline(BC::NotAKnot, 0, BC::Lagrange, 0)); },
        "the Lagrange spline boundary condition requires at least 4 points, got 3");
    // Node checks come first.
    expect_error([] { CubicInterpolation(V{0}, V{0}, local(DA::Akima)); },
                 "cubic interpolation needs at least 2 points, got 1");
    expect_error([] { CubicInterpolation(V{0, 2, 1}, V{0, 1, 0}, local(DA::Akima)); },
                 "x values must be strictly increasing");
}

TEST(CubicInterpolation, TridiagonalSolverRejectsExactZeroPivots) {
    // The one-entry vectors are the off-diagonals. The diagonal (0, 1) fails at once. For the
    // diagonal (1, 1), elimination leaves 1 − 1·1/1 = 0 at row 1.
    expect_error([] { solve_tridiagonal(V{1}, V{0, 1}, V{1}, V{1, 1}); },
                 "tridiagonal system is singular (zero pivot at row 0)");
    expect_error([] { solve_tridiagonal(V{1}, V{1, 1}, V{1}, V{1, 1}); },
                 "tridiagonal system is singular (zero pivot at row 1)");
    // [[2, 1], [1, 3]] t = [3, 5] has t = (0.8, 1.4).
    const V t = solve_tridiagonal(V{1}, V{2, 3}, V{1}, V{3, 5});
    EXPECT_NEAR(t[0], 0.8, 1e-15);
    EXPECT_NEAR(t[1], 1.4, 1e-15);
}

TEST(CubicInterpolation, BuildingBlocksStopOnMismatchedShapesInsteadOfReadingPastThem) {
    // Public building blocks: shapes that cannot come from valid nodes are a
    // broken precondition, not an out-of-bounds read.
    EXPECT_THROW(solve_tridiagonal(V{}, V{}, V{}, V{}), Stop);
    EXPECT_THROW(solve_tridiagonal(V{1}, V{2, 3}, V{}, V{3, 5}), Stop);
    EXPECT_THROW(solve_tridiagonal(V{1}, V{2, 3}, V{1}, V{3}), Stop);
    EXPECT_THROW(CubicInterpolation::approximate_derivatives(DA::Kruger, V{}, V{}), Stop);
    EXPECT_THROW(CubicInterpolation::approximate_derivatives(DA::Kruger, V{1}, V{1, 2}), Stop);
    EXPECT_THROW(CubicInterpolation::spline_derivatives(CubicOptions::natural_spline(), V{0, 1}, V{0},
                                                       V{1}, V{1}),
                 Stop);
    V t{1, 1};
    EXPECT_THROW(CubicInterpolation::hyman_filter(t, V{1}, V{}), Stop);
    // A one-row system is fine.
    EXPECT_EQ(solve_tridiagonal(V{}, V{2}, V{}, V{3}), V{1.5});
}

TEST(CubicInterpolation, HymanFilterKeepsMonotoneDataMonotone) {
    const V x{0, 1, 2, 3}, y{0, 0, 1, 1};
    CubicInterpolation plain(x, y, CubicOptions::natural_spline());
    expect_node_slopes(plain, {-1.0 / 3.0, 2.0 / 3.0, 2.0 / 3.0, -1.0 / 3.0});
    // The first segment goes from 0 to 0 with slopes −1/3 and 2/3. At 0.5 that gives −1/24 − 2/24
    // = −0.125.
    EXPECT_LT(plain.value(0.5), 0.0);  // the overshoot the filter removes

    CubicOptions o = CubicOptions::natural_spline();
    o.monotonic = true;
    CubicInterpolation filtered(x, y, o);
    // The filter sets every slope to 0 on this data, so each segment is a flat-ended cubic between
    // its node values.
    expect_node_slopes(filtered, {0, 0, 0, 0});
    double previous = filtered.value(0);
    for (double v = 0.05; v <= 3.0; v += 0.05) {
        const double now = filtered.value(v);
        // The 1e-15 slack absorbs rounding between neighbouring steps of 0.05.
        EXPECT_GE(now, previous - 1e-15);
        previous = now;
    }
    // A zero-slope cubic from 0 to 1 is exactly halfway at the segment's centre.
    EXPECT_DOUBLE_EQ(filtered.value(1.5), 0.5);
}

TEST(CubicInterpolation, InteriorNodeDerivativeMatchesBothSegments) {
    CubicInterpolation f(V{0, 0.5, 2, 3}, V{1, 0.3, 2, -1}, CubicOptions::natural_spline());
    const double h = 1e-7;
    // The node slope from the right-hand cubic equals the left-hand one's end slope.
    const double from_left = f.derivative(2 - h);
    // At 2 − 1e-7 the left cubic's slope is within about 1e-7 of its end slope, well inside 1e-5.
    EXPECT_NEAR(f.derivative(2), from_left, 1e-5);
    // At a node, derivative() returns the b coefficient of the segment that starts there.
    EXPECT_DOUBLE_EQ(f.derivative(2), f.b()[2]);
}

}  // namespace
