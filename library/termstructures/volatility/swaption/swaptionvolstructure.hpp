#pragma once
// Swaption volatility: a volatility (and the shift of a shifted-lognormal
// quote) by option expiry and by the length of the underlying swap, and by
// strike where the surface has a smile.
//
// Coordinates: the option time in years (the structure's day count from its
// reference date), the swap length in years (a real number, not a period), the
// strike as a rate. A surface supplies the unchecked evaluation, its longest
// swap tenor, its quoting convention and its shift; the lookups by date, time
// and tenors are provided here, non-virtual, so that their checks run in one
// order for every surface, first failure wins:
//   swap length, then option date or time, then strike.
// The call's `extrapolate` flag and the structure's own extrapolation flag
// both lift the maximum-length, maximum-date and maximum-time limits; neither
// lifts the checks on the values themselves: a swap length that is not
// positive or not finite, a date before the reference date, a negative or
// non-finite time, a non-finite strike.
//
// Swap lengths: a tenor in months counts length / 12 years, one in years its
// length; between two dates the day count / 365.25 is rounded to whole months
// (halves away from zero). The checks and lookups allocate nothing unless
// they fail.

#include <cmath>
#include <vector>

#include "termstructures/volatility/volatilitytermstructure.hpp"
#include "termstructures/volatility/volatilitytype.hpp"
#include "time/date.hpp"
#include "time/period.hpp"

namespace kestrone {

// The axes of a grid-backed surface, in grid order; a copy owned by the caller.
struct SwaptionGrid {
    std::vector<double> option_times;
    std::vector<double> swap_lengths;
    std::vector<Date> option_dates;
    std::vector<Period> swap_tenors;
};

namespace detail {

[[noreturn, gnu::cold]] void fail_non_positive_swap_length(double length);
[[noreturn, gnu::cold]] void fail_swap_length_not_finite(double length);
[[noreturn, gnu::cold]] void fail_swap_length_past_max(double length, double max_length);

}  // namespace detail

class SwaptionVolatilityStructure : public VolatilityTermStructure {
  public:
    // The surface's own evaluation; no checks.
    virtual double volatility_impl(double option_time, double swap_length, double strike) const = 0;
    // The longest swap tenor answered without extrapolation.
    virtual Period max_swap_tenor() const = 0;
    virtual VolatilityType volatility_type() const = 0;
    // The surface's own shift; no checks.
    virtual double shift_impl(double option_time, double swap_length) const = 0;
    // The grid axes of a grid-backed surface; every other surface fails.
    virtual SwaptionGrid as_discrete() const;

    // In years. A tenor that is not positive fails first, then a unit other
    // than months or years ("invalid time unit (Weeks) for swap length").
    static double swap_length(Period swap_tenor);
    // Between two dates: the day count rounded to whole months, in years. The
    // end must be after the start.
    static double swap_length(Date start, Date end);

    double max_swap_length() const { return swap_length(max_swap_tenor()); }

    // A tenor that is not positive always fails; without permission a tenor
    // longer than `max_swap_tenor`, or one whose order against it cannot be
    // decided (days against years), fails too.
    void check_swap_tenor(Period swap_tenor, bool extrapolate) const;
    // A length that is not positive always fails, then one that is not finite;
    // without permission a length above `max_swap_length` fails too.
    void check_swap_length(double swap_length, bool extrapolate) const {
        if (swap_length > 0.0 && swap_length < HUGE_VAL) [[likely]] {
            if (extrapolate || allows_extrapolation()) return;
            const double max_length = max_swap_length();
            if (swap_length <= max_length) [[likely]]
                return;
            detail::fail_swap_length_past_max(swap_length, max_length);
        }
        if (swap_length <= 0.0) detail::fail_non_positive_swap_length(swap_length);
        detail::fail_swap_length_not_finite(swap_length);
    }

    double volatility_date(Date option_date, double swap_length, double strike, bool extrapolate = false) const {
        check_swap_length(swap_length, extrapolate);
        return volatility_impl(checked_time(option_date, strike, extrapolate), swap_length, strike);
    }
    double volatility_time(double option_time, double swap_length, double strike, bool extrapolate = false) const {
        check_swap_length(swap_length, extrapolate);
        check_time_and_strike(option_time, strike, extrapolate);
        return volatility_impl(option_time, swap_length, strike);
    }
    // The option date of the tenor (see `option_date_from_tenor`), then the
    // date form at the swap tenor's length.
    double volatility(Period option_tenor, Period swap_tenor, double strike, bool extrapolate = false) const;

    // The volatility of the same form, squared, times the option time.
    double black_variance_date(Date option_date, double swap_length, double strike,
                               bool extrapolate = false) const {
        check_swap_length(swap_length, extrapolate);
        const double t = checked_time(option_date, strike, extrapolate);
        const double v = volatility_impl(t, swap_length, strike);
        return v * v * t;
    }
    double black_variance_time(double option_time, double swap_length, double strike,
                               bool extrapolate = false) const {
        const double v = volatility_time(option_time, swap_length, strike, extrapolate);
        return v * v * option_time;
    }
    double black_variance(Period option_tenor, Period swap_tenor, double strike, bool extrapolate = false) const;

    // No strike is involved; there is no tenor form.
    double shift_date(Date option_date, double swap_length, bool extrapolate = false) const {
        check_swap_length(swap_length, extrapolate);
        check_range_date(option_date, extrapolate);
        return shift_impl(time_from_reference(option_date), swap_length);
    }
    double shift_time(double option_time, double swap_length, bool extrapolate = false) const {
        check_swap_length(swap_length, extrapolate);
        check_range(option_time, extrapolate);
        return shift_impl(option_time, swap_length);
    }

  protected:
    using VolatilityTermStructure::VolatilityTermStructure;
};

}  // namespace kestrone
