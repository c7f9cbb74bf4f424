#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>

#include "instruments/payoffs.hpp"
#include "option.hpp"
#include "pricingengines/blackcalculator.hpp"
#include "pricingengines/blackformula.hpp"
#include "testing/error_text.hpp"

namespace {

using kestrone::BlackCalculator;
using kestrone::OptionType;
using kestrone::testing::error_text;

constexpr OptionType Call = OptionType::Call;
constexpr OptionType Put = OptionType::Put;

const double nan = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();

// The standard normal distribution and density from the platform's erfc and
// exp, independent of the library's own.
double n_cdf(double x) { return 0.5 * std::erfc(-x / std::numbers::sqrt2); }
double n_pdf(double x) { return std::exp(-0.5 * x * x) / std::sqrt(2 * std::numbers::pi); }

struct Named {
    const char* name;
    double actual, expected;
};

template <std::size_t n>
void expect_all(const Named (&values)[n], double relative, const std::string& context = "") {
    for (const auto& v : values)
        EXPECT_NEAR(v.actual, v.expected, relative * std::fabs(v.expected)) << v.name << " " << context;
}

TEST(BlackCalculator, TextbookValuesAndGreeks) {
    // S = K = 100, r = 5%, q = 0, vol 20%, T = 1: F = S exp(rT), D = exp(-rT),
    // d1 = 0.35, d2 = 0.15. References at 40 digits from the closed forms:
    // delta N(d1), gamma phi(d1)/(S vol), vega S phi(d1), rho K T D N(d2),
    // theta r V - r S delta - vol^2 S^2 gamma / 2, dividend rho -T S N(d1).
    const double spot = 100;
    const double forward = spot * std::exp(0.05);
    const double discount = std::exp(-0.05);
    const BlackCalculator call(Call, 100, forward, 0.2, discount);
    const BlackCalculator put(Put, 100, forward, 0.2, discount);
    const Named values[] = {
        {"call value", call.value(), 10.450583572185567},
        {"put value", put.value(), 5.5735260222569677},
        {"call delta", call.delta(spot), 0.63683065117561907},
        {"put delta", put.delta(spot), -0.36316934882438093},
        {"call gamma", call.gamma(spot), 0.018762017345846894},
        {"put gamma", put.gamma(spot), 0.018762017345846894},
        {"call vega", call.vega(1), 37.524034691693788},
        {"put vega", put.vega(1), 37.524034691693788},
        {"call rho", call.rho(1), 53.23248154537634},
        {"put rho", put.rho(1), -41.890460904695061},
        {"call dividend rho", call.dividend_rho(1), -63.683065117561907},
        {"put dividend rho", put.dividend_rho(1), 36.316934882438093},
        {"call theta", call.theta(spot, 1), -6.4140275464381958},
        {"call delta forward", call.delta_forward(), 0.60577205382219908},
        {"call strike sensitivity", call.strike_sensitivity(), -0.53232481545376340},
        {"call elasticity", call.elasticity(spot), 6.0937329171794420},
    };
    expect_all(values, 1e-13);
}

// The record formulas against the closed forms w D N(w d1), -w D N(w d2),
// D F phi(d1) sqrt(T)/s-per-vol and their spot forms, over moneyness, both
// sides and several standard deviations.
TEST(BlackCalculator, SensitivitiesMatchTheClosedForms) {
    const double spot = 50, maturity = 2, discount = 0.9, forward = 55;
    for (OptionType type : {Call, Put}) {
        for (double strike : {20.0, 45.0, 55.0, 70.0, 200.0}) {
            for (double std_dev : {0.05, 0.3, 1.2, 3.0}) {
                const BlackCalculator c(type, strike, forward, std_dev, discount);
                const double w = kestrone::option_sign(type);
                const double d1 = std::log(forward / strike) / std_dev + 0.5 * std_dev;
                const double d2 = d1 - std_dev;
                const double delta_forward = w * discount * n_cdf(w * d1);
                const double value = w * discount * (forward * n_cdf(w * d1) - strike * n_cdf(w * d2));
                const double vol = std_dev / std::sqrt(maturity);
                const std::string what = kestrone::format("{} K={} s={}", type, strike, std_dev);
                const double tolerance = 1e-12 * forward;
                EXPECT_NEAR(c.value(), value, tolerance) << what;
                EXPECT_NEAR(c.value(), kestrone::black_formula(type, strike, forward, std_dev, discount, 0),
                            tolerance)
                    << what;
                EXPECT_NEAR(c.delta_forward(), delta_forward, 1e-12) << what;
                EXPECT_NEAR(c.strike_sensitivity(), -w * discount * n_cdf(w * d2), 1e-12) << what;
                EXPECT_NEAR(c.delta(spot), delta_forward * forward / spot, 1e-12) << what;
                EXPECT_NEAR(c.gamma(spot),
                            discount * forward * n_pdf(d1) / (spot * spot * std_dev), 1e-12)
                    << what;
                EXPECT_NEAR(c.vega(maturity), discount * forward * n_pdf(d1) * std::sqrt(maturity),
                            tolerance)
                    << what;
                EXPECT_NEAR(c.rho(maturity), maturity * (forward * delta_forward - value), tolerance) << what;
                EXPECT_NEAR(c.dividend_rho(maturity), -maturity * forward * delta_forward, tolerance)
                    << what;
                // theta = r V - (r - q) S delta - vol^2 S^2 gamma / 2.
                const double r = -std::log(discount) / maturity;
                const double q = r - std::log(forward / spot) / maturity;
                const double gamma = discount * forward * n_pdf(d1) / (spot * spot * std_dev);
                EXPECT_NEAR(c.theta(spot, maturity),
                            r * value - (r - q) * spot * delta_forward * forward / spot -
                                0.5 * vol * vol * spot * spot * gamma,
                            tolerance)
                    << what;
                // Parity of the forward sensitivities.
                const BlackCalculator call(Call, strike, forward, std_dev, discount);
                const BlackCalculator put(Put, strike, forward, std_dev, discount);
                EXPECT_NEAR(call.delta_forward() - put.delta_forward(), discount, 1e-15) << what;
                EXPECT_NEAR(call.value() - put.value(), discount * (forward - strike), tolerance) << what;
            }
        }
    }
}

TEST(BlackCalculator, FarOutOfTheMoneyPutsKeepTheirSignsAndDigits) {
    // Eight to ten standard deviations out of the money N(d1) and N(d2) round
    // to 1, so N(d1) - 1 and 1 - N(d2) would keep none of the value. The put
    // is worth D (K N(-d2) - F N(-d1)) > 0, with forward delta -D N(-d1) < 0
    // and strike sensitivity D N(-d2) > 0; references at 40 digits from those
    // closed forms (F = 100, D = 0.95).
    struct Case {
        double strike, std_dev;
        double value, delta_forward, strike_sensitivity;
    } cases[] = {
        {37.5, 0.12, 1.2406297085042409e-16, -8.6309555802168819e-17, 2.3346716136179483e-16},
        {40, 0.1, 1.6170078096404045e-20, -1.507692977203588e-20, 3.8096576382499801e-20},
        {60, 0.05, 2.9556114748071564e-25, -6.1370280290511699e-25, 1.0277640239665402e-24},
    };
    for (const auto& c : cases) {
        const BlackCalculator put(Put, c.strike, 100, c.std_dev, 0.95);
        const Named values[] = {
            {"value", put.value(), c.value},
            {"delta forward", put.delta_forward(), c.delta_forward},
            {"strike sensitivity", put.strike_sensitivity(), c.strike_sensitivity},
        };
        // The price itself carries the cancellation of its two terms (about
        // s/|d2| of each), hence a looser bound than the probabilities.
        expect_all(values, 1e-11, kestrone::format("K={} s={}", c.strike, c.std_dev));
    }
}

TEST(BlackCalculator, NoVolatilityLimits) {
    const double d = 0.9, spot = 80, maturity = 2;
    struct Case {
        OptionType type;
        double strike, forward, std_dev;
        double value, delta_forward, strike_sensitivity;
    } cases[] = {
        // In the money: the discounted intrinsic value, certain exercise.
        {Call, 100, 110, 0, d * 10, d, -d},
        {Put, 110, 100, 0, d * 10, -d, d},
        // Out of the money: nothing.
        {Call, 110, 100, 0, 0, 0, 0},
        {Put, 100, 110, 0, 0, 0, 0},
        // At the money, exactly or up to rounding: exercise is a coin toss.
        {Call, 100, 100, 0, 0, d / 2, -d / 2},
        {Put, 100, 100, 0, 0, -d / 2, d / 2},
        {Call, 100, 100 * (1 + 1e-15), 0, d * (100 * (1 + 1e-15) - 100) / 2, d / 2, -d / 2},
        // Below machine epsilon the standard deviation counts as none.
        {Call, 100, 110, 1e-17, d * 10, d, -d},
        {Put, 100, 110, 2.220446049250313e-16, 0, 0, 0},
    };
    for (const auto& c : cases) {
        const BlackCalculator calc(c.type, c.strike, c.forward, c.std_dev, d);
        const std::string what = kestrone::format("{} K={} F={}", c.type, c.strike, c.forward);
        EXPECT_NEAR(calc.value(), c.value, 1e-14) << what;
        EXPECT_EQ(calc.delta_forward(), c.delta_forward) << what;
        EXPECT_EQ(calc.strike_sensitivity(), c.strike_sensitivity) << what;
        EXPECT_DOUBLE_EQ(calc.delta(spot), c.delta_forward * c.forward / spot) << what;
        EXPECT_EQ(calc.gamma(spot), 0.0) << what;
        EXPECT_EQ(calc.vega(maturity), 0.0) << what;
        EXPECT_NEAR(calc.rho(maturity), maturity * (c.forward * c.delta_forward - c.value), 1e-12) << what;
        EXPECT_DOUBLE_EQ(calc.dividend_rho(maturity), -maturity * c.forward * c.delta_forward) << what;
        EXPECT_FALSE(std::isnan(calc.theta(spot, maturity))) << what;
    }
    // A worthless option without delta has no elasticity.
    EXPECT_EQ(BlackCalculator(Call, 110, 100, 0, d).elasticity(spot), 0.0);
}

TEST(BlackCalculator, ZeroStrikeLimitsHoldNoNaN) {
    // A call struck at 0 is the discounted forward, S exp(-qT): delta D F/S,
    // no gamma, no vega, strike sensitivity -D, theta q S exp(-qT). The put
    // is worthless and insensitive. Standard deviations below and above 1,
    // where d1/s is infinite and finite.
    const double spot = 100, maturity = 1, r = 0.05, q = 0.02;
    const double forward = spot * std::exp(r - q);
    const double d = std::exp(-r);
    for (double strike : {0.0, 1e-30}) {
        for (double std_dev : {0.3, 1.0, 1.5}) {
            const BlackCalculator call(Call, strike, forward, std_dev, d);
            const BlackCalculator put(Put, strike, forward, std_dev, d);
            const std::string context = kestrone::format("K={} s={}", strike, std_dev);
            const Named values[] = {
                {"call value", call.value(), 98.019867330675530},
                {"call delta forward", call.delta_forward(), d},
                {"call strike sensitivity", call.strike_sensitivity(), -d},
                {"call delta", call.delta(spot), d * forward / spot},
                {"call rho", call.rho(maturity), 0.0},
                {"call dividend rho", call.dividend_rho(maturity), -98.019867330675530},
                {"call theta", call.theta(spot, maturity), 1.9603973466135106},
                {"call elasticity", call.elasticity(spot), 1.0},
            };
            expect_all(values, 1e-14, context);
            EXPECT_NEAR(call.rho(maturity), 0.0, 1e-13) << context;
            EXPECT_EQ(call.gamma(spot), 0.0) << context;
            EXPECT_EQ(call.vega(maturity), 0.0) << context;
            for (double v : {put.value(), put.delta_forward(), put.strike_sensitivity(), put.delta(spot),
                             put.gamma(spot), put.vega(maturity), put.rho(maturity),
                             put.dividend_rho(maturity), put.theta(spot, maturity), put.elasticity(spot)})
                EXPECT_EQ(v, 0.0) << context;
        }
    }
}

// A payoff kind the calculator does not know.
class BinaryPayoff final : public kestrone::Payoff {
  public:
    std::string name() const override { return "Binary"; }
    std::string description() const override { return "Binary Call, 100 strike"; }
    double value(double price) const override { return price > 100 ? 1.0 : 0.0; }
    OptionType option_type() const override { return Call; }
    double strike() const override { return 100; }
};

TEST(BlackCalculator, FromAPlainVanillaPayoff) {
    // Every type but Put is a call, in the calculator as in the payoff.
    for (const OptionType type : {Call, Put, static_cast<OptionType>(0)}) {
        const BlackCalculator built =
            BlackCalculator::from_payoff(kestrone::PlainVanillaPayoff(type, 95), 101.5, 0.175, 0.97);
        const BlackCalculator direct(type == Put ? Put : Call, 95, 101.5, 0.175, 0.97);
        SCOPED_TRACE(static_cast<int>(type));
        EXPECT_EQ(built.option_type(), type);
        EXPECT_EQ(built.strike(), direct.strike());
        EXPECT_EQ(built.forward(), direct.forward());
        EXPECT_EQ(built.std_dev(), direct.std_dev());
        EXPECT_EQ(built.discount(), direct.discount());
        EXPECT_EQ(built.variance(), direct.variance());
        EXPECT_EQ(built.d1(), direct.d1());
        EXPECT_EQ(built.d2(), direct.d2());
        EXPECT_EQ(built.alpha(), direct.alpha());
        EXPECT_EQ(built.beta(), direct.beta());
        EXPECT_EQ(built.cum_d1(), direct.cum_d1());
        EXPECT_EQ(built.cum_d2(), direct.cum_d2());
        EXPECT_EQ(built.n_d2(), direct.n_d2());
        EXPECT_EQ(built.value(), direct.value());
        EXPECT_EQ(built.delta(100), direct.delta(100));
        EXPECT_EQ(built.rho(0.5), direct.rho(0.5));
    }
    // The payoff kind is tested before the constructor's checks.
    EXPECT_EQ(error_text([] { BlackCalculator::from_payoff(BinaryPayoff(), -1, -1, -1); }),
              "unsupported payoff type: Binary");
    EXPECT_EQ(error_text([] { BlackCalculator::from_payoff(kestrone::PlainVanillaPayoff(Put, -1), -1, -1, -1); }),
              "strike (-1) must be non-negative");
}

TEST(BlackCalculator, ArgumentErrors) {
    struct Construction {
        double strike, forward, std_dev, discount;
        const char* message;
    } constructions[] = {
        {-1, 0, -1, 0, "strike (-1) must be non-negative"},
        {inf, 0, -1, 0, "strike (inf) must be non-negative"},
        {100, 0, -1, 0, "forward (0) must be positive"},
        {100, nan, -1, 0, "forward (NaN) must be positive"},
        {100, 100, -0.1, 0, "stdDev (-0.1) must be non-negative"},
        {100, 100, nan, 0, "stdDev (NaN) must be non-negative"},
        {100, 100, 0.2, 0, "discount (0) must be positive"},
        {100, 100, 0.2, inf, "discount (inf) must be positive"},
    };
    for (const auto& c : constructions)
        EXPECT_EQ(error_text([&] { BlackCalculator(Put, c.strike, c.forward, c.std_dev, c.discount); }),
                  c.message);

    const BlackCalculator calc(Call, 100, 100, 0.2, 1);
    for (double spot : {0.0, -1.0, nan, inf}) {
        const std::string message = kestrone::format("positive spot value required: {} not allowed", spot);
        EXPECT_EQ(error_text([&] { calc.delta(spot); }), message);
        EXPECT_EQ(error_text([&] { calc.gamma(spot); }), message);
        EXPECT_EQ(error_text([&] { calc.elasticity(spot); }), message);
        EXPECT_EQ(error_text([&] { calc.theta(spot, 1); }), message);
    }
    for (double maturity : {-1.0, nan, inf}) {
        EXPECT_EQ(error_text([&] { calc.vega(maturity); }), "negative maturity not allowed");
        EXPECT_EQ(error_text([&] { calc.rho(maturity); }), "negative maturity not allowed");
        EXPECT_EQ(error_text([&] { calc.dividend_rho(maturity); }), "negative maturity not allowed");
    }
    EXPECT_EQ(error_text([&] { calc.theta(100, -1); }), "maturity (-1) must be non-negative");
    // The maturity is checked, and a zero one answered, before the spot.
    EXPECT_EQ(error_text([&] { calc.theta(-1, -1); }), "maturity (-1) must be non-negative");
    EXPECT_EQ(calc.theta(-1, 0), 0.0);
    EXPECT_EQ(calc.vega(0), 0.0);
}

}  // namespace
