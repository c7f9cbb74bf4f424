/*
 * Checks that saturated_int32 drops the fraction toward zero, clamps anything beyond the int32
 * range to the nearer limit (infinities included) and maps NaN to 0.
 */
#include "math/saturate.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

TEST(SaturatedInt32, TruncatesAndClamps) {
    constexpr std::int32_t top = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t bottom = std::numeric_limits<std::int32_t>::min();
    const struct {
        double x;
        std::int32_t expected;
    } cases[] = {
        {2.7, 2}, {-2.7, -2}, {0.0, 0}, {2147483647.0, top}, {2147483648.0, top}, {1e300, top},
        {HUGE_VAL, top}, {-2147483648.0, bottom}, {-1e300, bottom}, {-HUGE_VAL, bottom},
        {std::nan(""), 0},
    };
    // The input is streamed after a failed check, so the failure names its case.
    for (const auto& c : cases) EXPECT_EQ(kestrone::saturated_int32(c.x), c.expected) << c.x;
}

}  // namespace
