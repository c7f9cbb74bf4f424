#include "math/randomnumbers/haltonrsg.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "testing/error_text.hpp"

namespace kestrone {
namespace {

using testing::error_text;

std::vector<double> draw(HaltonRsg& rsg) {
    const auto point = rsg.next_sequence();
    return {point.begin(), point.end()};
}

TEST(HaltonRsg, FirstPointsOfDimensionThreeAreTheDigitByDigitRadicalInverses) {
    // Worked digit by digit: w = w / b, s = s + digit * w, least significant
    // digit first. Every step below is one floating-point operation.
    const double half = 1.0 / 2, quarter = half / 2, eighth = quarter / 2;
    const double third = 1.0 / 3, ninth = third / 3;
    const double fifth = 1.0 / 5;
    HaltonRsg rsg(3);
    // m = 1: one digit 1 in every base.
    EXPECT_EQ(draw(rsg), (std::vector<double>{half, third, fifth}));
    // m = 2: 10 in base 2 (0/2 + 1/4); digit 2 in bases 3 and 5.
    EXPECT_EQ(draw(rsg), (std::vector<double>{0.0 + quarter, 2 * third, 2 * fifth}));
    // m = 3: 11 in base 2, 10 in base 3 (0/3 + 1/9), digit 3 in base 5.
    EXPECT_EQ(draw(rsg), (std::vector<double>{half + quarter, 0.0 + ninth, 3 * fifth}));
    // m = 4: 100 in base 2, 11 in base 3, digit 4 in base 5.
    EXPECT_EQ(draw(rsg), (std::vector<double>{0.0 + 0.0 + eighth, third + ninth, 4 * fifth}));
    EXPECT_EQ(rsg.counter(), 4u);

    // The exact fractions, to the last place where the order of operations
    // allows: 3 * 0.2 in float64 is one unit in the last place above 0.6.
    rsg = HaltonRsg(3);
    const std::vector<std::vector<double>> fractions{
        {1.0 / 2, 1.0 / 3, 1.0 / 5}, {1.0 / 4, 2.0 / 3, 2.0 / 5},
        {3.0 / 4, 1.0 / 9, 3.0 / 5}, {1.0 / 8, 4.0 / 9, 4.0 / 5}};
    for (std::size_t k = 0; k < fractions.size(); ++k) {
        const auto point = draw(rsg);
        for (std::size_t i = 0; i < 3; ++i) {
            if (k == 2 && i == 2)
                EXPECT_EQ(point[i], std::nextafter(0.6, 1.0));
            else
                EXPECT_EQ(point[i], fractions[k][i]) << "draw " << k + 1 << ", dimension " << i;
        }
    }
}

TEST(HaltonRsg, BasesAreTheFirstPrimes) {
    EXPECT_EQ(HaltonRsg(10).bases(),
              (std::vector<std::uint64_t>{2, 3, 5, 7, 11, 13, 17, 19, 23, 29}));
    // Squares of primes are the composites a careless trial division lets
    // through; the 1000th prime is 7919 and the 10000th 104729.
    const auto bases = HaltonRsg(10'000).bases();
    for (std::uint64_t square : {4u, 9u, 25u, 49u, 121u, 169u, 289u, 361u, 529u, 841u})
        EXPECT_EQ(std::count(bases.begin(), bases.end(), square), 0) << square;
    EXPECT_EQ(bases[999], 7919u);
    EXPECT_EQ(bases.back(), 104729u);
    EXPECT_EQ(HaltonRsg(10'000).dimension(), 10'000u);
}

TEST(HaltonRsg, DimensionOneIsTheVanDerCorputSequence) {
    // Base-2 digits of 1..8 mirrored about the binary point.
    HaltonRsg rsg(1);
    for (double expected : {0.5, 0.25, 0.75, 0.125, 0.625, 0.375, 0.875, 0.0625})
        EXPECT_EQ(draw(rsg), std::vector<double>{expected});
}

TEST(HaltonRsg, RadicalInverseOfLongerCounters) {
    struct Case {
        std::uint64_t m, base;
        double expected, tolerance;
    };
    const std::vector<Case> cases{
        // 11 = 102 in base 3: 2/3 + 0/9 + 1/27.
        {11, 3, 19.0 / 27, 1e-16},
        // 2^40 is a one followed by forty zeros: exactly 2^-41.
        {std::uint64_t{1} << 40, 2, std::ldexp(1.0, -41), 0.0},
        // 2^20 - 1 is twenty ones: 1 - 2^-20, every partial sum exact.
        {(std::uint64_t{1} << 20) - 1, 2, 1.0 - std::ldexp(1.0, -20), 0.0},
        // 6 = 11 in base 5: 1/5 + 1/25.
        {6, 5, 6.0 / 25, 1e-16},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(HaltonRsg::radical_inverse(c.m, c.base), c.expected, c.tolerance)
            << c.m << " in base " << c.base;
}

TEST(HaltonRsg, PointsLieInsideTheUnitCube) {
    HaltonRsg rsg(7);
    for (int k = 0; k < 5000; ++k)
        for (double u : rsg.next_sequence()) {
            ASSERT_GT(u, 0.0);
            ASSERT_LT(u, 1.0);
        }
}

TEST(HaltonRsg, LastSequenceAndCopies) {
    HaltonRsg rsg(2);
    EXPECT_EQ(std::vector<double>(rsg.last_sequence().begin(), rsg.last_sequence().end()),
              (std::vector<double>{0.0, 0.0}));
    const auto first = draw(rsg);
    EXPECT_EQ(std::vector<double>(rsg.last_sequence().begin(), rsg.last_sequence().end()), first);
    // A copy continues from the same counter without touching the original.
    HaltonRsg copy = rsg;
    const auto second = draw(copy);
    EXPECT_EQ(std::vector<double>(rsg.last_sequence().begin(), rsg.last_sequence().end()), first);
    EXPECT_EQ(draw(rsg), second);
    // Two generators of one dimension give the same points: no seed.
    HaltonRsg other(2);
    EXPECT_EQ(draw(other), first);
}

TEST(HaltonRsg, RefusedDimensions) {
    EXPECT_EQ(error_text([] { HaltonRsg rsg(0); }), "dimensionality must be greater than 0");
    EXPECT_EQ(error_text([] { HaltonRsg rsg(HaltonRsg::max_dimension + 1); }),
              "dimensionality must not exceed 100000: 100001 given");
    try {
        HaltonRsg rsg(0);
    } catch (const KestroneError& e) {
        EXPECT_NE(std::string(e.file()).find("math/randomnumbers/haltonrsg"), std::string::npos);
    }
}

}  // namespace
}  // namespace kestrone
