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

}  // namespace
