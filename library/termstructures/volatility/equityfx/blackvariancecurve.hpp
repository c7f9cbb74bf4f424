#pragma once
// Black volatilities quoted at dates, without a strike dimension, held as
// total variances and interpolated linearly in time.
//
// A node pinned at the reference date holds variance 0, so between it and the
// first date the volatility is the first node's. Past the last node (which
// only an extrapolation permission reaches) one of three rules applies:
//   FlatVolatility   the last node's volatility, held;
//   UseInterpolator  refused: the interpolation offers no extrapolation yet;
//   LinearVariance   the variance continued along its last segment.
// Every strike gets the same answer; only a non-finite one fails.

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "math/interpolations/linear.hpp"
#include "termstructures/volatility/equityfx/blackvoltermstructure.hpp"

namespace kestrone {

enum class BlackVolTimeExtrapolation : std::uint8_t {
    FlatVolatility = 0,
    UseInterpolator = 1,
    LinearVariance = 2,
};

std::string_view black_vol_time_extrapolation_name(BlackVolTimeExtrapolation rule) noexcept;
void format_value(std::string& out, BlackVolTimeExtrapolation rule);
std::ostream& operator<<(std::ostream& out, BlackVolTimeExtrapolation rule);

class BlackVarianceCurve final : public BlackVolTermStructure {
  public:
    // Dates strictly after the reference date and strictly increasing, one
    // volatility each. With `force_monotone_variance` the node variances must
    // not decrease; the flag is not kept.
    BlackVarianceCurve(Date reference_date, const std::vector<Date>& dates,
                       const std::vector<double>& black_vol_curve, DayCounter day_counter,
                       bool force_monotone_variance,
                       BlackVolTimeExtrapolation time_extrapolation = BlackVolTimeExtrapolation::FlatVolatility);

    Date max_date() const override { return max_date_; }
    // The last node time, which the range check of every query asks for.
    double max_time() const override { return variances_.x().back(); }

    // Interpolated up to the last node (a negative interpolated variance is
    // read as 0), then by the extrapolation rule. The strike plays no part.
    double black_variance_impl(double t, double strike) const override;
    double black_vol_impl(double t, double strike) const override { return black_vol_from_variance(t, strike); }

    BlackVolTimeExtrapolation time_extrapolation() const noexcept { return time_extrapolation_; }
    // Node times (0 first) and node variances (0 first).
    const std::vector<double>& times() const noexcept { return variances_.x(); }
    const std::vector<double>& variances() const noexcept { return variances_.y(); }

  private:
    double extrapolated_variance(double t) const;

    LinearInterpolation variances_;
    Date max_date_;
    BlackVolTimeExtrapolation time_extrapolation_;
};

}  // namespace kestrone
