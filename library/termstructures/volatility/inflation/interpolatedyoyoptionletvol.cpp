/*
 * Builds the node curve of year-on-year optionlet volatilities and answers its queries. make
 * checks the node counts, then the constructor turns the option dates into times from the current
 * reference date and builds the linear interpolation. It then sets the record's base level from
 * that interpolation, so the interpolation must exist first. max_date and volatility read the node
 * times and values afterwards.
 */
#include "termstructures/volatility/inflation/interpolatedyoyoptionletvol.hpp"

#include <cmath>
#include <utility>

#include "errors.hpp"
#include "math/saturate.hpp"
#include "termstructures/interpolatedcurve.hpp"

namespace kestrone {

Date yoy_optionlet_curve_max_date(Date reference, const Calendar& calendar, BusinessDayConvention convention,
                                  double last_time) {
    // A last node time of 2.3 years becomes 3, so the maximum date lies three years on along the
    // calendar; saturation keeps a huge time from overflowing the int.
    return calendar.advance(reference, saturated_int32(std::ceil(last_time)), TimeUnit::Years, convention, false);
}

std::shared_ptr<InterpolatedYoYOptionletVolatilityCurve> InterpolatedYoYOptionletVolatilityCurve::make(
    std::uint32_t settlement_days, Calendar calendar, BusinessDayConvention business_day_convention,
    DayCounter day_counter, Period observation_lag, Frequency frequency, bool index_is_interpolated,
    std::vector<Date> option_dates, std::vector<double> volatilities, double min_strike, double max_strike,
    std::shared_ptr<Settings> settings) {
    KS_REQUIRE(option_dates.size() == volatilities.size(), "must have same number of dates and vols: {} vs {}",
               option_dates.size(), volatilities.size());
    // The line needs at least two points.
    KS_REQUIRE(option_dates.size() >= 2, "must have at least two dates: {}", option_dates.size());
    return std::make_shared<InterpolatedYoYOptionletVolatilityCurve>(
        Private{},
        TermStructureBase::moving(settlement_days, std::move(calendar), std::move(day_counter), std::move(settings)),
        YoYOptionletVolatilitySurfaceBase(observation_lag, frequency, index_is_interpolated,
                                          business_day_convention),
        std::move(option_dates), std::move(volatilities), min_strike, max_strike);
}

InterpolatedYoYOptionletVolatilityCurve::InterpolatedYoYOptionletVolatilityCurve(
    Private, TermStructureBase base, YoYOptionletVolatilitySurfaceBase record, std::vector<Date> option_dates,
    std::vector<double> volatilities, double min_strike, double max_strike)
    : YoYOptionletVolatilitySurface(std::move(base)),
      record_(record),
      option_dates_(std::move(option_dates)),
      min_strike_(min_strike),
      max_strike_(max_strike) {
    const Date reference = reference_date();
    std::vector<double> times = detail::times_from_dates(option_dates_, reference, day_counter());
    interpolation_.emplace(std::move(times), std::move(volatilities));
    // The node line continued to the base date, below the first node.
    const double t_base = time_from_reference(base_date());
    // base_date lies before the reference date, so t_base is negative and the level is the first
    // segment continued below the first node.
    record_.set_base_level(interpolation_->extrapolated_value(t_base));
}

Date InterpolatedYoYOptionletVolatilityCurve::max_date() const {
    try {
        return yoy_optionlet_curve_max_date(reference_date(), *calendar(), record_.business_day_convention(),
                                            interpolation_->x().back());
    } catch (const KestroneError&) {
        return option_dates_.back();
    }
}

double InterpolatedYoYOptionletVolatilityCurve::volatility(Date exercise_date, double strike, Period obs_lag) const {
    const Date observed = record_.observed_date(exercise_date, obs_lag);
    record_.check_range(*this, observed, strike, min_strike_, max_strike_);
    // Measured from today's reference date, while the node times were fixed at construction, so
    // the two drift apart as the evaluation date moves.
    const double t = time_from_reference(observed);
    if (!interpolation_) [[unlikely]]
        detail::fail_interpolation_not_set_up();
    return interpolation_->value(t);
}

}  // namespace kestrone
