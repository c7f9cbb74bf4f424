/*
 * Implements the date and variance rules shared by year-on-year optionlet volatility structures.
 * An observed date is the query date moved back by a lag and, for a non-interpolated index,
 * snapped to the start of its inflation period. The base date is the record's reference date
 * treated the same way with the structure's own lag. Times and variances are day-counter year
 * fractions between those two dates, and the day counter is fetched through a helper that picks
 * the failure text. The member functions forward to the free functions with the stored lag,
 * frequency and interpolation flag.
 */
#include "termstructures/volatility/inflation/yoyoptionletvolsurfacebase.hpp"

#include <cmath>

#include "errors.hpp"
#include "indexes/inflationindex.hpp"
#include "termstructures/volatility/inflation/mod.hpp"

namespace kestrone {

// Example: 15 May with a three-month lag gives 15 February; an interpolated index observes that
// date, a non-interpolated one the first date of the inflation period containing it.
Date observed_date(Date date, Period lag, Frequency frequency, bool interpolated) {
    const Date lagged = date - lag;
    return interpolated ? lagged : inflation_period(lagged, frequency).first;
}

Date volatility_base_date(const TermStructureBase& base, Period own_lag, Frequency frequency, bool interpolated) {
    return observed_date(base.reference_date(), own_lag, frequency, interpolated);
}

namespace {

// Chooses which message reports a missing day counter; when one is present, both choices return
// the same reference.
const DayCounter& checked_day_counter(const TermStructureBase& base, MissingDayCounterText missing) {
    if (missing == MissingDayCounterText::VolatilitySurface && !base.day_counter_opt()) [[unlikely]]
        KS_FAIL("day counter not provided for this volatility surface");
    // Otherwise the record reports a missing day counter in its own words.
    return base.day_counter();
}

}  // namespace

double time_from_base(const TermStructureBase& base, Period own_lag, Frequency frequency, bool interpolated,
                      Date date, Period obs_lag, MissingDayCounterText missing) {
    const Date observed = observed_date(date, obs_lag, frequency, interpolated);
    const DayCounter& day_counter = checked_day_counter(base, missing);
    return day_counter.year_fraction(volatility_base_date(base, own_lag, frequency, interpolated), observed);
}

void check_yoy_optionlet_volatility(double volatility) {
    // Written as a negated conjunction so that NaN, for which every comparison is false, is
    // rejected along with infinities and negatives; 0 passes.
    if (!(std::isfinite(volatility) && volatility >= 0.0)) [[unlikely]]
        KS_FAIL("yoy optionlet volatility ({}) must be finite and non-negative", volatility);
}

Date YoYOptionletVolatilitySurfaceBase::observed_date(Date lagged) const {
    // Takes a date that already has the lag applied, unlike the free function, which applies it
    // itself.
    return index_is_interpolated_ ? lagged : inflation_period(lagged, frequency_).first;
}

Date YoYOptionletVolatilitySurfaceBase::check_range(const TermStructure& owner, Date observed, double strike,
                                                    double min_strike, double max_strike) const {
    // The base date is computed first so its failure comes before any range failure, and it is
    // returned so the caller does not compute it again.
    const Date base = base_date(owner.base());
    if (observed < base) [[unlikely]]
        KS_FAIL("date ({}) is before base date ({})", observed, base);
    // With extrapolation allowed, neither max_date nor the strike bounds are consulted, so any
    // date on or after the base date passes.
    if (owner.allows_extrapolation()) return base;
    if (const Date max_date = owner.max_date(); observed > max_date) [[unlikely]]
        KS_FAIL("date ({}) is past max curve date ({})", observed, max_date);
    if (!(min_strike <= strike && strike <= max_strike)) [[unlikely]]
        KS_FAIL("strike ({}) is outside the curve domain [{},{}] at date = {}", strike, min_strike, max_strike,
                observed);
    return base;
}

double YoYOptionletVolatilitySurfaceBase::total_variance_between(const TermStructureBase& base, double volatility,
                                                                 Date base_date, Date observed) const {
    check_yoy_optionlet_volatility(volatility);
    const DayCounter& day_counter = checked_day_counter(base, missing_day_counter_);
    // Example: volatility 0.2 over a year fraction of 0.5 gives 0.04 × 0.5 = 0.02.
    return volatility * volatility * day_counter.year_fraction(base_date, observed);
}

double YoYOptionletVolatilitySurfaceBase::base_level() const {
    // A value exists only after set_base_level has been given one.
    if (!base_level_) [[unlikely]]
        detail::fail_base_level_not_set();
    return *base_level_;
}

}  // namespace kestrone
