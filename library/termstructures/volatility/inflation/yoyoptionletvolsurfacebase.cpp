#include "termstructures/volatility/inflation/yoyoptionletvolsurfacebase.hpp"

#include <cmath>

#include "errors.hpp"
#include "indexes/inflationindex.hpp"
#include "termstructures/volatility/inflation/mod.hpp"

namespace kestrone {

Date observed_date(Date date, Period lag, Frequency frequency, bool interpolated) {
    const Date lagged = date - lag;
    return interpolated ? lagged : inflation_period(lagged, frequency).first;
}

Date volatility_base_date(const TermStructureBase& base, Period own_lag, Frequency frequency, bool interpolated) {
    return observed_date(base.reference_date(), own_lag, frequency, interpolated);
}

double time_from_base(const TermStructureBase& base, Period own_lag, Frequency frequency, bool interpolated,
                      Date date, Period obs_lag, MissingDayCounterText missing) {
    const Date observed = observed_date(date, obs_lag, frequency, interpolated);
    if (missing == MissingDayCounterText::VolatilitySurface && !base.day_counter_opt())
        KS_FAIL("day counter not provided for this volatility surface");
    // Otherwise the record reports a missing day counter in its own words.
    const DayCounter& day_counter = base.day_counter();
    return day_counter.year_fraction(volatility_base_date(base, own_lag, frequency, interpolated), observed);
}

void check_yoy_optionlet_volatility(double volatility) {
    if (!(std::isfinite(volatility) && volatility >= 0.0)) [[unlikely]]
        KS_FAIL("yoy optionlet volatility ({}) must be finite and non-negative", volatility);
}

Date YoYOptionletVolatilitySurfaceBase::observed_date(Date lagged) const {
    return index_is_interpolated_ ? lagged : inflation_period(lagged, frequency_).first;
}

void YoYOptionletVolatilitySurfaceBase::check_range(const TermStructure& owner, Date observed, double strike,
                                                    double min_strike, double max_strike) const {
    const Date base = base_date(owner.base());
    if (observed < base) [[unlikely]]
        KS_FAIL("date ({}) is before base date ({})", observed, base);
    if (owner.allows_extrapolation()) return;
    if (const Date max_date = owner.max_date(); observed > max_date) [[unlikely]]
        KS_FAIL("date ({}) is past max curve date ({})", observed, max_date);
    if (!(min_strike <= strike && strike <= max_strike)) [[unlikely]]
        KS_FAIL("strike ({}) is outside the curve domain [{},{}] at date = {}", strike, min_strike, max_strike,
                observed);
}

double YoYOptionletVolatilitySurfaceBase::base_level() const {
    if (!base_level_) [[unlikely]]
        detail::fail_base_level_not_set();
    return *base_level_;
}

}  // namespace kestrone
