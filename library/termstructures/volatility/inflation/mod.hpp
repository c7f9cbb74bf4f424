#pragma once
// The interface through which year-on-year cap/floor pricers and engines
// read optionlet volatilities, by exercise date, strike and observation lag.
//
// The lag is always explicit: a caller that wants the structure's own lag
// passes it; the pricers and engines pass 0 days because their fixing dates
// already carry the lag. Every implementation measures its total variance
// with the rule of `YoYOptionletVolatilitySurfaceBase`: the volatility must
// be finite and non-negative, and its square is multiplied by the time from
// the base date (not from the reference date).

#include "handle.hpp"
#include "termstructures/termstructure.hpp"
#include "time/date.hpp"
#include "time/period.hpp"

namespace kestrone {

namespace detail {

// "base volatility, for base_date(), not set"
[[noreturn, gnu::cold]] void fail_base_level_not_set();

}  // namespace detail

class YoYOptionletVolatilitySurface : public TermStructure {
  public:
    // The reference date moved back by the structure's own lag and observed
    // as its index is; fails as the reference date does.
    virtual Date base_date() const = 0;
    virtual double volatility(Date exercise_date, double strike, Period obs_lag) const = 0;
    virtual double total_variance(Date exercise_date, double strike, Period obs_lag) const = 0;
    // The volatility at the base date; by default there is none: "base
    // volatility, for base_date(), not set".
    virtual double base_level() const;

  protected:
    using TermStructure::TermStructure;
};

using YoYOptionletVolatilityHandle = Handle<YoYOptionletVolatilitySurface>;

}  // namespace kestrone
