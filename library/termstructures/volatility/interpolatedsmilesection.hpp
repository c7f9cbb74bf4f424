#pragma once
// A smile given by its standard deviations (volatility times the square root
// of the exercise time) at a set of strikes, interpolated linearly in
// volatility between the strikes and continued along the end pieces beyond
// them; a negative interpolated volatility reads as 0. The smile the
// interpolated swaption cube hands out at every query.
//
// The section has no reference date. It cannot be built at exercise time 0:
// the volatilities would be 0 / 0 or infinite, which the interpolation
// refuses.

#include <vector>

#include "math/interpolations/linear.hpp"
#include "termstructures/volatility/smilesection.hpp"

namespace kestrone {

class InterpolatedSmileSection final : public SmileSection {
  public:
    // Checks in this order: strikes present, one standard deviation per
    // strike, strikes in ascending order, the exercise time, then the
    // interpolation's own checks (at least two strikes, finite values,
    // strictly increasing strikes).
    InterpolatedSmileSection(double exercise_time, std::vector<double> strikes, std::vector<double> std_devs,
                             double atm_level, DayCounter day_counter,
                             VolatilityType volatility_type = VolatilityType::ShiftedLognormal, double shift = 0.0);

    // The interpolated volatility, floored at 0; a NaN strike fails.
    double volatility_impl(double strike) const override {
        const double v = interpolation_.value(strike);
        return v > 0.0 ? v : 0.0;
    }
    double min_strike() const override { return interpolation_.x().front(); }
    double max_strike() const override { return interpolation_.x().back(); }
    std::optional<double> atm_level() const override { return atm_level_; }

    const std::vector<double>& strikes() const noexcept { return interpolation_.x(); }
    // The volatilities at the strikes, before the floor.
    const std::vector<double>& volatilities() const noexcept { return interpolation_.y(); }

  private:
    LinearInterpolation interpolation_;
    double atm_level_;
};

}  // namespace kestrone
