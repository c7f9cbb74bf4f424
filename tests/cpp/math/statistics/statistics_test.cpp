#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "math/statistics/generalstatistics.hpp"
#include "math/statistics/incrementalstatistics.hpp"
#include "testing/error_text.hpp"

namespace {

using namespace kestrone;
using kestrone::testing::error_text;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// Standard error sqrt(((s / W) n / (n - 1)) / n), s the weighted squared
// deviations and W the weight sum, worked by hand.
TEST(GeneralStatistics, WeightedMeanAndStandardError) {
    const struct {
        double x1, w1, x2, w2, mean, error;
    } cases[] = {
        // s = 1 + 1 = 2, W = 2: sqrt((1 * 2 / 1) / 2) = 1.
        {1.0, 1.0, 3.0, 1.0, 2.0, 1.0},
        // m = 10 / 4; s = 1 * 2.25 + 3 * 0.25 = 3, W = 4: sqrt((0.75 * 2 / 1) / 2).
        {1.0, 1.0, 3.0, 3.0, 2.5, std::sqrt(0.75)},
    };
    for (const auto& c : cases) {
        GeneralStatistics s;
        s.add(c.x1, c.w1);
        s.add(c.x2, c.w2);
        EXPECT_EQ(s.samples(), 2u);
        EXPECT_DOUBLE_EQ(s.mean(), c.mean);
        EXPECT_DOUBLE_EQ(s.error_estimate(), c.error);
    }
}

TEST(GeneralStatistics, TooFewSamples) {
    GeneralStatistics s;
    EXPECT_EQ(error_text([&] { s.mean(); }), "empty sample set");
    EXPECT_EQ(error_text([&] { s.error_estimate(); }), "sample number <= 1: insufficient");
    s.add(4.5);
    EXPECT_EQ(s.mean(), 4.5);
    EXPECT_EQ(error_text([&] { s.error_estimate(); }), "sample number <= 1: insufficient");
}

// Refused samples leave the store unchanged; a zero weight is a sample that
// adds nothing to the sums.
TEST(GeneralStatistics, RefusedAndZeroWeightSamples) {
    GeneralStatistics s;
    s.add(2.0, 1.0);
    EXPECT_EQ(error_text([&] { s.add(nan, 1.0); }), "sample value must not be NaN");
    EXPECT_EQ(error_text([&] { s.add(1.0, -0.5); }), "negative weight (-0.5) not allowed");
    EXPECT_EQ(error_text([&] { s.add(1.0, nan); }), "negative weight (NaN) not allowed");
    EXPECT_EQ(s.samples(), 1u);
    s.add(100.0, 0.0);
    EXPECT_EQ(s.samples(), 2u);
    EXPECT_EQ(s.mean(), 2.0);
}

// The Monte Carlo prices and errors depend on these sums to the last bit:
// they run in insertion order from 0, and a reset starts them afresh.
TEST(GeneralStatistics, SumsRunInInsertionOrderAndRestartOnReset) {
    GeneralStatistics s;
    // 1e16 + 1 is a tie between 1e16 and 1e16 + 2 and rounds to the even
    // 1e16, so the sum is 0; any other order (or compensated sum) gives 1.
    for (double x : {1e16, 1.0, -1e16}) s.add(x);
    EXPECT_EQ(s.mean(), 0.0);
    // Squared deviations from 0 in order: 1e32 + 1 rounds to 1e32, then
    // s = 2e32 over W = 3 weights and n = 3 samples.
    EXPECT_EQ(s.error_estimate(), std::sqrt((((2e32 / 3.0) * 3.0) / 2.0) / 3.0));

    s.reset();
    EXPECT_EQ(error_text([&] { s.mean(); }), "empty sample set");
    s.add(5.0, 2.0);
    s.reset();
    s.add(2.0);
    s.add(4.0);
    // Mean 3, s = 1 + 1 = 2 over W = 2: sqrt((1 * 2 / 1) / 2) = 1.
    EXPECT_EQ(s.mean(), 3.0);
    EXPECT_EQ(s.error_estimate(), 1.0);
}

TEST(IncrementalStatistics, RunningMeanAndChecks) {
    IncrementalStatistics s;
    EXPECT_EQ(error_text([&] { s.mean(); }), "sample weight is 0: insufficient");
    s.add(1.0, 0.0);
    EXPECT_EQ(s.samples(), 1u);
    EXPECT_EQ(error_text([&] { s.mean(); }), "sample weight is 0: insufficient");

    IncrementalStatistics t;
    for (double x : {1.0, 0.0, 1.0}) t.add(x, 1.0);
    EXPECT_DOUBLE_EQ(t.mean(), 2.0 / 3.0);
    EXPECT_EQ(error_text([&] { t.add(nan, 1.0); }), "sample value must not be NaN");
    EXPECT_EQ(error_text([&] { t.add(1.0, -0.5); }), "negative weight (-0.5) not allowed");
    EXPECT_EQ(t.samples(), 3u);
    EXPECT_DOUBLE_EQ(t.mean(), 2.0 / 3.0);
}

}  // namespace
