#pragma once
// Year-on-year optionlet volatilities given by nodes: one volatility per
// option date, linear in the time from the reference date, the same for
// every strike of a strike domain. The stripper prices through one of these
// at every trial of its first solve.
//
// Node times are fixed at construction, from the reference date of that
// moment, while the reference date itself follows the evaluation date.
// Queries never extrapolate in time, whatever the extrapolation flag says;
// the flag only lifts the maximum-date and strike checks. The base level is
// the node line continued back to the base date (which lies before the
// reference date, so its time is negative).

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "math/interpolations/linear.hpp"
#include "settings.hpp"
#include "termstructures/volatility/inflation/mod.hpp"
#include "termstructures/volatility/inflation/yoyoptionletvolsurfacebase.hpp"
#include "time/calendar.hpp"
#include "time/daycounter.hpp"

namespace kestrone {

class InterpolatedYoYOptionletVolatilityCurve final : public YoYOptionletVolatilitySurface {
    struct Private {};

  public:
    // Fails, in this order: "must have same number of dates and vols: {} vs
    // {}", "must have at least two dates: {}", the reference date's failure,
    // the node-time checks ("dates not sorted: {} passed after {}", two dates
    // at one time) and the interpolation's own.
    static std::shared_ptr<InterpolatedYoYOptionletVolatilityCurve> make(
        std::uint32_t settlement_days, Calendar calendar, BusinessDayConvention business_day_convention,
        DayCounter day_counter, Period observation_lag, Frequency frequency, bool index_is_interpolated,
        std::vector<Date> option_dates, std::vector<double> volatilities, double min_strike, double max_strike,
        std::shared_ptr<Settings> settings);

    // For `make` only.
    InterpolatedYoYOptionletVolatilityCurve(Private, TermStructureBase base, YoYOptionletVolatilitySurfaceBase record,
                                            std::vector<Date> option_dates, std::vector<double> volatilities,
                                            double min_strike, double max_strike);

    // The reference date advanced on the calendar by the last node time
    // rounded up to whole years; the last option date when the reference
    // date cannot be had.
    Date max_date() const override;
    Date base_date() const override { return record_.base_date(base()); }
    // The observed date, the range check, then the line at its time.
    double volatility(Date exercise_date, double strike, Period obs_lag) const override;
    double total_variance(Date exercise_date, double strike, Period obs_lag) const override {
        return record_.total_variance(base(), volatility(exercise_date, strike, obs_lag), exercise_date, obs_lag);
    }
    double base_level() const override { return record_.base_level(); }

    const YoYOptionletVolatilitySurfaceBase& record() const noexcept { return record_; }
    Period observation_lag() const noexcept { return record_.observation_lag(); }
    const std::vector<Date>& option_dates() const noexcept { return option_dates_; }
    const std::vector<double>& times() const noexcept { return interpolation_->x(); }
    const std::vector<double>& volatilities() const noexcept { return interpolation_->y(); }
    double min_strike() const noexcept { return min_strike_; }
    double max_strike() const noexcept { return max_strike_; }

  private:
    YoYOptionletVolatilitySurfaceBase record_;
    std::vector<Date> option_dates_;
    std::optional<LinearInterpolation> interpolation_;
    double min_strike_;
    double max_strike_;
};

// The reference date advanced on `calendar` by ceil(`last_time`) whole years
// (saturated) under `convention`: the maximum date of the node curves.
Date yoy_optionlet_curve_max_date(Date reference, const Calendar& calendar, BusinessDayConvention convention,
                                  double last_time);

}  // namespace kestrone
