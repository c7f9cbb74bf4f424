/*
 * Evaluates the SABR implied lognormal volatility in closed form and checks SABR parameter ranges.
 * sabr_volatility computes p and its root r once and reuses them in every factor. It switches to
 * series expansions near the money, where z / x(z) becomes 0/0.
 */
#include "termstructures/volatility/sabr.hpp"

#include <cmath>
#include <limits>

#include "errors.hpp"
#include "math/comparison.hpp"

namespace kestrone {

double sabr_volatility(double strike, double forward, double expiry, double alpha, double beta, double nu,
                       double rho, VolatilityType volatility_type) {
    KS_REQUIRE(volatility_type != VolatilityType::Normal, "normal (Bachelier) SABR volatility is not supported");
    const double one_minus_beta = 1.0 - beta;
    // Example: F = K = 0.04 and beta = 0.5 give p = 0.0016^0.5 = 0.04 and r = 0.2.
    const double p = std::pow(forward * strike, one_minus_beta);
    const double r = std::sqrt(p);
    double log_moneyness;
    if (approx_equal(forward, strike)) {
        // e - e^2 / 2 is the second-order expansion of ln(1 + e), where 1 + e = F / K.
        const double e = (forward - strike) / strike;
        log_moneyness = e - e * e / 2.0;
    } else {
        log_moneyness = std::log(forward / strike);
    }
    const double z = (nu / alpha) * r * log_moneyness;
    const double z2 = z * z;
    double ratio;
    // At z = 0 the expansion gives a ratio of exactly 1.
    if (z2 > 10.0 * std::numeric_limits<double>::epsilon()) {
        const double x = std::log((std::sqrt((1.0 - 2.0 * rho * z) + z2) + z - rho) / (1.0 - rho));
        ratio = z / x;
    } else {
        // The same as 1 - rho z / 2 + (2 - 3 rho^2) z^2 / 12, written with the sign moved into the
        // divisor.
        ratio = (-0.5 * rho * z + 1.0) + (3.0 * rho * rho - 2.0) * z2 / (-12.0);
    }
    const double b2 = one_minus_beta * one_minus_beta;
    const double v = b2 * log_moneyness * log_moneyness;
    const double denominator = r * (1.0 + v / 24.0 + v * v / 1920.0);
    const double correction = 1.0 + expiry * (b2 * alpha * alpha / (24.0 * p) + beta * rho * nu * alpha / (4.0 * r) +
                                              nu * nu * (2.0 - 3.0 * rho * rho) / 24.0);
    // At the money, l = 0 and the ratio is 1, so sigma = alpha / r × correction. For example,
    // alpha 0.02 and r 0.2 give 0.1 × correction.
    return alpha / denominator * ratio * correction;
}

void validate_sabr_parameters(double alpha, double beta, double nu, double rho) {
    KS_REQUIRE(alpha > 0.0, "alpha must be positive: {} not allowed", alpha);
    KS_REQUIRE(beta >= 0.0 && beta <= 1.0, "beta must be in [0.0, 1.0]: {} not allowed", beta);
    KS_REQUIRE(nu >= 0.0, "nu must be non negative: {} not allowed", nu);
    KS_REQUIRE(rho * rho < 1.0, "rho square must be less than one: {} not allowed", rho);
}

}  // namespace kestrone
