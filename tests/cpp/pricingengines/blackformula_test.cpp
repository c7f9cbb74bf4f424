#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>

#include "option.hpp"
#include "pricingengines/blackformula.hpp"
#include "testing/error_text.hpp"

namespace {

using kestrone::OptionType;
using kestrone::testing::error_text;

constexpr OptionType Call = OptionType::Call;
constexpr OptionType Put = OptionType::Put;

const double nan = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();

// The reference values below were computed at 40 significant digits from
// the closed forms written beside them; the library's double arithmetic
// reproduces them to a few units in the last place.
constexpr double close = 1e-13;

void expect_relative(double actual, double expected, double relative, const std::string& what) {
    EXPECT_NEAR(actual, expected, relative * std::fabs(expected)) << what;
}

TEST(OptionType, PrintsItsNameAndHoldsItsSign) {
    EXPECT_EQ(kestrone::format("{} and {}", Call, Put), "Call and Put");
    EXPECT_EQ(static_cast<int>(Call), 1);
    EXPECT_EQ(static_cast<int>(Put), -1);
    EXPECT_EQ(kestrone::option_sign(Put), -1.0);
}

// Only Put is a put: a value reached by a cast is a call in the sign, the
// name and every formula, including the branches for a zero shifted strike
// and the out-of-the-money switch of the implied standard deviation.
TEST(OptionType, EveryValueButPutIsACall) {
    for (const int raw : {0, 2, -2, 7}) {
        const auto other = static_cast<OptionType>(raw);
        SCOPED_TRACE(raw);
        EXPECT_EQ(kestrone::format("{}", other), "Call");
        EXPECT_EQ(kestrone::option_sign(other), 1.0);
        // Zero shifted strike: a call is worth D F', a put 0.
        EXPECT_EQ(kestrone::black_formula(other, -0.01, 0.03, 0.2, 0.9, 0.01), 0.9 * (0.03 + 0.01));
        EXPECT_EQ(kestrone::black_formula_forward_derivative(other, -0.01, 0.03, 0.2, 0.9, 0.01), 0.9);
        EXPECT_EQ(kestrone::black_formula(other, 100, 105, 0.2, 0.95, 0),
                  kestrone::black_formula(Call, 100, 105, 0.2, 0.95, 0));
        EXPECT_EQ(kestrone::bachelier_black_formula(other, 0.01, 0.02, 0.005, 0.95),
                  kestrone::bachelier_black_formula(Call, 0.01, 0.02, 0.005, 0.95));
        // In the money: solved through the put, as for a call.
        const double price = kestrone::black_formula(Call, 80, 105, 0.3, 0.95, 0);
        EXPECT_EQ(kestrone::black_formula_implied_std_dev(other, 80, 105, price, 0.95, 0, 0.2, 1e-12, 100),
                  kestrone::black_formula_implied_std_dev(Call, 80, 105, price, 0.95, 0, 0.2, 1e-12, 100));
    }
}

// ---- Black ------------------------------------------------------------

// Every Black function runs the same checks in the same order; one table
// exercises all three through a common signature.
TEST(BlackFormula, InputChecksComeInTheirOrderWithTheirTexts) {
    using Black = std::function<double(double k, double f, double s, double d, double shift)>;
    const Black functions[] = {
        [](double k, double f, double s, double d, double shift) {
            return kestrone::black_formula(Put, k, f, s, d, shift);
        },
        [](double k, double f, double s, double d, double shift) {
            return kestrone::black_formula_forward_derivative(Call, k, f, s, d, shift);
        },
        [](double k, double f, double s, double d, double shift) {
            return kestrone::black_formula_std_dev_derivative(k, f, s, d, shift);
        },
    };
    struct Case {
        double strike, forward, std_dev, discount, displacement;
        std::string message;
    } cases[] = {
        // Each row breaks its check and every later one: the first decides.
        {inf, nan, -1, 0, -0.01, "displacement (-0.01) must be non-negative"},
        {1, 1, 0.2, 1, nan, "displacement (NaN) must be non-negative"},
        {1, 1, 0.2, 1, inf, "displacement (inf) must be non-negative"},
        {inf, nan, -1, 0, 0, "strike (inf) must be finite"},
        {1, nan, -1, 0, 0, "forward (NaN) must be finite"},
        {-0.02, -0.02, -1, 0, 0.01, "strike + displacement (-0.02 + 0.01) must be non-negative"},
        // A sum that overflows is not finite.
        {1.7e308, 1, 0.2, 1, 1e308,
         kestrone::format("strike + displacement ({} + {}) must be non-negative", 1.7e308, 1e308)},
        {1, -0.01, -1, 0, 0.01, "forward + displacement (-0.01 + 0.01) must be positive"},
        {1, 1, -0.5, 0, 0, "stdDev (-0.5) must be non-negative"},
        {1, 1, inf, 1, 0, "stdDev (inf) must be non-negative"},
        {1, 1, 0.2, 0, 0, "discount (0) must be positive"},
        {1, 1, 0.2, nan, 0, "discount (NaN) must be positive"},
    };
    for (const auto& f : functions) {
        for (const auto& c : cases) {
            EXPECT_EQ(error_text([&] { f(c.strike, c.forward, c.std_dev, c.discount, c.displacement); }),
                      c.message);
        }
        // Minus zero is not negative, as a standard deviation or a displacement.
        EXPECT_EQ(error_text([&] { f(100, 100, -0.0, 1, -0.0); }), "<no error>");
    }
    EXPECT_EQ(error_text([] { kestrone::black_formula_check_inputs(-0.02, 0.002, 0.01); }),
              "strike + displacement (-0.02 + 0.01) must be non-negative");
    EXPECT_EQ(error_text([] { kestrone::black_formula_check_inputs(-0.005, 0.002, 0.01); }),
              "<no error>");
}

TEST(BlackFormula, PublishedAndClosedFormValues) {
    // At the money: 100 (N(0.1) - N(-0.1)) = 100 (2 N(0.1) - 1).
    expect_relative(kestrone::black_formula(Call, 100, 100, 0.2, 1, 0), 7.9655674554057963, close,
                    "at the money");
    expect_relative(kestrone::black_formula(Put, 100, 100, 0.2, 1, 0), 7.9655674554057963, close,
                    "at the money put");
    // Hull's textbook example: S = 42, K = 40, r = 10%, vol 20%, T = 0.5, so
    // F = S exp(rT) and D = exp(-rT).
    const double forward = 42 * std::exp(0.05);
    const double discount = std::exp(-0.05);
    const double std_dev = 0.2 * std::sqrt(0.5);
    struct Case {
        const char* name;
        double actual, expected;
    } cases[] = {
        {"call", kestrone::black_formula(Call, 40, forward, std_dev, discount, 0), 4.7594223928715332},
        {"put", kestrone::black_formula(Put, 40, forward, std_dev, discount, 0), 0.80859937290009358},
        // D N(d1) and -D N(-d1).
        {"call forward derivative",
         kestrone::black_formula_forward_derivative(Call, 40, forward, std_dev, discount, 0),
         0.74113260949389335},
        {"put forward derivative",
         kestrone::black_formula_forward_derivative(Put, 40, forward, std_dev, discount, 0),
         -0.21009681500682066},
        // D F phi(d1).
        {"std-dev derivative",
         kestrone::black_formula_std_dev_derivative(40, forward, std_dev, discount, 0),
         12.464051108113632},
    };
    for (const auto& c : cases) expect_relative(c.actual, c.expected, close, c.name);
}

TEST(BlackFormula, DegenerateStandardDeviationAndShiftedStrike) {
    const double d = 0.9;
    struct Case {
        OptionType type;
        double strike, forward, std_dev, displacement;
        double price, forward_derivative, std_dev_derivative;
    } cases[] = {
        // No volatility: the discounted intrinsic value, with or without a shift.
        {Call, 100, 110, 0, 0, d * 10, d, 0},
        {Put, 100, 110, 0, 0, 0, 0, 0},
        {Put, 100, 90, 0, 0, d * 10, -d, 0},
        {Call, 100, 90, 0, 0, 0, 0, 0},
        {Call, 100, 100, 0, 0, 0, 0, 0},
        {Call, -0.005, 0.002, 0, 0.01, d * 0.007, d, 0},
        {Put, -0.005, 0.002, 0, 0.01, 0, 0, 0},
        // A zero shifted strike with volatility: a call is the discounted
        // shifted forward, a put is worthless.
        {Call, 0, 100, 0.3, 0, d * 100, d, 0},
        {Put, 0, 100, 0.3, 0, 0, 0, 0},
        {Call, -0.01, 0.03, 0.3, 0.01, d * 0.04, d, 0},
        {Put, -0.01, 0.03, 0.3, 0.01, 0, 0, 0},
    };
    for (const auto& c : cases) {
        const std::string what = kestrone::format("{} K={} F={} s={} shift={}", c.type, c.strike,
                                                  c.forward, c.std_dev, c.displacement);
        EXPECT_DOUBLE_EQ(kestrone::black_formula(c.type, c.strike, c.forward, c.std_dev, d, c.displacement),
                         c.price)
            << what;
        EXPECT_EQ(kestrone::black_formula_forward_derivative(c.type, c.strike, c.forward, c.std_dev, d,
                                                             c.displacement),
                  c.forward_derivative)
            << what;
        EXPECT_EQ(kestrone::black_formula_std_dev_derivative(c.strike, c.forward, c.std_dev, d,
                                                             c.displacement),
                  c.std_dev_derivative)
            << what;
    }
}

TEST(BlackFormula, DisplacementShiftsStrikeAndForward) {
    // A negative strike under a displacement of 0.01 prices as the unshifted
    // option on the shifted strike and forward.
    const double shifted = kestrone::black_formula(Call, -0.005, 0.002, 0.25, 0.97, 0.01);
    EXPECT_TRUE(std::isfinite(shifted));
    EXPECT_GT(shifted, 0.97 * 0.007);  // above the discounted intrinsic value
    EXPECT_NEAR(shifted, kestrone::black_formula(Call, 0.005, 0.012, 0.25, 0.97, 0), 1e-17);
}

TEST(BlackFormula, WorthlessOptionsArePricedAtPositiveZero) {
    // Far enough out of the money both normal probabilities underflow to 0 and
    // the price is exactly 0; the sign of a put must not turn it into -0 (a
    // "negative" price once printed).
    struct Case {
        OptionType type;
        double strike, forward, std_dev, displacement;
    } cases[] = {
        {Put, 0.3, 1, 1e-9, 0}, {Put, 0.8, 1, 1e-4, 0}, {Put, 0.3, 1, 1e-4, 0.2},
        {Call, 4, 1, 1e-4, 0},  {Put, 0.5, 1, 0, 0},
    };
    for (const auto& c : cases) {
        const double price =
            kestrone::black_formula(c.type, c.strike, c.forward, c.std_dev, 0.9, c.displacement);
        EXPECT_EQ(price, 0.0);
        EXPECT_FALSE(std::signbit(price))
            << kestrone::format("{} K={} s={} shift={}", c.type, c.strike, c.std_dev, c.displacement);
    }
}

TEST(BlackFormula, PutCallParityAndSymmetricStdDevDerivative) {
    const double discount = 0.93;
    const double forward = 0.03;
    for (double displacement : {0.0, 0.01, 0.05}) {
        for (double strike : {0.0, 0.005, 0.02, 0.03, 0.045, 0.09}) {
            for (double std_dev : {0.01, 0.2, 1.5}) {
                const double call =
                    kestrone::black_formula(Call, strike, forward, std_dev, discount, displacement);
                const double put =
                    kestrone::black_formula(Put, strike, forward, std_dev, discount, displacement);
                const std::string what = kestrone::format("K={} s={} shift={}", strike, std_dev,
                                                          displacement);
                EXPECT_NEAR(call - put, discount * (forward - strike), 1e-16) << what;
                // The forward derivatives differ by D as well.
                EXPECT_NEAR(kestrone::black_formula_forward_derivative(Call, strike, forward, std_dev,
                                                                       discount, displacement) -
                                kestrone::black_formula_forward_derivative(Put, strike, forward,
                                                                           std_dev, discount,
                                                                           displacement),
                            discount, 1e-15)
                    << what;
                // The std-dev derivative agrees with a central difference of
                // the price (error O(h^2) ~ 1e-9 relative).
                const double h = 1e-5 * std_dev;
                const double difference =
                    (kestrone::black_formula(Put, strike, forward, std_dev + h, discount, displacement) -
                     kestrone::black_formula(Put, strike, forward, std_dev - h, discount, displacement)) /
                    (2 * h);
                EXPECT_NEAR(kestrone::black_formula_std_dev_derivative(strike, forward, std_dev,
                                                                       discount, displacement),
                            difference, 1e-8 * forward + 1e-9)
                    << what;
            }
        }
    }
}

// ---- Bachelier ----------------------------------------------------------

TEST(BachelierFormula, ValuesAtTheMoneyAndForNegativeRates) {
    // At the money the price is D s / sqrt(2 pi) for calls and puts alike.
    expect_relative(kestrone::bachelier_black_formula(Call, 0.02, 0.02, 0.01, 1), 0.003989422804014327,
                    close, "atm call");
    expect_relative(kestrone::bachelier_black_formula(Put, 0.02, 0.02, 0.01, 1), 0.003989422804014327,
                    close, "atm put");
    // F = -1%, K = -2%, s = 0.5%, D = 0.95, so h = w (F - K)/s = +-2:
    // D (s phi(h) + w (F - K) N(h)), D w N(h) and D phi(2).
    const double f = -0.01, k = -0.02, s = 0.005, d = 0.95;
    struct Case {
        const char* name;
        double actual, expected;
    } cases[] = {
        {"call", kestrone::bachelier_black_formula(Call, k, f, s, d), 0.0095403308374299408},
        {"put", kestrone::bachelier_black_formula(Put, k, f, s, d), 0.000040330837429940778},
        {"call forward derivative", kestrone::bachelier_black_formula_forward_derivative(Call, k, f, s, d),
         0.92838737464922975},
        {"put forward derivative", kestrone::bachelier_black_formula_forward_derivative(Put, k, f, s, d),
         -0.021612625350770247},
        {"std-dev derivative", kestrone::bachelier_black_formula_std_dev_derivative(k, f, s, d),
         0.051291418187528649},
    };
    for (const auto& c : cases) expect_relative(c.actual, c.expected, 1e-12, c.name);
}

TEST(BachelierFormula, ZeroStandardDeviationGivesTheIntrinsicValue) {
    struct Case {
        OptionType type;
        double strike, forward, price, forward_derivative;
    } cases[] = {
        {Call, -0.01, 0.01, 0.9 * 0.02, 0.9}, {Put, -0.01, 0.01, 0, 0},
        {Put, 0.01, -0.01, 0.9 * 0.02, -0.9}, {Call, 0.01, -0.01, 0, 0},
        {Call, 0.01, 0.01, 0, 0},             {Put, 0.01, 0.01, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(kestrone::bachelier_black_formula(c.type, c.strike, c.forward, 0, 0.9), c.price);
        EXPECT_EQ(kestrone::bachelier_black_formula_forward_derivative(c.type, c.strike, c.forward, 0, 0.9),
                  c.forward_derivative);
        EXPECT_EQ(kestrone::bachelier_black_formula_std_dev_derivative(c.strike, c.forward, 0, 0.9), 0.0);
    }
}

TEST(BachelierFormula, RefusesBadInputsInOrder) {
    using Bachelier = std::function<double(double k, double f, double s, double d)>;
    const Bachelier functions[] = {
        [](double k, double f, double s, double d) { return kestrone::bachelier_black_formula(Call, k, f, s, d); },
        [](double k, double f, double s, double d) {
            return kestrone::bachelier_black_formula_forward_derivative(Put, k, f, s, d);
        },
        [](double k, double f, double s, double d) {
            return kestrone::bachelier_black_formula_std_dev_derivative(k, f, s, d);
        },
    };
    struct Case {
        double strike, forward, std_dev, discount;
        const char* message;
    } cases[] = {
        {nan, inf, -0.01, 0, "stdDev (-0.01) must be non-negative"},
        {nan, inf, nan, 0, "stdDev (NaN) must be non-negative"},
        {nan, inf, 0.01, -1, "discount (-1) must be positive"},
        {nan, inf, 0.01, 1, "strike (NaN) must be finite"},
        {-inf, 0.01, 0.01, 1, "strike (-inf) must be finite"},
        {0.01, inf, 0.01, 1, "forward (inf) must be finite"},
        {0.01, nan, 0, 1, "forward (NaN) must be finite"},
    };
    for (const auto& f : functions) {
        for (const auto& c : cases)
            EXPECT_EQ(error_text([&] { f(c.strike, c.forward, c.std_dev, c.discount); }), c.message);
        EXPECT_EQ(error_text([&] { f(-0.03, -0.01, -0.0, 1); }), "<no error>");
    }
}

TEST(NormalTails, SeriesBelowOneInAHundredMillionAndErrorFunctionAbove) {
    // The Bachelier forward derivative of a call with D = 1 is N((F - K)/s).
    const auto n = [](double x) {
        return kestrone::bachelier_black_formula_forward_derivative(Call, -x, 0, 1, 1);
    };
    // At -6 the error-function form is below 1e-8 and the asymptotic series
    // takes over; stopped at its smallest term it is good to about 1e-8.
    expect_relative(n(-6), 9.8658764503769814e-10, 2e-8, "N(-6)");
    // At -5 the error-function form stands (1 + erf has lost about 7 digits).
    expect_relative(n(-5), 2.8665157187919391e-7, 1e-9, "N(-5)");
    // Far in the tail the series is exact where 1 + erf would give 0.
    expect_relative(n(-10), 7.6198530241605261e-24, 1e-13, "N(-10)");
    // A deep out-of-the-money Bachelier put lives on that tail:
    // s (phi(h) + h N(h)) at h = -10.
    const double put = kestrone::bachelier_black_formula(Put, 0, 10, 1, 1);
    EXPECT_GT(put, 0);
    expect_relative(put, 7.4745602545893280e-25, 1e-11, "far-tail put");
}

// ---- implied standard deviation -----------------------------------------

constexpr double accuracy = 1e-12;

TEST(BlackImpliedStdDev, RecoversTheStandardDeviation) {
    struct Case {
        OptionType type;
        double strike, forward, std_dev, discount, displacement, guess;
    } cases[] = {
        {Call, 100, 100, 0.2, 0.95, 0, 0.5},   // at the money
        {Call, 120, 100, 0.3, 0.95, 0, 0.1},   // out of the money
        {Call, 80, 100, 0.3, 0.95, 0, 1.0},    // in the money: solved as the put
        {Put, 90, 100, 0.1, 0.9, 0, 0.2},      // out of the money
        {Put, 130, 100, 0.6, 0.9, 0, 0.05},    // in the money: solved as the call
        {Put, 100, 100, 2.5, 1.0, 0, 0.3},     // very high variance
        {Call, -0.002, 0.01, 0.15, 0.97, 0.02, 0.3},   // shifted, in the money
        {Put, -0.002, 0.01, 0.15, 0.97, 0.02, 0.3},    // shifted, out of the money
        {Call, 0.03, 0.01, 0.4, 0.97, 0.02, 0.3},      // shifted, out of the money
        {Put, 0.03, 0.01, 0.4, 0.97, 0.02, 0.3},       // shifted, in the money
    };
    for (const auto& c : cases) {
        const double price =
            kestrone::black_formula(c.type, c.strike, c.forward, c.std_dev, c.discount, c.displacement);
        const double implied = kestrone::black_formula_implied_std_dev(
            c.type, c.strike, c.forward, price, c.discount, c.displacement, c.guess, accuracy, 100);
        EXPECT_NEAR(implied, c.std_dev, accuracy)
            << kestrone::format("{} K={} F={} s={}", c.type, c.strike, c.forward, c.std_dev);
    }
}

TEST(BlackImpliedStdDev, FewEvaluationsForPutsOffTheMoney) {
    // Forward deltas of 25% and 10% put the strike at d1 = N^-1(0.75) and
    // N^-1(0.9): K = F exp(-(d1 - s/2) s). The vega handed to the solver is
    // positive for the put as for the call, so the Newton steps point at the
    // root and 16 evaluations (the two ends of the bracket included) do.
    const double forward = 100;
    for (double d1 : {0.67448975019608174, 1.2815515655446005}) {
        for (double std_dev : {0.1, 0.2, 0.5}) {
            const double strike = forward * std::exp(-(d1 - 0.5 * std_dev) * std_dev);
            const double price = kestrone::black_formula(Put, strike, forward, std_dev, 0.95, 0);
            for (double guess : {0.05, 1.0}) {
                const std::string what =
                    kestrone::format("d1={} s={} guess={}", d1, std_dev, guess);
                double implied = -1;
                EXPECT_EQ(error_text([&] {
                              implied = kestrone::black_formula_implied_std_dev(
                                  Put, strike, forward, price, 0.95, 0, guess, accuracy, 16);
                          }),
                          "<no error>")
                    << what;
                EXPECT_NEAR(implied, std_dev, accuracy) << what;
            }
        }
    }
}

TEST(BlackImpliedStdDev, EdgesAndFailures) {
    // A worthless out-of-the-money option has no volatility.
    EXPECT_EQ(kestrone::black_formula_implied_std_dev(Call, 110, 100, 0, 0.9, 0, 0.2, accuracy, 100), 0.0);
    EXPECT_EQ(kestrone::black_formula_implied_std_dev(Put, 90, 100, 0, 0.9, 0, 0.2, accuracy, 100), 0.0);
    // An in-the-money option at exactly its intrinsic value: the complement is worth 0.
    EXPECT_EQ(kestrone::black_formula_implied_std_dev(Call, 90, 100, 5, 0.5, 0, 0.2, accuracy, 100), 0.0);

    const double price = kestrone::black_formula(Call, 100, 100, 0.2, 1, 0);
    struct Case {
        OptionType type;
        double strike, forward, price, discount, displacement, guess;
        std::uint32_t max_iterations;
        const char* message;
    } cases[] = {
        {Call, -1, 100, -1, 0, -1, -1, 100, "displacement (-1) must be non-negative"},
        {Call, -1, 100, -1, 0, 0, -1, 100, "strike + displacement (-1 + 0) must be non-negative"},
        {Call, 100, 100, -1, 0, 0, -1, 100, "discount (0) must be positive"},
        {Call, 100, 100, -1, 1, 0, -1, 100, "option price (-1) must be non-negative"},
        {Call, 100, 100, inf, 1, 0, -1, 100, "option price (inf) must be non-negative"},
        // Below the discounted intrinsic value D (F - K) = 5: parity implies a
        // put worth -1.
        {Call, 90, 100, 4, 0.5, 0, -1, 100,
         "negative complementary-option price (-1) implied by put-call parity: no solution exists "
         "for Call strike 90, forward 100, price 4, deflator 0.5"},
        {Put, 110, 100, 4, 0.5, 0, -1, 100,
         "negative complementary-option price (-1) implied by put-call parity: no solution exists "
         "for Put strike 110, forward 100, price 4, deflator 0.5"},
        {Call, 100, 100, price, 1, 0, -0.1, 100, "stdDev guess (-0.1) must be non-negative"},
        {Call, 100, 100, price, 1, 0, nan, 100, "stdDev guess (NaN) must be non-negative"},
        // The solver's own refusals pass through.
        {Call, 100, 100, price, 1, 0, 30, 100, "guess (30) > x_max (24)"},
        {Call, 100, 100, price, 1, 0, 0.5, 3, "maximum number of function evaluations (3) exceeded"},
        // A price above the forward is out of reach of any standard deviation.
        {Call, 100, 100, 101, 1, 0, 0.5, 100,
         "root not bracketed: f[0, 24] -> [-101, -1]"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(error_text([&] {
                      kestrone::black_formula_implied_std_dev(c.type, c.strike, c.forward, c.price,
                                                              c.discount, c.displacement, c.guess,
                                                              accuracy, c.max_iterations);
                  }),
                  c.message);
    }
}

}  // namespace
