#pragma once
// The Ornstein-Uhlenbeck process dx = speed (level - x) dt + volatility dW,
// the state process of the Hull-White tree.
//
// Over a step of length dt from x0 the process is normal with mean
// level + (x0 - level) exp(-speed dt) and variance
// volatility^2 / (2 speed) (1 - exp(-2 speed dt)); Karatzas and Shreve,
// "Brownian Motion and Stochastic Calculus", section 5.6. Below a speed of
// 2^-26 in magnitude the variance takes its Brownian limit volatility^2 dt,
// where the exponential form would lose every digit to cancellation. The
// speed may have either sign; the mean has no small-speed branch.
//
// A step takes the default `evolve`, mean + standard deviation x dw.
// Immutable once built; its observable is never notified.

#include "patterns/observable.hpp"
#include "stochasticprocess.hpp"

namespace kestrone {

class OrnsteinUhlenbeckProcess final : public StochasticProcess1D {
  public:
    // Throws "negative volatility given" for a negative or NaN volatility
    // (-0.0 passes); speed, x0 and level are taken as given.
    OrnsteinUhlenbeckProcess(double speed, double volatility, double x0 = 0.0, double level = 0.0);

    Observable& observable() const override { return observable_; }
    double x0() const override { return x0_; }
    double drift(double, double x) const override { return speed_ * (level_ - x); }
    double diffusion(double, double) const override { return volatility_; }
    double expectation(double t0, double x0, double dt) const override;
    double std_deviation(double t0, double x0, double dt) const override;
    double variance(double t0, double x0, double dt) const override;

    double speed() const noexcept { return speed_; }
    double volatility() const noexcept { return volatility_; }
    double level() const noexcept { return level_; }

  private:
    mutable Observable observable_;
    double x0_;
    double speed_;
    double level_;
    double volatility_;
};

}  // namespace kestrone
