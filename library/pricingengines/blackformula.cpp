#include "pricingengines/blackformula.hpp"

#include <cmath>
#include <limits>

#include "errors.hpp"
#include "math/distributions/normaldistribution.hpp"
#include "math/solver1d.hpp"
#include "math/solvers1d/newtonsafe.hpp"

namespace kestrone {

namespace {

// The standard normal distribution (mean 0, standard deviation 1); N(x) far
// in the lower tail comes from the asymptotic series of the Mills ratio
// (Abramowitz and Stegun 26.2.12), stopped at its smallest term.
const CumulativeNormalDistribution cumulative_normal;
const NormalDistribution normal_density;

// The bracket of the implied standard deviation. At 24, N(-12) is about
// 2e-33: every option of ordinary moneyness is priced at its upper bound
// (D F' for a call, D K' for a put) to double precision.
constexpr double implied_std_dev_min = 0.0;
constexpr double implied_std_dev_max = 24.0;

void check_std_dev(double std_dev) {
    KS_REQUIRE(std::isfinite(std_dev) && std_dev >= 0.0, "stdDev ({}) must be non-negative",
               std_dev);
}

void check_discount(double discount) {
    KS_REQUIRE(std::isfinite(discount) && discount > 0.0, "discount ({}) must be positive",
               discount);
}

void check_strike_and_forward_finite(double strike, double forward) {
    KS_REQUIRE(std::isfinite(strike), "strike ({}) must be finite", strike);
    KS_REQUIRE(std::isfinite(forward), "forward ({}) must be finite", forward);
}

// The Black checks in their fixed order: strike, forward and displacement,
// then the standard deviation, then the discount.
void check_black_inputs(double strike, double forward, double std_dev, double discount,
                        double displacement) {
    black_formula_check_inputs(strike, forward, displacement);
    check_std_dev(std_dev);
    check_discount(discount);
}

// The Black price on checked inputs; negative or NaN when rounding breaks
// the formula down, which each caller handles its own way.
double black_price(OptionType type, double strike, double forward, double std_dev,
                   double discount, double displacement) {
    const double w = option_sign(type);
    if (std_dev == 0.0) {
        const double intrinsic = w * (forward - strike);
        return intrinsic > 0.0 ? discount * intrinsic : 0.0;
    }
    const double shifted_strike = strike + displacement;
    const double shifted_forward = forward + displacement;
    if (shifted_strike == 0.0) return type != OptionType::Put ? discount * shifted_forward : 0.0;
    const double d1 = std::log(shifted_forward / shifted_strike) / std_dev + 0.5 * std_dev;
    const double d2 = d1 - std_dev;
    // Adding +0 turns the -0 that the sign makes of a worthless put into +0:
    // a price never carries a negative sign.
    return w * discount *
               (shifted_forward * cumulative_normal(w * d1) -
                shifted_strike * cumulative_normal(w * d2)) +
           0.0;
}

double black_std_dev_derivative(double strike, double forward, double std_dev, double discount,
                                double displacement) {
    const double shifted_strike = strike + displacement;
    if (std_dev == 0.0 || shifted_strike == 0.0) return 0.0;
    const double shifted_forward = forward + displacement;
    const double d1 = std::log(shifted_forward / shifted_strike) / std_dev + 0.5 * std_dev;
    return discount * shifted_forward * normal_density(d1);
}

// The undiscounted Black price of the out-of-the-money option less its
// target, in the standard deviation. Its slope is the (positive) vega for a
// call and a put alike: the price rises with the standard deviation.
struct ImpliedStdDevObjective {
    OptionType type;
    double shifted_strike;
    double shifted_forward;
    double target;

