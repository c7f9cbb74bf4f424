#pragma once
// Black volatilities quoted on a grid of dates and strikes, held as total
// variances and interpolated bilinearly in time and strike.
//
// A column pinned at the reference date holds variance 0 for every strike, so
// before the first date a strike's volatility is the first date's. Past the
// last date each strike's volatility is held at its last-date value. The
// strike grid is the strike domain. With extrapolation allowed the strike
// check lets an outside strike through; what happens then is the surface's
// `StrikeExtrapolation`: by default the interpolation (whose own
// extrapolation stays off) refuses it, while `Linear` continues the end cells
// of the grid beyond the first and last strike, unclamped (the surface the
// Python class builds). A variance extrapolated below zero then fails the
// variance test of every query.

#include <cstdint>
#include <optional>
#include <vector>

#include "math/interpolations/bilinear.hpp"
#include "math/matrix.hpp"
#include "termstructures/volatility/equityfx/blackvoltermstructure.hpp"

namespace kestrone {

class BlackVarianceSurface final : public BlackVolTermStructure {
  public:
    // Outside the strike grid, once extrapolation is allowed.
    enum class StrikeExtrapolation : std::uint8_t { Refused, Linear };

    // `black_vol_matrix` has one row per strike and one column per date;
    // dates on or after the reference date with strictly increasing times
    // (the first strictly after it), at least two strictly increasing finite
    // strikes, finite volatilities.
    BlackVarianceSurface(Date reference_date, std::optional<Calendar> calendar, const std::vector<Date>& dates,
                         const std::vector<double>& strikes, const Matrix& black_vol_matrix,
                         DayCounter day_counter,
                         StrikeExtrapolation strike_extrapolation = StrikeExtrapolation::Refused);

    Date max_date() const override { return max_date_; }
    // The last date's time, which the range check of every query asks for.
    double max_time() const override { return variances_.x().back(); }
    double min_strike() const override { return variances_.y().front(); }
    double max_strike() const override { return variances_.y().back(); }

    double black_variance_impl(double t, double strike) const override;
    double black_vol_impl(double t, double strike) const override { return black_vol_from_variance(t, strike); }

    // Column times (0 first), strikes, and one row of variances per strike.
    const std::vector<double>& times() const noexcept { return variances_.x(); }
    const std::vector<double>& strikes() const noexcept { return variances_.y(); }
    const std::vector<std::vector<double>>& variances() const noexcept { return variances_.z(); }
    StrikeExtrapolation strike_extrapolation() const noexcept {
        return variances_.allow_extrapolation() ? StrikeExtrapolation::Linear : StrikeExtrapolation::Refused;
    }

  private:
    // x: times, y: strikes, z: one row per strike. Its extrapolation is on
    // for `Linear` only, and even then it evaluates no time outside
    // [0, last time]: later times follow the flat-volatility rule, earlier
    // ones are refused.
    BilinearInterpolation variances_;
    Date max_date_;
};

}  // namespace kestrone
