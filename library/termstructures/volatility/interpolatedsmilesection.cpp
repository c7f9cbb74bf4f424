/*
 * Builds the linear interpolation behind an interpolated smile section. The standard deviations
 * are checked against the strikes and the exercise time, then divided by the square root of that
 * time to become volatilities. They are handed to a LinearInterpolation that may extrapolate. The
 * constructor keeps this interpolation beside the ATM level and passes the day counter, exercise
 * time, shift and volatility type to the SmileSection base with no reference date.
 */
#include "termstructures/volatility/interpolatedsmilesection.hpp"

#include <cmath>
#include <utility>

#include "errors.hpp"

namespace kestrone {

namespace {

// The checks in their order; the volatilities are the standard deviations
// over the square root of the exercise time.
LinearInterpolation volatility_interpolation(double exercise_time, std::vector<double> strikes,
                                             std::vector<double> std_devs) {
    KS_REQUIRE(!strikes.empty(), "strikes must not be empty");
    KS_REQUIRE(strikes.size() == std_devs.size(), "strikes and std_devs must have equal length ({} vs {})",
               strikes.size(), std_devs.size());
    // Only non-decreasing order is tested here; equal neighbours pass this loop and are left to
    // the interpolation's own check.
    for (std::size_t i = 1; i < strikes.size(); ++i)
        KS_REQUIRE(strikes[i] >= strikes[i - 1], "strikes must be sorted in ascending order");
    check_exercise_time(exercise_time);
    const double root_time = std::sqrt(exercise_time);
    // Example: a standard deviation of 0.1 at exercise time 4 becomes 0.1 / 2 = 0.05.
    for (double& v : std_devs) v /= root_time;
    LinearInterpolation interpolation(std::move(strikes), std::move(std_devs));
    // Strikes beyond the ends then continue along the end pieces instead of failing.
    interpolation.set_allow_extrapolation(true);
    return interpolation;
}

}  // namespace

InterpolatedSmileSection::InterpolatedSmileSection(double exercise_time, std::vector<double> strikes,
                                                   std::vector<double> std_devs, double atm_level,
                                                   DayCounter day_counter, VolatilityType volatility_type,
                                                   double shift)
    : SmileSection(SmileSectionBase{std::nullopt, std::move(day_counter), exercise_time, shift, volatility_type}),
      interpolation_(volatility_interpolation(exercise_time, std::move(strikes), std::move(std_devs))),
      atm_level_(atm_level) {}

}  // namespace kestrone
