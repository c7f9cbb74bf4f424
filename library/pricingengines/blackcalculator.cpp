/*
 * Computes the Black-model inputs of one European option once, in the constructor, and derives the
 * value and every greek from those stored fields. The constructor validates its arguments, then
 * fills d1, d2, the normal probabilities and the densities for one of three cases: regular, zero
 * strike, or zero volatility (at or away from the money). It then sets alpha and beta by option
 * type. The constructor treats a standard deviation of exactly epsilon as regular, but regular()
 * does not, so at that value every greek uses its zero-volatility limit.
 */
#include "pricingengines/blackcalculator.hpp"

#include <cmath>
#include <limits>

#include "errors.hpp"
#include "instruments/payoffs.hpp"
#include "math/comparison.hpp"
#include "math/distributions/normaldistribution.hpp"

namespace kestrone {

namespace {

constexpr double epsilon = 2.220446049250313e-16;
constexpr double largest = std::numeric_limits<double>::max();
// The standard normal density at 0, which is n(d1) and n(d2) when d1 = d2 = 0 at the money with no
// volatility.
constexpr double inv_sqrt_2pi = 0.3989422804014327;

const CumulativeNormalDistribution cumulative_normal;
const NormalDistribution normal_density;

void check_spot(double spot) {
    KS_REQUIRE(std::isfinite(spot) && spot > 0.0, "positive spot value required: {} not allowed",
               spot);
}

void check_maturity(double maturity) {
    KS_REQUIRE(std::isfinite(maturity) && maturity >= 0.0, "negative maturity not allowed");
}

}  // namespace

BlackCalculator::BlackCalculator(OptionType type, double strike, double forward, double std_dev,
                                 double discount)
    : strike_(strike),
      forward_(forward),
      std_dev_(std_dev),
      discount_(discount),
      variance_(std_dev * std_dev),
      x_(strike),
      option_type_(type) {
    KS_REQUIRE(std::isfinite(strike) && strike >= 0.0, "strike ({}) must be non-negative", strike);
    KS_REQUIRE(std::isfinite(forward) && forward > 0.0, "forward ({}) must be positive", forward);
    KS_REQUIRE(std::isfinite(std_dev) && std_dev >= 0.0, "stdDev ({}) must be non-negative",
               std_dev);
    KS_REQUIRE(std::isfinite(discount) && discount > 0.0, "discount ({}) must be positive",
               discount);

    // At the money with no volatility: d1 = d2 = 0.
    double n_d1 = inv_sqrt_2pi;
    double n_d2 = inv_sqrt_2pi;
    if (std_dev >= epsilon) {
        // Here log(F/K) would be +inf, so the limits are set directly: every probability is 1 and
        // every density is 0.
        if (strike < approx_tolerance_squared) {
            zero_strike_ = true;
            d1_ = d2_ = largest;
            cum_d1_ = cum_d2_ = 1.0;
            n_d1 = n_d2 = 0.0;
        } else {
            // Example: F = K = 100 and s = 0.2 give d1 = 0 + 0.1 = 0.1 and d2 = -0.1.
            d1_ = std::log(forward / strike) / std_dev + 0.5 * std_dev;
            d2_ = d1_ - std_dev;
            cum_d1_ = cumulative_normal(d1_);
            cum_d2_ = cumulative_normal(d2_);
            n_d1 = normal_density(d1_);
            n_d2 = normal_density(d2_);
        }
    } else if (!approx_equal(forward, strike)) {
        // No volatility away from the money: the option ends where it is.
        const bool above = forward > strike;
        // Example: F = 110, K = 100, call: both probabilities are 1, alpha = 1, beta = -1, and the
        // value is D (110 - 100) = 10 D.
        d1_ = d2_ = above ? largest : -largest;
        cum_d1_ = cum_d2_ = above ? 1.0 : 0.0;
        n_d1 = n_d2 = 0.0;
    }

    // Every type other than Put is priced as a call.
    if (type != OptionType::Put) {
        alpha_ = cum_d1_;
        beta_ = -cum_d2_;
    } else {
        // N(d1) - 1 and 1 - N(d2), taken as -N(-d1) and N(-d2): far out of the
        // money N(d) rounds to 1 and the differences would leave a value and
        // sensitivities of rounding noise, of either sign. The limits set above
        // (d = 0 or +-largest) give the same exact 1/2, 0 and 1 either way.
        alpha_ = -cumulative_normal(-d1_);
        beta_ = cumulative_normal(-d2_);
    }
    // N(d1) and N(d1) - 1 have the same slope n(d1), so these two values serve calls and puts
    // alike.
    d_alpha_d_d1_ = n_d1;
    d_beta_d_d2_ = -n_d2;
    n_d2_ = n_d2;
}

BlackCalculator BlackCalculator::from_payoff(const Payoff& payoff, double forward, double std_dev,
                                             double discount) {
    const auto* vanilla = dynamic_cast<const PlainVanillaPayoff*>(&payoff);
    KS_REQUIRE(vanilla != nullptr, "unsupported payoff type: {}", payoff.name());
    return BlackCalculator(vanilla->option_type(), vanilla->strike(), forward, std_dev, discount);
}

bool BlackCalculator::regular() const noexcept { return std_dev_ > epsilon; }

double BlackCalculator::limit_delta_forward() const noexcept {
    const double w = option_sign(option_type_);
    // At the money the zero-volatility limit is half the full delta: w D / 2.
    if (approx_equal(forward_, strike_)) return w * discount_ * 0.5;
    return w * (forward_ - strike_) > 0.0 ? w * discount_ : 0.0;
}

double BlackCalculator::delta_forward() const noexcept {
    if (!regular()) return limit_delta_forward();
    // In the regular case F n(d1) = K n(d2), so the density term is zero up to rounding and the
    // result is close to D alpha.
    return discount_ * (alpha_ + density_term() / (std_dev_ * forward_));
}

double BlackCalculator::strike_sensitivity() const noexcept {
    if (!regular()) return -limit_delta_forward();
    // The density term over a vanishing strike is 0/0; its limit is 0.
    if (zero_strike_) return discount_ * beta_;
    return discount_ * (beta_ * d_x_d_strike_ - density_term() / (std_dev_ * strike_));
}

double BlackCalculator::delta(double spot) const {
    check_spot(spot);
    // Scales the forward delta by dF/dS = F/S.
    if (!regular()) return limit_delta_forward() * forward_ / spot;
    return discount_ * (alpha_ * forward_ / spot + density_term() / (spot * std_dev_) +
                        beta_ * d_x_d_s_);
}

double BlackCalculator::gamma(double spot) const {
    check_spot(spot);
    // With a vanishing strike the densities are 0 but d1/s may be infinite.
    if (!regular() || zero_strike_) return 0.0;
    const double a = d_alpha_d_d1_ / (spot * std_dev_);
    const double b = d_beta_d_d2_ / (spot * std_dev_);
    // Because d_x_d_s_ is 0, the last term vanishes and only the strike amount x_ feeds the b
    // term.
    return discount_ * (2.0 * a * forward_ / spot - (1.0 + d1_ / std_dev_) * (a / spot) * forward_ -
                        (1.0 + d2_ / std_dev_) * (b / spot) * x_ + 2.0 * b * d_x_d_s_);
}

double BlackCalculator::elasticity(double spot) const {
    const double delta_value = delta(spot);
    const double option_value = value();
    // Any value at or below epsilon counts as worthless, which avoids dividing by a value near
    // zero.
    if (option_value > epsilon) return delta_value * spot / option_value;
    if (std::fabs(delta_value) < epsilon) return 0.0;
    return delta_value > 0.0 ? largest : -largest;
}

double BlackCalculator::vega(double maturity) const {
    check_maturity(maturity);
    // With a vanishing strike ln(K/F) is -inf against densities of 0.
    if (!regular() || zero_strike_) return 0.0;
    // The multiplier sqrt(maturity) converts d/ds into d/dsigma, since s = sigma sqrt(T).
    const double t = std::log(strike_ / forward_) / variance_;
    return discount_ * std::sqrt(maturity) *
           (d_alpha_d_d1_ * (t + 0.5) * forward_ + d_beta_d_d2_ * (t - 0.5) * x_);
}

double BlackCalculator::rho(double maturity) const {
    check_maturity(maturity);
    // Follows the form rho = T (F delta_forward - value); the zero-volatility branch swaps in the
    // limit delta.
    if (!regular()) return maturity * (forward_ * limit_delta_forward() - value());
    return maturity *
           (discount_ * (forward_ * alpha_ + density_term() / std_dev_) - value());
}

double BlackCalculator::dividend_rho(double maturity) const {
    check_maturity(maturity);
    if (!regular()) return -maturity * forward_ * limit_delta_forward();
    return -maturity * discount_ * (forward_ * alpha_ + density_term() / std_dev_);
}

double BlackCalculator::theta(double spot, double maturity) const {
    KS_REQUIRE(std::isfinite(maturity) && maturity >= 0.0, "maturity ({}) must be non-negative",
               maturity);
    // Returns before delta or gamma are computed, so at a zero maturity the spot is never
    // validated.
    if (maturity < approx_tolerance_squared) return 0.0;
    const double delta_value = delta(spot);
    const double gamma_value = gamma(spot);
    // log(F/S) and log(D) are (r - q) T and -r T, and dividing by maturity turns them back into
    // the rates of the theta formula.
    return -(std::log(forward_ / spot) * spot * delta_value +
             discount_ * std::log(discount_) * (x_ * beta_ + forward_ * alpha_) +
             0.5 * variance_ * spot * spot * gamma_value) /
           maturity;
}

}  // namespace kestrone
