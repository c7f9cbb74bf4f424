#pragma once
// What every volatility structure answers after the term-structure queries:
// the convention its option dates roll by, the strikes it answers for, the
// option date of a tenor, and the strike check.
//
// The lookups of every family (Black, local, optionlet) apply their checks in
// one fixed order, first failure wins:
//   by date:  check_range_date, check_strike, time_from_reference, evaluation;
//   by time:  check_range, check_strike, evaluation;
//   by tenor: option_date_from_tenor, then the date form.
// Either the call's `extrapolate` flag or the structure's own extrapolation
// flag lifts the maximum-date, maximum-time and strike-domain limits; neither
// lifts the checks on the values themselves (a negative or non-finite time, a
// date before the reference date, a non-finite strike).

#include <cmath>
#include <limits>

#include "termstructures/termstructure.hpp"
#include "time/calendar.hpp"
#include "time/period.hpp"

namespace kestrone {

namespace detail {

[[noreturn, gnu::cold]] void fail_strike_not_finite(double strike);
[[noreturn, gnu::cold]] void fail_strike_outside_domain(double strike, double min_strike, double max_strike);
[[noreturn, gnu::cold]] void fail_volatility_not_finite(double volatility);

}  // namespace detail

// A volatility of either sign passes; NaN and the infinities fail with
// "volatility ({}) must be finite".
inline void check_volatility(double volatility) {
    if (!std::isfinite(volatility)) [[unlikely]]
        detail::fail_volatility_not_finite(volatility);
}

class VolatilityTermStructure : public TermStructure {
  public:
    // The roll of option dates; Following unless a structure says otherwise.
    virtual BusinessDayConvention business_day_convention() const { return BusinessDayConvention::Following; }
    // The strike domain, both ends included. By default every finite strike.
    virtual double min_strike() const { return std::numeric_limits<double>::lowest(); }
    virtual double max_strike() const { return std::numeric_limits<double>::max(); }

    // The reference date advanced by the tenor on the structure's calendar,
    // rolled by `business_day_convention()`, end of month off. A structure
    // without a calendar fails before the reference date is asked for.
    Date option_date_from_tenor(Period option_tenor) const;

    // A non-finite strike always fails; a strike outside
    // [min_strike, max_strike] fails unless extrapolation is allowed.
    void check_strike(double strike, bool extrapolate) const {
        if (!std::isfinite(strike)) [[unlikely]]
            detail::fail_strike_not_finite(strike);
        if (extrapolate || allows_extrapolation()) return;
        const double low = min_strike();
        const double high = max_strike();
        if (low <= strike && strike <= high) [[likely]]
            return;
        detail::fail_strike_outside_domain(strike, low, high);
    }

  protected:
    using TermStructure::TermStructure;

    // The checks of a lookup by date, in the family order; returns the time
    // of the date.
    double checked_time(Date date, double strike, bool extrapolate) const {
        check_range_date(date, extrapolate);
        check_strike(strike, extrapolate);
        return time_from_reference(date);
    }
    // The checks of a lookup by time, in the family order.
    void check_time_and_strike(double t, double strike, bool extrapolate) const {
        check_range(t, extrapolate);
        check_strike(strike, extrapolate);
    }
};

}  // namespace kestrone
