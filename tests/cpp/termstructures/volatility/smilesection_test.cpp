/*
 * Tests InterpolatedSmileSection, which holds standard deviations at strikes, turns them into
 * volatilities by dividing by the square root of the exercise time, interpolates linearly,
 * continues the end pieces and floors negative values at zero. It also covers the order of
 * construction checks and prices under shifted Black and Bachelier. check_exercise_time is tested
 * alone. The two helpers give the standard normal distribution and density for the expected
 * prices.
 */
#include "termstructures/volatility/smilesection.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "termstructures/volatility/interpolatedsmilesection.hpp"
#include "testing/error_text.hpp"
#include "testing/volatility.hpp"

namespace kestrone {
namespace {

using namespace testing;

double cumulative_normal(double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); }
double normal_density(double x) { return std::exp(-x * x / 2) / std::sqrt(2.0 * std::numbers::pi); }

// 0.02 / sqrt(4) = 0.01. At 0.04 the last piece (slope 0.5) gives 0.015; at -0.01 the first piece
// (slope -0.5) gives 0.02. The variance is the volatility squared times 4.
TEST(InterpolatedSmileSection, InterpolatesVolatilitiesLinearlyAndContinuesTheEndPieces) {
    // Standard deviations (0.02, 0.01, 0.02) at T = 4 are volatilities
    // (0.01, 0.005, 0.01).
    const std::shared_ptr<SmileSection> section = std::make_shared<InterpolatedSmileSection>(
        4.0, std::vector<double>{0.01, 0.02, 0.03}, std::vector<double>{0.02, 0.01, 0.02}, 0.02, act365);
    struct Case {
        double strike;
        double volatility;
    };
    const std::vector<Case> cases{{0.01, 0.01}, {0.015, 0.0075}, {0.02, 0.005}, {0.025, 0.0075},
                                  {0.04, 0.015}, {-0.01, 0.02}};
    for (const Case& c : cases) {
        EXPECT_NEAR(section->volatility(c.strike), c.volatility, 1e-17) << c.strike;
        EXPECT_NEAR(section->variance(c.strike), c.volatility * c.volatility * 4.0, 1e-18) << c.strike;
    }
    EXPECT_EQ(section->min_strike(), 0.01);
    EXPECT_EQ(section->max_strike(), 0.03);
    EXPECT_EQ(section->atm_level(), 0.02);
    EXPECT_EQ(section->exercise_time(), 4.0);
    EXPECT_EQ(section->shift(), 0.0);
    EXPECT_EQ(section->volatility_type(), VolatilityType::ShiftedLognormal);
    EXPECT_EQ(section->day_counter(), act365);
    // A section built from an exercise time alone has no reference date to give.
    EXPECT_EQ(error_text([&] { (void)section->reference_date(); }), "reference date not available for this instance");
    EXPECT_EQ(error_text([&] { (void)section->volatility(nan); }), "interpolation cannot be evaluated at NaN");
}

TEST(InterpolatedSmileSection, NegativeExtrapolationIsFlooredAtZero) {
    // Volatilities 0.02 and 0.01 at strikes 0.01 and 0.02: the line reaches 0
    // at 0.03 and would be -0.02 at 0.05.
    const InterpolatedSmileSection section(1.0, {0.01, 0.02}, {0.02, 0.01}, 0.015, act365);
    // The slope is -1, so at 0.05 the line gives 0.02 - 0.04 = -0.02, and the floor returns 0
    // through volatility, variance and volatility_impl alike.
    EXPECT_NEAR(section.volatility(0.025), 0.005, 1e-17);
    EXPECT_EQ(section.volatility(0.05), 0.0);
    EXPECT_EQ(section.variance(0.05), 0.0);
    EXPECT_EQ(section.volatility_impl(0.05), 0.0);
}

TEST(InterpolatedSmileSection, ConstructionChecksInOrder) {
    struct Case {
        double t;
        std::vector<double> strikes;
        std::vector<double> std_devs;
        std::string expected;
    };
    // The cases fix the check order. Emptiness comes first, then equal lengths and non-decreasing
    // order (a NaN strike fails the order check). Equal strikes reach the exercise-time check
    // before the interpolation's strict one.
    const std::vector<Case> cases{
        {1.0, {}, {}, "strikes must not be empty"},
        {-1.0, {0.02, 0.01}, {0.1, 0.1, 0.1}, "strikes and std_devs must have equal length (2 vs 3)"},
        {-1.0, {0.02, 0.01}, {0.1, 0.1}, "strikes must be sorted in ascending order"},
        {1.0, {0.01, nan}, {0.1, 0.1}, "strikes must be sorted in ascending order"},
        // Equal strikes pass the ordering check and fail the interpolation's.
        {-1.0, {0.01, 0.01}, {0.1, 0.1}, "exercise time (-1) must be non-negative"},
        {1.0, {0.01, 0.01}, {0.1, 0.1}, "x values must be strictly increasing"},
        {nan, {0.01, 0.02}, {0.1, 0.1}, "exercise time (NaN) must be non-negative"},
        {inf, {0.01, 0.02}, {0.1, 0.1}, "exercise time (inf) must be non-negative"},
        {1.0, {0.01}, {0.1}, "linear interpolation needs at least 2 points, got 1"},
        {1.0, {0.01, inf}, {0.1, 0.1}, "x values must be finite, got inf"},
        {1.0, {0.01, 0.02}, {0.1, nan}, "y values must be finite, got NaN"},
        // At expiry the volatilities are infinite (or 0 / 0): no section.
        {0.0, {0.01, 0.02}, {0.1, 0.1}, "y values must be finite, got inf"},
        {0.0, {0.01, 0.02}, {0.0, 0.0}, "y values must be finite, got NaN"},
        {1e-8, {0.01, 0.02}, {0.1, 0.1}, "<no error>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(error_text([&] { const InterpolatedSmileSection section(c.t, c.strikes, c.std_devs, 0.02, act365); }),
                  c.expected)
            << c.expected;
}

TEST(InterpolatedSmileSection, OptionPricesUseTheSectionsModel) {
    const double discount = 0.9;
    // Shifted-lognormal: Black on forward and strike shifted by 0.01.
    const InterpolatedSmileSection black(2.0, {-0.005, 0.02, 0.05}, {0.4, 0.3, 0.25}, 0.015, act365,
                                         VolatilityType::ShiftedLognormal, 0.01);
    // Shifted forward 0.015 + 0.01 = 0.025, shifted strike 0.03. The 0.3 read at node 0.02 is
    // already a standard deviation, so d1 = ln(F / K) / s + s / 2 needs no time. The put follows
    // from parity: call minus D (F - K).
    const double k = 0.02;
    const double s = 0.3;
    const double d1 = std::log(0.025 / 0.03) / s + s / 2;
    const double call = discount * (0.025 * cumulative_normal(d1) - 0.03 * cumulative_normal(d1 - s));
    EXPECT_NEAR(black.option_price(k, OptionType::Call, discount), call, 1e-15);
    EXPECT_NEAR(black.option_price(k, OptionType::Put, discount), call - discount * (0.015 - k), 1e-15);
    // At a shifted strike of zero the smile is not read: the call is the
    // discounted shifted forward.
    EXPECT_EQ(black.option_price(-0.01, OptionType::Call, discount), discount * 0.025);
    EXPECT_EQ(black.option_price(-0.01, OptionType::Put, discount), 0.0);

    // Normal: Bachelier, D (s phi(m / s) + m N(m / s)) with m = F - K for a
    // call; a strike of any sign.
    const InterpolatedSmileSection normal(4.0, {-0.01, 0.03}, {0.02, 0.02}, 0.01, act365, VolatilityType::Normal);
    // Flat standard deviation 0.02, m = F - K = 0.01 + 0.005 = 0.015.
    const double m = 0.01 - (-0.005);
    const double bachelier = discount * (0.02 * normal_density(m / 0.02) + m * cumulative_normal(m / 0.02));
    EXPECT_NEAR(normal.option_price(-0.005, OptionType::Call, discount), bachelier, 1e-16);
    EXPECT_NEAR(normal.option_price(-0.005, OptionType::Put, discount), bachelier - discount * m, 1e-16);
}

TEST(SmileSection, ExerciseTimeCheckRefusesNegativeAndNonFiniteTimes) {
    // Zero, negative zero, a tiny positive and a huge time all pass; any negative time fails, even
    // -1e-300. The message formats the value, for example NaN or inf.
    for (double t : {0.0, -0.0, 1e-300, 1e300}) EXPECT_EQ(error_text([&] { check_exercise_time(t); }), "<no error>");
    EXPECT_EQ(error_text([] { check_exercise_time(-1e-300); }),
              format("exercise time ({}) must be non-negative", -1e-300));
    for (double t : {nan, inf, -inf})
        EXPECT_EQ(error_text([&] { check_exercise_time(t); }), format("exercise time ({}) must be non-negative", t));
}

}  // namespace
}  // namespace kestrone
