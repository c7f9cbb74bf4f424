/*
 * Computes the one-step mean and variance of a mean-reverting normal process in closed form from
 * the four stored constructor values. std_deviation takes the square root of variance, so both
 * share its small-speed branch.
 */
#include "processes/ornsteinuhlenbeckprocess.hpp"

#include <cmath>

#include "errors.hpp"

namespace kestrone {

namespace {
// The square root of the double-precision epsilon, 2^-26.
constexpr double small_speed = 1.4901161193847656e-8;
}  // namespace

OrnsteinUhlenbeckProcess::OrnsteinUhlenbeckProcess(double speed, double volatility, double x0, double level)
    : x0_(x0), speed_(speed), level_(level), volatility_(volatility) {
    KS_REQUIRE(volatility >= 0.0, "negative volatility given");
}

double OrnsteinUhlenbeckProcess::expectation(double, double x0, double dt) const {
    // With level 0.05, x0 0.03, speed 0.1 and dt 1, the mean is 0.05 - 0.02 × 0.9048 = 0.0319.
    return level_ + (x0 - level_) * std::exp(-speed_ * dt);
}

double OrnsteinUhlenbeckProcess::variance(double, double, double dt) const {
    if (std::fabs(speed_) < small_speed) return volatility_ * volatility_ * dt;
    // With speed 0.1, volatility 0.01 and dt 1, this is 5e-4 × 0.1813 ≈ 9.06e-5, just below the
    // Brownian 1e-4.
    return 0.5 * volatility_ * volatility_ / speed_ * (1.0 - std::exp(dt * (-2.0 * speed_)));
}

double OrnsteinUhlenbeckProcess::std_deviation(double t0, double x0, double dt) const {
    return std::sqrt(variance(t0, x0, dt));
}

}  // namespace kestrone
