#pragma once
// The date rules every year-on-year optionlet volatility structure shares:
// which date a query observes and how far it lies from the structure's base
// date. They are free functions over the structure's term-structure record
// and its own observation lag, index frequency and interpolation flag, so
// the constant volatility and the interpolated and bootstrapped curves all
// use them.
//
// A query for exercise date D with lag L observes D moved back by L, snapped
// to the start of its inflation period unless the index interpolates. The
// base date is the reference date treated the same way with the structure's
// own lag. Times for the variance are measured from that base date.
//
// `YoYOptionletVolatilitySurfaceBase` is the record beside the term-structure
// record of every such structure: the lag, frequency and interpolation flag
// those rules take, the optional base level and the roll convention, with the
// range check and the one total-variance rule.

#include <optional>

#include "termstructures/termstructure.hpp"
#include "time/calendar.hpp"
#include "time/date.hpp"
#include "time/period.hpp"

namespace kestrone {

// Which text reports a structure without a day counter: the constant
// volatility reports it through its term-structure record ("no day counter
// provided for this term structure"), the interpolated and bootstrapped
// curves as a volatility surface ("day counter not provided for this
// volatility surface").
enum class MissingDayCounterText : bool { TermStructure, VolatilitySurface };

// `date` moved back by `lag`, then the start of its inflation period under
// `frequency` unless `interpolated` ("frequency not handled: {}" otherwise).
Date observed_date(Date date, Period lag, Frequency frequency, bool interpolated);

// The reference date of `base` observed with the structure's own lag; the
// reference date's failure (no evaluation date for a moving structure) is
// reported.
Date volatility_base_date(const TermStructureBase& base, Period own_lag, Frequency frequency, bool interpolated);

// The day counter's year fraction from the base date to the date observed
// for `date` with `obs_lag`. Failures in this order: the observed date's
// period, the missing day counter (text chosen by `missing`), the reference
// date. No range test: a date observed before the base gives a negative time.
double time_from_base(const TermStructureBase& base, Period own_lag, Frequency frequency, bool interpolated,
                      Date date, Period obs_lag, MissingDayCounterText missing);

// Fails with "yoy optionlet volatility ({}) must be finite and non-negative":
// the variance squares the volatility, so a negative one would price as its
// absolute value.
void check_yoy_optionlet_volatility(double volatility);

class YoYOptionletVolatilitySurfaceBase {
  public:
    YoYOptionletVolatilitySurfaceBase(Period observation_lag, Frequency frequency, bool index_is_interpolated,
                                      BusinessDayConvention business_day_convention,
                                      MissingDayCounterText missing_day_counter =
                                          MissingDayCounterText::VolatilitySurface) noexcept
        : observation_lag_(observation_lag),
          frequency_(frequency),
          index_is_interpolated_(index_is_interpolated),
          business_day_convention_(business_day_convention),
          missing_day_counter_(missing_day_counter) {}

    Period observation_lag() const noexcept { return observation_lag_; }
    Frequency frequency() const noexcept { return frequency_; }
    bool index_is_interpolated() const noexcept { return index_is_interpolated_; }
    BusinessDayConvention business_day_convention() const noexcept { return business_day_convention_; }

    // `lagged` (the lag already applied) itself for an interpolated index,
    // else the start of its inflation period.
    Date observed_date(Date lagged) const;
    // The date a query for `exercise_date` with `obs_lag` observes.
    Date observed_date(Date exercise_date, Period obs_lag) const {
        return kestrone::observed_date(exercise_date, obs_lag, frequency_, index_is_interpolated_);
    }
    Date base_date(const TermStructureBase& base) const {
        return volatility_base_date(base, observation_lag_, frequency_, index_is_interpolated_);
    }

    // In this order: the base date's failure; `observed` before the base
    // date; past `owner.max_date()` unless `owner` allows extrapolation
    // (the maximum is asked for only then); a strike outside
    // [min_strike, max_strike] (NaN included) unless extrapolation is
    // allowed. Returns the base date.
    Date check_range(const TermStructure& owner, Date observed, double strike, double min_strike,
                     double max_strike) const;

    double time_from_base(const TermStructureBase& base, Date exercise_date, Period obs_lag) const {
        return kestrone::time_from_base(base, observation_lag_, frequency_, index_is_interpolated_, exercise_date,
                                        obs_lag, missing_day_counter_);
    }

    // The one total-variance rule: `volatility`, which the owner has just
    // answered for (exercise_date, strike, obs_lag), must be finite and
    // non-negative; then volatility² × the time from the base date.
    double total_variance(const TermStructureBase& base, double volatility, Date exercise_date,
                          Period obs_lag) const {
        check_yoy_optionlet_volatility(volatility);
        const double t = time_from_base(base, exercise_date, obs_lag);
        return volatility * volatility * t;
    }
    // The same rule for an owner whose volatility query has just computed
    // the base date and the observed date (the time is the year fraction
    // between them), so neither is computed twice.
    double total_variance_between(const TermStructureBase& base, double volatility, Date base_date,
                                  Date observed) const;

    // Throws "base volatility, for base_date(), not set" when absent.
    double base_level() const;
    const std::optional<double>& base_level_opt() const noexcept { return base_level_; }
    void set_base_level(std::optional<double> level) noexcept { base_level_ = level; }

  private:
    Period observation_lag_;
    std::optional<double> base_level_;
    Frequency frequency_;
    bool index_is_interpolated_;
    BusinessDayConvention business_day_convention_;
    MissingDayCounterText missing_day_counter_;
};

}  // namespace kestrone
