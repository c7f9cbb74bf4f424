#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "math/errorfunction.hpp"

namespace {

using kestrone::erf;

// Within `ulps` units in the last place of the reference.
::testing::AssertionResult within_ulps(double got, double want, double ulps) {
    const double ulp = std::nextafter(std::fabs(want), HUGE_VAL) - std::fabs(want);
    if (std::fabs(got - want) <= ulps * ulp) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << got << " vs " << want << " (" << (got - want) / ulp << " ulp)";
}

TEST(ErrorFunction, PublishedValues) {
    // erf to 30 digits from tables of the error function, rounded to double.
    struct Case {
        double x, erf;
    } cases[] = {
        {0.1, 0.112462916018284892203275071744},
        {0.25, 0.276326390168236932985068267765},
        {0.5, 0.520499877813046537682746653892},
        {1.0, 0.842700792949714869341220635083},
        {1.5, 0.966105146475310713936933729949},
        {2.0, 0.995322265018952734162069256367},
        {2.5, 0.999593047982555041060435784260},
        {3.0, 0.999977909503001414558627223870},
        {4.0, 0.999999984582742099719981147840},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(within_ulps(erf(c.x), c.erf, 1)) << "erf(" << c.x << ")";
        EXPECT_TRUE(within_ulps(erf(-c.x), -c.erf, 1)) << "erf(" << -c.x << ")";
    }
    EXPECT_EQ(erf(0.5), 0.5204998778130465);
    EXPECT_EQ(erf(1.0), 0.8427007929497149);
    EXPECT_EQ(erf(2.0), 0.9953222650189527);
}

TEST(ErrorFunction, SpecialArgumentsAndSaturation) {
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(erf(0.0), 0.0);
    EXPECT_FALSE(std::signbit(erf(0.0)));
    EXPECT_TRUE(std::signbit(erf(-0.0)));
    EXPECT_EQ(erf(inf), 1.0);
    EXPECT_EQ(erf(-inf), -1.0);
    EXPECT_TRUE(std::isnan(erf(std::nan(""))));
    // Near zero the first-order term of the series, 2x / sqrt(pi).
    EXPECT_DOUBLE_EQ(erf(1e-10), 1e-10 * 1.1283791670955126);
    EXPECT_DOUBLE_EQ(erf(-1e-300), -1e-300 * 1.1283791670955126);
    EXPECT_GT(erf(std::numeric_limits<double>::denorm_min()), 0.0);
    // From 6 on exactly +-1, which the tail approximation already reaches.
    for (double x : {5.99, 6.0, 7.0, 30.0, 1e300}) {
        EXPECT_EQ(erf(x), 1.0) << x;
        EXPECT_EQ(erf(-x), -1.0) << x;
    }
}

TEST(ErrorFunction, OddAndMonotoneAcrossTheRangeSwitches) {
    // 400 consecutive doubles around each switch between approximations.
    for (double bound : {3.7252902984e-09, 3.5601181736115222e-307, 0.84375, 1.25, 2.85714285714285, 6.0}) {
        double x = bound;
        for (int i = 0; i < 200; ++i) x = std::nextafter(x, 0.0);
        double previous = erf(x);
        for (int i = 0; i < 400; ++i) {
            x = std::nextafter(x, HUGE_VAL);
            const double value = erf(x);
            ASSERT_LE(previous, value) << "at " << x << " near " << bound;
            ASSERT_EQ(erf(-x), -value) << x;
            previous = value;
        }
    }
    // And a coarse sweep over the whole range, against the closed form of the
    // derivative: erf rises by at most 2/sqrt(pi) h over a step h.
    double previous = erf(-7.0);
    for (int i = 1; i <= 140000; ++i) {
        const double x = -7.0 + i * 1e-4;
        const double value = erf(x);
        ASSERT_LE(previous, value) << x;
        ASSERT_LE(value - previous, 1.1283791670955126 * 1e-4 * (1 + 1e-12)) << x;
        previous = value;
    }
}

}  // namespace
