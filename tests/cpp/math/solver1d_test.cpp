#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "errors.hpp"
#include "testing/error_text.hpp"
#include "math/solver1d.hpp"

namespace {

using kestrone::testing::error_text;

using kestrone::KestroneError;
using kestrone::Solver1D;
using kestrone::SolverSetup;

const double nan = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();

// An objective that records where it was evaluated.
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

TEST(Solver1DValidation, MessagesInCheckOrder) {
    const double sub = std::numeric_limits<double>::denorm_min();
    struct Case {
        double accuracy, guess, x_min, x_max;
        const char* message;
    } cases[] = {
        {0.0, nan, inf, 1, "accuracy (0) must be finite and positive"},
        {-0.0, 0.5, 0, 1, "accuracy (-0) must be finite and positive"},
        {-1, 0.5, 0, 1, "accuracy (-1) must be finite and positive"},
                {nan, 0.5, 0, 1, "accuracy (NaN) must be finite and positive"},
        {inf, 0.5, 0, 1, "accuracy (inf) must be finite and positive"},
        {1e-8, nan, inf, 1, "guess (NaN) must be finite"},
        {1e-8, -inf, 0, 1, "guess (-inf) must be finite"},
        {1e-8, 0.5, inf, 1, "bracket endpoints must be finite, got [inf, 1]"},
        {1e-8, 0.5, 0, nan, "bracket endpoints must be finite, got [0, NaN]"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(error_text([&] { Solver1D::validate_inputs(c.accuracy, c.guess, c.x_min, c.x_max); }),
                  c.message);
    // A negative subnormal is as invalid as any negative accuracy.
    EXPECT_EQ(error_text([&] { Solver1D::validate_inputs(-sub, 0.5, 0, 1); }),
              kestrone::format("accuracy ({}) must be finite and positive", -sub));

    EXPECT_EQ(error_text([] { Solver1D::validate_stepped_inputs(nan, nan, nan); }),
              "accuracy (NaN) must be finite and positive");
    EXPECT_EQ(error_text([] { Solver1D::validate_stepped_inputs(1e-8, inf, nan); }),
              "guess (inf) must be finite");
    EXPECT_EQ(error_text([] { Solver1D::validate_stepped_inputs(1e-8, 1, nan); }),
              "step (NaN) must be finite");

    // The working accuracy never drops below machine epsilon; a positive
    // subnormal is a valid (if useless) request. The step's sign is free.
    EXPECT_EQ(Solver1D::validate_inputs(1e-20, 0, -1, 1), 2.220446049250313e-16);
    EXPECT_EQ(Solver1D::validate_inputs(sub, 0, -1, 1), 2.220446049250313e-16);
    EXPECT_EQ(Solver1D::validate_inputs(1e-6, 0, -1, 1), 1e-6);
    EXPECT_EQ(Solver1D::validate_stepped_inputs(1e-6, 0, -3), 1e-6);
}

TEST(Solver1DBracketedSetup, FailuresAndEarlyRoots) {
    struct Case {
        double lower, upper;  // NaN when absent
        double guess, x_min, x_max;
        double f_min, f_max;  // the objective's values at the two ends
        std::size_t evaluations;
        const char* message;
    } cases[] = {
        {nan, nan, 1, 1, 1, -1, 1, 0, "invalid range: x_min (1) >= x_max (1)"},
        {nan, nan, 1, 2, 1, -1, 1, 0, "invalid range: x_min (2) >= x_max (1)"},
        {0, nan, 0.5, -1, 1, -1, 1, 0, "x_min (-1) < enforced lower bound (0)"},
        {nan, 0.5, 0.5, 0, 1, -1, 1, 0, "x_max (1) > enforced upper bound (0.5)"},
        {nan, nan, 0.5, 0, 1, 1, 2, 2, "root not bracketed: f[0, 1] -> [1, 2]"},
        {nan, nan, 0.5, 0, 1, -1, -2.5, 2, "root not bracketed: f[0, 1] -> [-1, -2.5]"},
        {nan, nan, 0.5, 0.5, 1, -1, 1, 2, "guess (0.5) < x_min (0.5)"},
        {nan, nan, 0.25, 0.5, 1, -1, 1, 2, "guess (0.25) < x_min (0.5)"},
        {nan, nan, 1, 0.5, 1, -1, 1, 2, "guess (1) > x_max (1)"},
        {nan, nan, 0.5, 0, 1, nan, 1, 1, "function value must be finite, got f(0) = NaN"},
        {nan, nan, 0.5, 0, 1, -1, -inf, 2, "function value must be finite, got f(1) = -inf"},
        // Bounds that the bracket touches are allowed.
        {0, 1, 0.5, 0, 1, -1, 1, 2, "<no error>"},
    };
    for (const auto& c : cases) {
        Solver1D s = settings(100);
        if (!std::isnan(c.lower)) s.lower_bound = c.lower;
        if (!std::isnan(c.upper)) s.upper_bound = c.upper;
        std::vector<double> points;
        auto f = recorded(points, [&](double x) { return x == c.x_min ? c.f_min : c.f_max; });
        EXPECT_EQ(error_text([&] { s.prepare_bracketed_solve(f, c.guess, c.x_min, c.x_max); }),
                  c.message);
        EXPECT_EQ(points.size(), c.evaluations) << c.message;
    }
}

TEST(Solver1DBracketedSetup, EndRootsComeBeforeTheGuessCheck) {
    std::vector<double> points;
    // Zero up to rounding at x_min: one evaluation.
    auto tiny_at_min = recorded(points, [](double x) { return x == 0 ? 1e-30 : 1.0; });
    SolverSetup setup = settings(100).prepare_bracketed_solve(tiny_at_min, 5.0, 0, 1);
    ASSERT_TRUE(setup.found_root());
    EXPECT_EQ(*setup.root, 0.0);
    EXPECT_EQ(points, std::vector<double>({0}));

    // Exactly zero at x_max, with a guess outside the bracket: two evaluations.
    points.clear();
    auto zero_at_max = recorded(points, [](double x) { return x - 1; });
    setup = settings(100).prepare_bracketed_solve(zero_at_max, -3.0, 0, 1);
    ASSERT_TRUE(setup.found_root());
    EXPECT_EQ(*setup.root, 1.0);
    EXPECT_EQ(points, std::vector<double>({0, 1}));

    // 1e-28 is not zero up to rounding (the bound against zero is
    // (42 eps)^2 = 8.7e-29), so the bracket is handed on.
    points.clear();
    auto small = recorded(points, [](double x) { return x == 0 ? -1e-28 : 1.0; });
    setup = settings(100).prepare_bracketed_solve(small, 0.25, 0, 1);
    ASSERT_FALSE(setup.found_root());
    EXPECT_EQ(setup.bracket.root, 0.25);
    EXPECT_EQ(setup.bracket.x_min, 0.0);
    EXPECT_EQ(setup.bracket.x_max, 1.0);
    EXPECT_EQ(setup.bracket.f_min, -1e-28);
    EXPECT_EQ(setup.bracket.f_max, 1.0);
    EXPECT_EQ(setup.bracket.evaluation_number, 2u);
}

TEST(Solver1DGrownBracket, WidensByTheGrowthFactor) {
    // f(x) = x - 10 from guess 1, step 0.5: the lower end stays at 1 and the
    // upper end goes 1.5, then moves by 1.6 times the current width:
    // 1.5 + 1.6 * 0.5 = 2.3, 2.3 + 1.6 * 1.3 = 4.38, 4.38 + 1.6 * 3.38 = 9.788,
    // 9.788 + 1.6 * 8.788 = 23.8488, where the sign changes.
    std::vector<double> points;
    auto f = recorded(points, [](double x) { return x - 10; });
    const SolverSetup setup = settings(100).bracket_from_guess(f, 1.0, 0.5);
    ASSERT_FALSE(setup.found_root());
    const std::vector<double> expected = {1, 1.5, 2.3, 4.38, 9.788, 23.8488};
    ASSERT_EQ(points.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(points[i], expected[i], 1e-12);
    EXPECT_EQ(setup.bracket.x_min, 1.0);
    EXPECT_EQ(setup.bracket.x_max, points.back());
    EXPECT_EQ(setup.bracket.f_max, points.back() - 10);
    EXPECT_EQ(setup.bracket.root, (1.0 + points.back()) * 0.5);
    EXPECT_EQ(setup.bracket.evaluation_number, 6u);

    // A positive value at the guess puts the first bracket below it; the
    // smaller |f| is at the lower end, which then moves: 11 - 1.6 = 9.4.
    points.clear();
    const SolverSetup below = settings(100).bracket_from_guess(f, 12.0, 1.0);
    EXPECT_EQ(points, std::vector<double>({12, 11, 11 + 1.6 * (11 - 12)}));
    EXPECT_EQ(below.bracket.x_max, 12.0);
    EXPECT_EQ(below.bracket.evaluation_number, 3u);

    // A root at the guess ends the search after one evaluation.
    points.clear();
    const SolverSetup at_guess = settings(100).bracket_from_guess(f, 10.0, 1.0);
    ASSERT_TRUE(at_guess.found_root());
    EXPECT_EQ(*at_guess.root, 10.0);
    EXPECT_EQ(points.size(), 1u);
}

TEST(Solver1DGrownBracket, TiesAlternateAndTheLowerMoveCountsTwice) {
    // A constant objective never brackets: from [-1, 0] the ends move lower,
    // upper, lower, ... while the count runs 2, 4, 5, 7, 8, 10, 11. So the
    // number of evaluations made before failing depends on max_evaluations:
    struct Case {
        std::uint64_t max_evaluations;
        std::size_t evaluations;
    } cases[] = {{1, 2}, {2, 3}, {3, 3}, {4, 4}, {5, 5}, {6, 5}, {7, 6}, {8, 7}, {9, 7}, {10, 8}};
    for (const auto& c : cases) {
        std::vector<double> points;
        auto f = recorded(points, [](double) { return 1.0; });
        const std::string text =
            error_text([&] { settings(c.max_evaluations).bracket_from_guess(f, 0.0, 1.0); });
        EXPECT_EQ(text.rfind(kestrone::format("unable to bracket root in {} function evaluations",
                                              c.max_evaluations),
                             0),
                  0u)
            << text;
        EXPECT_EQ(points.size(), c.evaluations) << c.max_evaluations;
    }

    // With 10 evaluations the sixth move fails; the ends are those computed
    // by hand from x + 1.6 (x - other end), alternating from the lower end.
    double lo = -1, hi = 0;
    std::vector<double> expected = {0, -1};
    for (int move = 0; move < 6; ++move) {
        if (move % 2 == 0) {
            lo = lo + 1.6 * (lo - hi);
            expected.push_back(lo);
        } else {
            hi = hi + 1.6 * (hi - lo);
            expected.push_back(hi);
        }
    }
    std::vector<double> points;
    auto f = recorded(points, [](double) { return 1.0; });
    EXPECT_EQ(error_text([&] { settings(10).bracket_from_guess(f, 0.0, 1.0); }),
              kestrone::format("unable to bracket root in 10 function evaluations (last bracket "
                               "attempt: f[{}, {}] -> [1, 1])",
                               lo, hi));
    EXPECT_EQ(points, expected);
    EXPECT_NEAR(lo, -86.53216, 1e-9);
    EXPECT_NEAR(hi, 222.383616, 1e-9);
}

TEST(Solver1DGrownBracket, LimitsBoundsAndFailures) {
    std::vector<double> points;
    auto f = recorded(points, [](double x) { return x - 10; });

    // Below two evaluations the search fails at once, showing the first bracket.
    EXPECT_EQ(error_text([&] { settings(1).bracket_from_guess(f, 1.0, 0.5); }),
              "unable to bracket root in 1 function evaluations (last bracket attempt: "
              "f[1, 1.5] -> [-9, -8.5])");
    EXPECT_EQ(points.size(), 2u);

    // An upper bound of 2 stops the upper end there; further moves evaluate
    // f(2) again until the count runs out.
    points.clear();
    Solver1D bounded = settings(5);
    bounded.upper_bound = 2.0;
    EXPECT_EQ(error_text([&] { bounded.bracket_from_guess(f, 1.0, 0.5); }),
              "unable to bracket root in 5 function evaluations (last bracket attempt: "
              "f[1, 2] -> [-9, -8])");
    EXPECT_EQ(points, std::vector<double>({1, 1.5, 2, 2, 2, 2}));

    // The guess itself is clamped to the bounds.
    points.clear();
    Solver1D floor = settings(100);
    floor.lower_bound = 0.0;
    floor.bracket_from_guess(f, -5.0, 20.0);
    EXPECT_EQ(points.front(), 0.0);

    // A non-finite value at any trial point ends the search.
    auto g = [](double x) { return x > 3 ? nan : x - 10; };
    const double second_upper = 1.5 + 1.6 * (1.5 - 1.0);
    const double third_upper = second_upper + 1.6 * (second_upper - 1.0);  // 4.38 up to rounding
    EXPECT_EQ(error_text([&] { settings(100).bracket_from_guess(g, 1.0, 0.5); }),
              kestrone::format("function value must be finite, got f({}) = NaN", third_upper));
}

TEST(Solver1DChecks, FiniteValueAndDerivative) {
    EXPECT_EQ(Solver1D::check_finite_value(1, -2.5), -2.5);
    EXPECT_EQ(Solver1D::check_finite_derivative(1, 0.0), 0.0);
    EXPECT_EQ(error_text([] { Solver1D::check_finite_value(0.5, inf); }),
              "function value must be finite, got f(0.5) = inf");
    EXPECT_EQ(error_text([] { Solver1D::check_finite_derivative(2, nan); }),
              "function derivative must be finite, got f'(2) = NaN");
    try {
        Solver1D::check_finite_value(0.5, nan);
        FAIL() << "no error";
    } catch (const KestroneError& e) {
        EXPECT_STREQ(e.file(), "library/math/solver1d.hpp");
    }
}

}  // namespace
