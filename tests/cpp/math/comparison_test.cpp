#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "math/comparison.hpp"

namespace {

using kestrone::approx_equal;
using kestrone::approx_equal_either;

TEST(ApproxEqual, Table) {
    const double eps = std::ldexp(1.0, -52);
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::nan("");
    struct Case {
        double a, b;
        bool equal;
    } cases[] = {
        {1, 1 + eps, true},
        {1, 1 + 1e-13, false},
        {1, 1 + 42 * eps, true},  // the relative bound is inclusive
        {1, 1 + 43 * eps, false},
        {0, 1e-29, true},
        {0, 1e-28, false},
        {0, kestrone::approx_tolerance_squared, false},  // strict against zero
        {0, -0.0, true},
        {nan, nan, false},
        {inf, inf, true},
        {inf, 1e308, false},
        {-inf, inf, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(approx_equal(c.a, c.b), c.equal) << c.a << " vs " << c.b;
        EXPECT_EQ(approx_equal(c.b, c.a), c.equal) << c.b << " vs " << c.a;
        // The window where the two predicates differ is below double resolution
        // for ordinary arguments, so they must agree on the whole table.
        EXPECT_EQ(approx_equal_either(c.a, c.b), c.equal) << c.a << " vs " << c.b;
    }
}

TEST(ApproxEqual, EitherAcceptsWhatBothRejectsInTheNarrowWindow) {
    // a is just below 43/42, so |a - b| = 43 ulp = 43 eps exceeds 42 eps |a|
    // but not 42 eps |b|: close relative to b only.
    const double a = std::nextafter(43.0 / 42.0, 0.0);
    const double b = a + 43 * std::ldexp(1.0, -52);
    EXPECT_FALSE(approx_equal(a, b));
    EXPECT_FALSE(approx_equal(b, a));
    EXPECT_TRUE(approx_equal_either(a, b));
    EXPECT_TRUE(approx_equal_either(b, a));
}

TEST(ApproxEqual, WiderTolerance) {
    // The same rule with 2500 epsilons: 5.55e-13 relative, its square against 0.
    const double tol = 2500 * std::ldexp(1.0, -52);
    EXPECT_TRUE(kestrone::approx_equal_within(1, 1 + 2500 * std::ldexp(1.0, -52), tol));
    EXPECT_FALSE(kestrone::approx_equal_within(1, 1 + 2501 * std::ldexp(1.0, -52), tol));
    EXPECT_TRUE(kestrone::approx_equal_within(0, 3e-25, tol));
    EXPECT_FALSE(kestrone::approx_equal_within(0, 3.1e-25, tol));
    EXPECT_FALSE(kestrone::approx_equal_within(std::nan(""), std::nan(""), tol));
    EXPECT_TRUE(kestrone::approx_equal_within(-0.0, 0.0, tol));
    // With 42 epsilons it is the standard predicate.
    EXPECT_EQ(kestrone::approx_equal_within(1, 1 + 42 * std::ldexp(1.0, -52), kestrone::approx_tolerance),
              approx_equal(1, 1 + 42 * std::ldexp(1.0, -52)));
}

}  // namespace
