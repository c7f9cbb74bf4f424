#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "errors.hpp"
#include "testing/error_text.hpp"
#include "math/solvers1d/finitedifferencenewtonsafe.hpp"
#include "math/solvers1d/newtonsafe.hpp"

namespace {

using kestrone::testing::error_text;

using kestrone::FiniteDifferenceNewtonSafe;
using kestrone::KestroneError;
using kestrone::NewtonSafe;
using kestrone::Solver1D;

const double nan = std::numeric_limits<double>::quiet_NaN();

// The fixed point of the cosine (the Dottie number), 0.739085133215160641655...
constexpr double dottie = 0.7390851332151607;

template <class G>
auto recorded(std::vector<double>& points, G g) {
    return [&points, g](double x) {
        points.push_back(x);
        return g(x);
    };
}

Solver1D settings(std::uint64_t max_evaluations) {
    Solver1D s;
    s.max_evaluations = max_evaluations;
    return s;
}

std::string limit_message(std::uint64_t n) {
    return kestrone::format("maximum number of function evaluations ({}) exceeded", n);
}

// ---- finite-difference variant ------------------------------------------

FiniteDifferenceNewtonSafe fd_newton(std::uint64_t max_evaluations) {
    return FiniteDifferenceNewtonSafe(settings(max_evaluations));
}

TEST(FiniteDifferenceNewtonSafe, EvaluationCountsAndNoEvaluationAtTheRoot) {
    struct Case {
        const char* name;
        double (*f)(double);
        double x_min, x_max, guess, accuracy;
        std::uint64_t counted;
        double root;
    } cases[] = {
        {"x^2 - 2 from 1", [](double x) { return x * x - 2; }, 0, 2, 1, 1e-12, 11, std::sqrt(2.0)},
        {"x^2 - 2 from 1.5", [](double x) { return x * x - 2; }, 0, 2, 1.5, 1e-12, 8, std::sqrt(2.0)},
        {"cos x - x", [](double x) { return std::cos(x) - x; }, 0, 1, 0.5, 1e-10, 8, dottie},
    };
    for (const auto& c : cases) {
        std::vector<double> points;
        const double root =
            fd_newton(c.counted).solve(recorded(points, c.f), c.accuracy, c.guess, c.x_min, c.x_max);
        EXPECT_NEAR(root, c.root, c.accuracy) << c.name;
        EXPECT_EQ(points.size(), c.counted) << c.name;
        // The last evaluation was at the previous estimate.
        EXPECT_NE(points.back(), root) << c.name;
        EXPECT_EQ(error_text([&] { fd_newton(c.counted - 1).solve(c.f, c.accuracy, c.guess, c.x_min, c.x_max); }),
                  limit_message(c.counted - 1))
            << c.name;
    }
}

TEST(FiniteDifferenceNewtonSafe, FirstSlopeAndLinearObjective) {
    // On a line, with the guess within half the bracket of the root, the first
    // slope is exact and one Newton step lands on the root: four evaluations.
    std::vector<double> points;
    EXPECT_EQ(fd_newton(100).solve(recorded(points, [](double x) { return 2 * x - 1; }), 1e-12, 0.75, 0, 2), 0.5);
    EXPECT_EQ(points, std::vector<double>({0, 2, 0.75, 0.5}));

    // f = x^2 - 2 on [0, 2]: from the middle (1) the slope is taken towards
    // x_min, (f(0) - f(1)) / (0 - 1) = 1, and the Newton step goes to
    // 1 - (-1) / 1 = 2; from 1.2, nearer x_max, it is (2 - (-0.56)) / 0.8 = 3.2
    // and the step goes to 1.2 + 0.56 / 3.2 = 1.375.
    auto square = [](double x) { return x * x - 2; };
    points.clear();
    fd_newton(100).solve(recorded(points, square), 1e-12, 1, 0, 2);
    EXPECT_EQ(points[3], 2.0);
    points.clear();
    fd_newton(100).solve(recorded(points, square), 1e-12, 1.2, 0, 2);
    EXPECT_NEAR(points[3], 1.375, 1e-15);

    // With two evaluations allowed, the guess already exceeds the limit.
    points.clear();
    EXPECT_EQ(error_text([&] { fd_newton(2).solve(recorded(points, square), 1e-12, 1, 0, 2); }),
              limit_message(2));
    EXPECT_EQ(points.size(), 3u);
}

TEST(FiniteDifferenceNewtonSafe, KinkForcesBisectionAndAFarEndSecant) {
    // f falls from -1 at 0 to -2 at 1, then rises with slope 3 (root 5/3).
    // From guess 1 the secant slope towards x_min is -1, whose Newton step
    // would leave [0, 2]; the bisection lands back on 1, so the next slope is
    // taken against the far end 2, evaluated once more without being counted.
    // Then 1 again (counted), a bisection to 1.5 (the Newton step from 1
    // would not halve the last step) and Newton steps on the straight part.
    std::vector<double> points;
    auto f = recorded(points, [](double x) { return x <= 1 ? -1 - x : -2 + 3 * (x - 1); });
    const double root = fd_newton(100).solve(f, 1e-12, 1, 0, 2);
    EXPECT_NEAR(root, 5.0 / 3.0, 1e-12);
    ASSERT_GE(points.size(), 7u);
    EXPECT_EQ(std::vector<double>(points.begin(), points.begin() + 6),
              std::vector<double>({0, 2, 1, 2, 1, 1.5}));
    const std::uint64_t counted = points.size() - 1;
    auto g = [](double x) { return x <= 1 ? -1 - x : -2 + 3 * (x - 1); };
    EXPECT_NO_THROW(fd_newton(counted).solve(g, 1e-12, 1, 0, 2));
    EXPECT_EQ(error_text([&] { fd_newton(counted - 1).solve(g, 1e-12, 1, 0, 2); }), limit_message(counted - 1));
    // A NaN at the uncounted far-end evaluation is reported all the same.
    auto h = [&, n = 0](double x) mutable { return x == 2 && ++n == 2 ? nan : g(x); };
    EXPECT_EQ(error_text([&] { fd_newton(100).solve(h, 1e-12, 1, 0, 2); }),
              "function value must be finite, got f(2) = NaN");
}

// ---- analytic derivative ------------------------------------------------

NewtonSafe newton(std::uint64_t max_evaluations) { return NewtonSafe(settings(max_evaluations)); }

TEST(NewtonSafe, SquareRootOfTwo) {
    std::vector<double> values, derivatives;
    auto f = recorded(values, [](double x) { return x * x - 2; });
    auto df = recorded(derivatives, [](double x) { return 2 * x; });
    const double root = newton(8).solve(f, df, 1e-12, 1, 0, 2);
    EXPECT_NEAR(root, std::sqrt(2.0), 2.220446049250313e-16 * std::sqrt(2.0));
    // 0, 2, then 1, 1.5, 17/12 and three more iterates, each with its
    // derivative, then one value-only evaluation at the root.
    ASSERT_EQ(values.size(), 9u);
    EXPECT_EQ(std::vector<double>(values.begin(), values.begin() + 4), std::vector<double>({0, 2, 1, 1.5}));
    EXPECT_NEAR(values[4], 17.0 / 12.0, 1e-15);
    EXPECT_EQ(values.back(), root);
    EXPECT_EQ(derivatives.size(), 6u);
    EXPECT_EQ(std::vector<double>(values.begin() + 2, values.end() - 1), derivatives);

    EXPECT_EQ(error_text([] {
                  newton(7).solve([](double x) { return x * x - 2; }, [](double x) { return 2 * x; }, 1e-12, 1, 0, 2);
              }),
              limit_message(7));
}

TEST(NewtonSafe, ExactZerosSkipTheDerivative) {
    std::vector<double> values, derivatives;
    auto df = recorded(derivatives, [](double) { return 1.0; });
    // One Newton step from 0.25 lands on 0.5 where f is exactly zero.
    EXPECT_EQ(newton(100).solve(recorded(values, [](double x) { return x - 0.5; }), df, 1e-12, 0.25, 0, 2), 0.5);
    EXPECT_EQ(values, std::vector<double>({0, 2, 0.25, 0.5}));
    EXPECT_EQ(derivatives, std::vector<double>({0.25}));

    // A root at the guess: three value evaluations and no derivative.
    values.clear();
    derivatives.clear();
    EXPECT_EQ(newton(100).solve(recorded(values, [](double x) { return x - 0.5; }), df, 1e-12, 0.5, 0, 2), 0.5);
    EXPECT_EQ(values.size(), 3u);
    EXPECT_TRUE(derivatives.empty());
}

TEST(NewtonSafe, ZeroDerivativeBisectsAndBadDerivativesFail) {
    // f = x^2 - 1 on [-0.5, 2] has f'(0) = 0 at the guess: the next point is
    // the midpoint of the bracket, -0.5 + 2.5 / 2 = 0.75.
    std::vector<double> values;
    const double root = newton(100).solve(recorded(values, [](double x) { return x * x - 1; }),
                                          [](double x) { return 2 * x; }, 1e-12, 0, -0.5, 2);
    EXPECT_NEAR(root, 1.0, 1e-15);
    EXPECT_EQ(values[3], 0.75);

    EXPECT_EQ(error_text([] {
                  newton(100).solve([](double x) { return x * x - 2; }, [](double) { return nan; }, 1e-12, 1, 0, 2);
              }),
              "function derivative must be finite, got f'(1) = NaN");

    // An objective object with a derivative member.
    struct Square {
        double operator()(double x) const { return x * x - 3; }
        double derivative(double x) const { return 2 * x; }
    };
    EXPECT_NEAR(newton(100).solve(Square{}, 1e-14, 1, 0, 3), std::sqrt(3.0), 1e-14);
}

}  // namespace
