#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "errors.hpp"
#include "testing/error_text.hpp"
#include "math/solvers1d/brent.hpp"

namespace {

using kestrone::testing::error_text;

using kestrone::Brent;
using kestrone::KestroneError;
using kestrone::Solver1D;

const double nan = std::numeric_limits<double>::quiet_NaN();

// The fixed point of the cosine (the Dottie number), 0.739085133215160641655...
constexpr double dottie = 0.7390851332151607;

// An objective that records where it was evaluated.
template <class G>
auto recorded(std::vector<double>& points, G g) {
    return [&points, g](double x) {
        points.push_back(x);
        return g(x);
    };
}

Brent brent(std::uint64_t max_evaluations) {
    Solver1D s;
    s.max_evaluations = max_evaluations;
    return Brent(s);
}

std::string limit_message(std::uint64_t n) {
    return kestrone::format("maximum number of function evaluations ({}) exceeded", n);
}

// Counted evaluations are all but the last, uncounted one at the root; the
// solve succeeds with exactly that many allowed and fails with one fewer.
struct CountCase {
    const char* name;
    double (*f)(double);
    double x_min, x_max, guess, accuracy;
    std::uint64_t counted;
    double root, tolerance;
};

TEST(Brent, EvaluationCountsOnSmoothObjectives) {
    const CountCase cases[] = {
        {"x - 0.3", [](double x) { return x - 0.3; }, 0, 1, 0.5, 1e-12, 4, 0.3, 0.0},
        {"x^2 - 2", [](double x) { return x * x - 2; }, 0, 2, 1, 1e-12, 9, std::sqrt(2.0), 5e-14},
        {"cos x - x", [](double x) { return std::cos(x) - x; }, 0, 1, 0.5, 1e-10, 8, dottie, 1e-10},
    };
    for (const auto& c : cases) {
        std::vector<double> points;
        const double root =
            brent(c.counted).solve(recorded(points, c.f), c.accuracy, c.guess, c.x_min, c.x_max);
        EXPECT_NEAR(root, c.root, c.tolerance) << c.name;
        ASSERT_EQ(points.size(), c.counted + 1) << c.name;
        EXPECT_EQ(points[0], c.x_min) << c.name;
        EXPECT_EQ(points[1], c.x_max) << c.name;
        EXPECT_EQ(points[2], c.guess) << c.name;
        // The objective is left in the state of the root.
        EXPECT_EQ(points.back(), root) << c.name;

        EXPECT_EQ(error_text([&] { brent(c.counted - 1).solve(c.f, c.accuracy, c.guess, c.x_min, c.x_max); }),
                  limit_message(c.counted - 1))
            << c.name;
    }
    // On a straight line one secant step from the guess lands on the root.
    EXPECT_EQ(brent(100).solve([](double x) { return x - 0.3; }, 1e-12, 0.5, 0, 1), 0.3);
}

TEST(Brent, RootsAtTheEndsAndAtTheGuess) {
    std::vector<double> points;
    // f(0) is exactly zero: returned after that single evaluation.
    EXPECT_EQ(brent(100).solve(recorded(points, [](double x) { return x; }), 1e-8, 0.5, 0, 2), 0.0);
    EXPECT_EQ(points, std::vector<double>({0}));

    points.clear();
    EXPECT_EQ(brent(100).solve(recorded(points, [](double x) { return x - 2; }), 1e-8, 1, 0, 2), 2.0);
    EXPECT_EQ(points, std::vector<double>({0, 2}));

    // A guess that is a root stops at the first convergence test and is
    // evaluated a second time.
    points.clear();
    EXPECT_EQ(brent(100).solve(recorded(points, [](double x) { return x - 0.5; }), 1e-8, 0.5, 0, 2), 0.5);
    EXPECT_EQ(points, std::vector<double>({0, 2, 0.5, 0.5}));

    // With two evaluations allowed the guess already exceeds the limit, root
    // or not; with three, a root at the guess is fine.
    points.clear();
    EXPECT_EQ(error_text([&] {
                  brent(2).solve(recorded(points, [](double x) { return x - 0.5; }), 1e-8, 0.5, 0, 2);
              }),
              limit_message(2));
    EXPECT_EQ(points, std::vector<double>({0, 2, 0.5}));
    EXPECT_EQ(brent(3).solve([](double x) { return x - 0.5; }, 1e-8, 0.5, 0, 2), 0.5);
    EXPECT_EQ(error_text([&] { brent(3).solve([](double x) { return x * x - 2; }, 1e-8, 1, 0, 2); }),
              limit_message(3));
}

TEST(Brent, JumpIsLocatedByBisectionAndMinimalSteps) {
    // f never comes near zero, so only the bracket width can stop the search.
    const double accuracy = 1e-12;
    std::vector<double> points;
    auto f = recorded(points, [](double x) { return x < 0.3 ? -1.0 : 1.0; });
    const double root = brent(200).solve(f, accuracy, 0.5, 0, 1);
    const double tol1 = 2 * 2.220446049250313e-16 * 0.3 + accuracy / 2;
    EXPECT_LE(std::fabs(root - 0.3), tol1);
    EXPECT_EQ(points.back(), root);
}

TEST(Brent, ErrorsPassThroughUnchanged) {
    // A NaN at the guess.
    EXPECT_EQ(error_text([] { brent(100).solve([](double x) { return x == 0.5 ? nan : x - 0.3; }, 1e-8, 0.5, 0, 1); }),
              "function value must be finite, got f(0.5) = NaN");
    // An objective's own failure keeps its text and its location.
    try {
        brent(100).solve([](double x) -> double {
            if (x == 0.5) KS_FAIL("objective failed at {}", x);
            return x - 0.3;
        }, 1e-8, 0.5, 0, 1);
        FAIL() << "no error";
    } catch (const KestroneError& e) {
        EXPECT_EQ(e.message(), "objective failed at 0.5");
        EXPECT_STREQ(e.file(), "tests/cpp/math/brent_test.cpp");
    }
    // The front end's checks come first and name the front end.
    EXPECT_EQ(error_text([] { brent(100).solve([](double x) { return x; }, 0.0, 0.5, 0, 1); }),
              "accuracy (0) must be finite and positive");
    try {
        brent(2).solve([](double x) { return x - 0.3; }, 1e-8, 0.5, 0, 1);
        FAIL() << "no error";
    } catch (const KestroneError& e) {
        EXPECT_STREQ(e.file(), "library/math/solvers1d/brent.hpp");
    }
}

TEST(Brent, CoincidingEndsTakeTheSecantAndShortStepsMoveByTol1) {
    // f = x - 0.3 on [0, 1] from 0.32 with accuracy 0.1. After the guess both
    // ends hold the contrapoint 0 (f = -0.3), so the secant is taken: with
    // s = 0.02 / -0.3, p = 2 xm s and q = 1 - s (sign flipped) the step is
    // p / q = -0.02, shorter than tol1 = 2^-51 0.32 + 0.05, so the estimate
    // moves by exactly tol1 towards the contrapoint. (Inverse quadratic
    // interpolation through the coinciding ends would give 0 / 0 and bisect
    // to 0.16 instead.) At 0.32 - tol1 the sign flips, the half-width 0.025
    // is below tol1 and 0.32, the point with the smaller |f|, is returned.
    const double tol1 = std::ldexp(1.0, -51) * 0.32 + 0.5 * 0.1;
    std::vector<double> points;
    const double root = brent(100).solve(recorded(points, [](double x) { return x - 0.3; }), 0.1, 0.32, 0, 1);
    EXPECT_EQ(points, std::vector<double>({0, 1, 0.32, 0.32 - tol1, 0.32}));
    EXPECT_EQ(root, 0.32);
}

TEST(Brent, AccuracyBelowEpsilonBehavesAsEpsilon) {
    std::vector<double> tiny, eps;
    auto g = [](double x) { return std::exp(x) - 3; };
    const double a = brent(100).solve(recorded(tiny, g), 1e-30, 1, 0, 2);
    const double b = brent(100).solve(recorded(eps, g), 2.220446049250313e-16, 1, 0, 2);
    EXPECT_EQ(a, b);
    EXPECT_EQ(tiny, eps);
    EXPECT_NEAR(a, std::log(3.0), 1e-15);
}

TEST(Brent, GrownBracketFromAStep) {
    // The bracket [1, 23.8488] grown from guess 1 by step 0.5 (6 evaluations)
    // is handed on with its midpoint as the start.
    std::vector<double> points;
    const double root = brent(100).solve_with_step(recorded(points, [](double x) { return x - 10; }), 1e-10, 1, 0.5);
    EXPECT_NEAR(root, 10.0, 1e-10);
    EXPECT_EQ(points[6], (1 + points[5]) * 0.5);
    EXPECT_EQ(points.back(), root);

    // The limit covers the search and the iteration together.
    const std::uint64_t counted = points.size() - 1;
    EXPECT_NO_THROW(brent(counted).solve_with_step([](double x) { return x - 10; }, 1e-10, 1, 0.5));
    EXPECT_EQ(error_text([&] { brent(counted - 1).solve_with_step([](double x) { return x - 10; }, 1e-10, 1, 0.5); }),
              limit_message(counted - 1));

    // A stateful objective object is called through, not copied.
    struct Counter {
        int calls = 0;
        double operator()(double x) {
            ++calls;
            return std::exp(x) - 2;
        }
    } counter;
    const double ln2 = brent(100).solve_with_step(counter, 1e-12, 0, 0.1);
    EXPECT_NEAR(ln2, std::log(2.0), 1e-12);
    EXPECT_GT(counter.calls, 3);
}

}  // namespace