    double operator()(double std_dev) const {
        const double price = black_price(type, shifted_strike, shifted_forward, std_dev, 1.0, 0.0);
        // A price the formula refuses makes the solver fail on a non-finite value.
        if (!(price >= 0.0)) return std::numeric_limits<double>::quiet_NaN();
        return price - target;
    }
    double derivative(double std_dev) const {
        return black_std_dev_derivative(shifted_strike, shifted_forward, std_dev, 1.0, 0.0);
    }
};

}  // namespace

void black_formula_check_inputs(double strike, double forward, double displacement) {
    KS_REQUIRE(std::isfinite(displacement) && displacement >= 0.0,
               "displacement ({}) must be non-negative", displacement);
    check_strike_and_forward_finite(strike, forward);
    const double shifted_strike = strike + displacement;
    KS_REQUIRE(std::isfinite(shifted_strike) && shifted_strike >= 0.0,
               "strike + displacement ({} + {}) must be non-negative", strike, displacement);
    const double shifted_forward = forward + displacement;
    KS_REQUIRE(std::isfinite(shifted_forward) && shifted_forward > 0.0,
               "forward + displacement ({} + {}) must be positive", forward, displacement);
}

double black_formula(OptionType type, double strike, double forward, double std_dev,
                     double discount, double displacement) {
    check_black_inputs(strike, forward, std_dev, discount, displacement);
    const double price = black_price(type, strike, forward, std_dev, discount, displacement);
    if (!(price >= 0.0)) [[unlikely]]
        KS_FAIL("negative value ({}) for {} stdDev, {} option, {} strike, {} forward", price,
                std_dev, type, strike + displacement, forward + displacement);
    return price;
}

double black_formula_forward_derivative(OptionType type, double strike, double forward,
                                        double std_dev, double discount, double displacement) {
    check_black_inputs(strike, forward, std_dev, discount, displacement);
    const double w = option_sign(type);
    if (std_dev == 0.0) return w * (forward - strike) > 0.0 ? w * discount : 0.0;
    const double shifted_strike = strike + displacement;
    if (shifted_strike == 0.0) return type != OptionType::Put ? discount : 0.0;
    const double shifted_forward = forward + displacement;
    const double d1 = std::log(shifted_forward / shifted_strike) / std_dev + 0.5 * std_dev;
    return w * discount * cumulative_normal(w * d1);
}

double black_formula_std_dev_derivative(double strike, double forward, double std_dev,
                                        double discount, double displacement) {
    check_black_inputs(strike, forward, std_dev, discount, displacement);
    return black_std_dev_derivative(strike, forward, std_dev, discount, displacement);
}

double black_formula_implied_std_dev(OptionType type, double strike, double forward,
                                     double black_price, double discount, double displacement,
                                     double guess, double accuracy, std::uint32_t max_iterations) {
    black_formula_check_inputs(strike, forward, displacement);
    check_discount(discount);
    KS_REQUIRE(std::isfinite(black_price) && black_price >= 0.0,
               "option price ({}) must be non-negative", black_price);

    // Put-call parity gives the price of the other side; the out-of-the-money
    // side is the one solved for, its price carrying no intrinsic value that
    // would swamp the time value.
    const double complementary = black_price - (forward - strike) * option_sign(type) * discount;
    KS_REQUIRE(!(complementary < 0.0),
               "negative complementary-option price ({}) implied by put-call parity: no solution "
               "exists for {} strike {}, forward {}, price {}, deflator {}",
               complementary, type, strike, forward, black_price, discount);
    double price = black_price;
    if (type == OptionType::Put && strike > forward) {
        type = OptionType::Call;
        price = complementary;
    } else if (type != OptionType::Put && strike < forward) {
        type = OptionType::Put;
        price = complementary;
    }

    KS_REQUIRE(std::isfinite(guess) && guess >= 0.0, "stdDev guess ({}) must be non-negative",
               guess);

    Solver1D settings;
    settings.max_evaluations = max_iterations;
    const ImpliedStdDevObjective objective{type, strike + displacement, forward + displacement,
                                           price / discount};
    const double std_dev = NewtonSafe(settings).solve(objective, accuracy, guess,
                                                      implied_std_dev_min, implied_std_dev_max);
    KS_REQUIRE(std_dev >= 0.0, "stdDev ({}) must be non-negative", std_dev);
    return std_dev;
}

double bachelier_black_formula(OptionType type, double strike, double forward, double std_dev,
                               double discount) {
    check_std_dev(std_dev);
    check_discount(discount);
    check_strike_and_forward_finite(strike, forward);
    const double moneyness = option_sign(type) * (forward - strike);
    if (std_dev == 0.0) return moneyness > 0.0 ? discount * moneyness : 0.0;
    const double h = moneyness / std_dev;
    const double price = discount * (std_dev * normal_density(h) + moneyness * cumulative_normal(h));
    if (!(price >= 0.0)) [[unlikely]]
        KS_FAIL("negative value ({}) for {} stdDev, {} option, {} strike, {} forward", price,
                std_dev, type, strike, forward);
    return price;
}

double bachelier_black_formula_forward_derivative(OptionType type, double strike, double forward,
                                                  double std_dev, double discount) {
    check_std_dev(std_dev);
    check_discount(discount);
    check_strike_and_forward_finite(strike, forward);
    const double w = option_sign(type);
    const double moneyness = w * (forward - strike);
    if (std_dev == 0.0) return moneyness > 0.0 ? w * discount : 0.0;
    return w * discount * cumulative_normal(moneyness / std_dev);
}

double bachelier_black_formula_std_dev_derivative(double strike, double forward, double std_dev,
                                                  double discount) {
    check_std_dev(std_dev);
    check_discount(discount);
    check_strike_and_forward_finite(strike, forward);
    if (std_dev == 0.0) return 0.0;
    return discount * normal_density((forward - strike) / std_dev);
}

}  // namespace kestrone
