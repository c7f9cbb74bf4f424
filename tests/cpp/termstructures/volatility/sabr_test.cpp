#include "termstructures/volatility/sabr.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "termstructures/volatility/sabrsmilesection.hpp"
#include "testing/error_text.hpp"
#include "testing/volatility.hpp"

namespace kestrone {
namespace {

using namespace testing;

double relative_error(double value, double expected) { return std::fabs(value - expected) / std::fabs(expected); }

// The standard normal distribution function.
double cumulative_normal(double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); }

// Hagan, Kumar, Lesniewski and Woodward (2002), eq. (2.17a). The values at
// the money are worked by hand below; the others are the closed form
// evaluated in 40-digit arithmetic at the same double inputs.
TEST(SabrVolatility, MatchesThePublishedClosedForm) {
    // At the money with beta = 1 and nu = 0: p = 1, l = 0, z / x(z) = 1 and
    // the time correction is 1.
    EXPECT_EQ(sabr_volatility(0.05, 0.05, 1.0, 0.2, 1.0, 0.0, 0.0), 0.2);
    struct Case {
        double strike, forward, expiry, alpha, beta, nu, rho, expected;
    };
    const std::vector<Case> cases{
        // 0.2 (1 + (-0.5 * 0.5 * 0.2 / 4 + 0.25 * (2 - 0.75) / 24)) = 0.2 (1 - 0.0125 + 0.01302083...)
        {100.0, 100.0, 1.0, 0.2, 1.0, 0.5, -0.5, 0.20010416666666668},
        {80.0, 100.0, 1.0, 0.2, 1.0, 0.5, -0.5, 0.23238555617380354},
        {150.0, 100.0, 1.0, 0.2, 1.0, 0.5, -0.5, 0.18237096286743743},
        // beta = 0: alpha / F = 0.2, times 1 + 2 (0.004^2 / (24 * 0.0004) + 0.09 (2 - 0.12) / 24)
        //   = 1 + 2 (0.0016666... + 0.00705)
        {0.02, 0.02, 2.0, 0.004, 0.0, 0.3, 0.2, 0.20348666666666667},
        {0.005, 0.02, 2.0, 0.004, 0.0, 0.3, 0.2, 0.403253304905676},
        {0.04, 0.03, 3.0, 0.04, 0.5, 0.4, -0.3, 0.21305108446616626},
        {0.01, 0.03, 3.0, 0.04, 0.5, 0.4, -0.3, 0.42095009006288364},
        {1e-5, 0.03, 3.0, 0.04, 0.5, 0.4, -0.3, 1.4891579471009696},
    };
    for (const Case& c : cases)
        EXPECT_LT(relative_error(sabr_volatility(c.strike, c.forward, c.expiry, c.alpha, c.beta, c.nu, c.rho),
                                 c.expected),
                  1e-14)
            << c.strike << " " << c.forward;
    // With beta = 1 and nu = 0 every strike and expiry answers alpha.
    for (double k : {1e-5, 0.01, 0.05, 0.3})
        for (double t : {0.0, 1.0, 30.0})
            for (double rho : {-0.7, 0.0, 0.7}) EXPECT_EQ(sabr_volatility(k, 0.05, t, 0.25, 1.0, 0.0, rho), 0.25);
}

TEST(SabrVolatility, NearTheMoneyTheTwoFormsOfTheRatioMeet) {
    const double forward = 0.03;
    const double alpha = 0.04, beta = 0.5, nu = 0.4, rho = -0.3, expiry = 3.0;
    const auto sabr = [&](double k) { return sabr_volatility(k, forward, expiry, alpha, beta, nu, rho); };
    // Strikes within the rounding tolerance of the forward read as the
    // forward: the log-moneyness comes from its series, not from a logarithm
    // of a ratio that rounds to 1.
    const double atm = 0.23691553558089448708;
    EXPECT_LT(relative_error(sabr(forward), atm), 1e-14);
    EXPECT_LT(relative_error(sabr(0.03 + 1e-17), atm), 1e-14);
    // Just off the money the logarithm of the ratio loses digits to
    // cancellation (about 2e-10 relative at a distance of 1e-7).
    EXPECT_LT(relative_error(sabr(0.03 * (1 + 1e-7)), 0.23691552354351658361), 1e-9);
    EXPECT_LT(relative_error(sabr(0.03 * (1 - 1e-7)), 0.23691554761827572371), 1e-9);

    // Either side of the switch at z^2 = 10 machine epsilons, with
    // z = nu / alpha (F K)^((1 - beta) / 2) ln(F / K).
    const auto z = [&](double k) { return nu / alpha * std::pow(forward * k, (1 - beta) / 2) * std::log(forward / k); };
    const double limit = 10 * std::numeric_limits<double>::epsilon();
    double below = forward * (1 + 2.0e-8);
    double above = below;
    while (z(above) * z(above) <= limit) above *= 1 + 1e-11;
    below = above / (1 + 1e-11);
    ASSERT_LE(z(below) * z(below), limit);
    ASSERT_GT(z(above) * z(above), limit);
    EXPECT_LT(relative_error(sabr(above), sabr(below)), 1e-8);
    EXPECT_LT(relative_error(sabr(below), atm), 1e-7);
}

TEST(SabrVolatility, NormalVolatilitiesAreRefused) {
    EXPECT_EQ(error_text([] { (void)sabr_volatility(0.03, 0.03, 1.0, 0.2, 1.0, 0.0, 0.0, VolatilityType::Normal); }),
              "normal (Bachelier) SABR volatility is not supported");
}

TEST(SabrVolatility, ParameterValidationInOrder) {
    struct Case {
        double alpha, beta, nu, rho;
        std::string expected;
    };
    const std::vector<Case> cases{
        {0.2, 0.0, 0.0, 0.9999, "<no error>"},
        {0.2, 1.0, 0.0, -0.9999, "<no error>"},
        {0.0, 2.0, -1.0, 1.0, "alpha must be positive: 0 not allowed"},
        {nan, 0.5, 0.4, 0.0, "alpha must be positive: NaN not allowed"},
        {0.2, 1.5, -1.0, 1.0, "beta must be in [0.0, 1.0]: 1.5 not allowed"},
        {0.2, -0.1, 0.4, 0.0, "beta must be in [0.0, 1.0]: -0.1 not allowed"},
        {0.2, nan, 0.4, 0.0, "beta must be in [0.0, 1.0]: NaN not allowed"},
        {0.2, 0.5, -0.1, 1.0, "nu must be non negative: -0.1 not allowed"},
        {0.2, 0.5, nan, 0.0, "nu must be non negative: NaN not allowed"},
        {0.2, 0.5, 0.4, 1.0, "rho square must be less than one: 1 not allowed"},
        {0.2, 0.5, 0.4, -1.0, "rho square must be less than one: -1 not allowed"},
        {0.2, 0.5, 0.4, nan, "rho square must be less than one: NaN not allowed"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(error_text([&] { validate_sabr_parameters(c.alpha, c.beta, c.nu, c.rho); }), c.expected);
}

TEST(SabrSmileSection, ConstructionChecksInOrder) {
    struct Case {
        double t, forward, alpha, beta, nu, rho, shift;
        VolatilityType type;
        std::string expected;
    };
    constexpr auto lognormal = VolatilityType::ShiftedLognormal;
    const std::vector<Case> cases{
        // The shift comes before everything, even a negative alpha.
        {1.0, 0.02, -1.0, 0.5, 0.4, 0.0, 0.01, lognormal, "a non-zero lognormal shift (0.01) is not supported"},
        {1.0, 0.02, 0.2, 0.5, 0.4, 0.0, nan, lognormal, "a non-zero lognormal shift (NaN) is not supported"},
        {1.0, 0.0, -1.0, 0.5, 0.4, 0.0, 0.0, VolatilityType::Normal,
         "normal (Bachelier) SABR volatility is not supported"},
        {1.0, 0.0, -1.0, 0.5, 0.4, 0.0, 0.0, lognormal,
         "at the money forward rate + shift must be positive: 0 with shift 0 not allowed"},
        {1.0, nan, 0.2, 0.5, 0.4, 0.0, 0.0, lognormal,
         "at the money forward rate + shift must be positive: NaN with shift 0 not allowed"},
        {-0.5, 0.02, -1.0, 0.5, 0.4, 0.0, 0.0, lognormal, "alpha must be positive: -1 not allowed"},
        {1.0, 0.02, 0.2, 0.5, 0.4, 1.0, 0.0, lognormal, "rho square must be less than one: 1 not allowed"},
        {-0.5, 0.02, 0.2, 0.5, 0.4, 0.0, 0.0, lognormal, "exercise time (-0.5) must be non-negative"},
        // A NaN or infinite time would answer NaN or infinite volatilities.
        {nan, 0.02, 0.2, 0.5, 0.4, 0.0, 0.0, lognormal, "exercise time (NaN) must be non-negative"},
        {inf, 0.02, 0.2, 0.5, 0.4, 0.0, 0.0, lognormal, "exercise time (inf) must be non-negative"},
        {0.0, 0.02, 0.2, 0.5, 0.4, 0.0, 0.0, lognormal, "<no error>"},
        {1.0, 0.02, 0.2, 0.5, 0.4, 0.9999, 0.0, lognormal, "<no error>"},
        {1.0, 0.02, 0.2, 0.0, 0.0, -0.9999, 0.0, lognormal, "<no error>"},
        {1.0, 0.02, 0.2, 1.0, 0.0, 0.0, -0.0, lognormal, "<no error>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(error_text([&] {
                      const SabrSmileSection section(c.t, c.forward, c.alpha, c.beta, c.nu, c.rho, c.shift, c.type);
                  }),
                  c.expected)
            << c.expected;
}

TEST(SabrSmileSection, ReadsTheFormulaAtFlooredStrikes) {
    const SabrSmileSection section(3.0, 0.03, 0.04, 0.5, 0.4, -0.3);
    EXPECT_LT(relative_error(section.volatility(0.04), 0.21305108446616626), 1e-14);
    EXPECT_EQ(section.volatility_impl(0.04), section.volatility(0.04));
    const double floor = section.volatility(1e-5);
    EXPECT_LT(relative_error(floor, 1.4891579471009696), 1e-14);
    for (double k : {-0.01, 0.0, 1e-6, 9.9e-6, -std::numeric_limits<double>::infinity()})
        EXPECT_EQ(section.volatility(k), floor) << k;
    EXPECT_EQ(section.variance(0.04), section.volatility(0.04) * section.volatility(0.04) * 3.0);

    EXPECT_EQ(section.exercise_time(), 3.0);
    EXPECT_EQ(section.atm_level(), 0.03);
    EXPECT_EQ(section.forward(), 0.03);
    EXPECT_EQ(section.shift(), 0.0);
    EXPECT_EQ(section.volatility_type(), VolatilityType::ShiftedLognormal);
    EXPECT_EQ(section.day_counter().name(), "Actual/365 (Fixed)");
    EXPECT_EQ(section.min_strike(), 0.0);
    EXPECT_TRUE(std::signbit(section.min_strike()));
    EXPECT_EQ(section.max_strike(), 1.7976931348623157e308);
    EXPECT_FALSE(section.base().reference_date.has_value());
    EXPECT_EQ(error_text([&] { (void)section.reference_date(); }), "reference date not available for this instance");

    // At expiry every variance is 0.
    const SabrSmileSection at_expiry(0.0, 0.03, 0.04, 0.5, 0.4, -0.3);
    for (double k : {0.0, 0.01, 0.03, 0.1}) EXPECT_EQ(at_expiry.variance(k), 0.0);
}

// A NaN strike was read at the floor and answered as if it were 1e-5.
TEST(SabrSmileSection, RefusesANaNStrike) {
    const SabrSmileSection section(1.0, 0.03, 0.2, 0.5, 0.3, -0.2);
    const SabrSmileSection at_expiry(0.0, 0.03, 0.2, 0.5, 0.3, -0.2);
    const char* message = "SABR volatility at strike NaN is not defined";
    EXPECT_EQ(error_text([&] { (void)section.volatility(nan); }), message);
    EXPECT_EQ(error_text([&] { (void)section.volatility_impl(nan); }), message);
    EXPECT_EQ(error_text([&] { (void)section.variance(nan); }), message);
    EXPECT_EQ(error_text([&] { (void)at_expiry.variance(nan); }), message);
}

TEST(SabrSmileSection, OptionPriceIsBlackOffTheSmile) {
    const SabrSmileSection section(2.0, 0.03, 0.04, 0.5, 0.4, -0.3);
    const double discount = 0.95;
    const double k = 0.035;
    const double s = section.volatility(k) * std::sqrt(2.0);
    const double d1 = std::log(0.03 / k) / s + s / 2;
    const double call = discount * (0.03 * cumulative_normal(d1) - k * cumulative_normal(d1 - s));
    EXPECT_NEAR(section.option_price(k, OptionType::Call, discount), call, 1e-15);
    EXPECT_NEAR(section.option_price(k, OptionType::Put, discount), call - discount * (0.03 - k), 1e-15);
    // At a zero strike the smile is not read; the call is the discounted
    // forward and the put worthless.
    EXPECT_EQ(section.option_price(0.0, OptionType::Call, discount), discount * 0.03);
    EXPECT_EQ(section.option_price(0.0, OptionType::Put, discount), 0.0);
    EXPECT_EQ(error_text([&] { (void)section.option_price(-0.01, OptionType::Call, discount); }),
              "strike + displacement (-0.01 + 0) must be non-negative");
}

}  // namespace
}  // namespace kestrone
