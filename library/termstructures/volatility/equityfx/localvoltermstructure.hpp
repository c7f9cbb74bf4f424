#pragma once
// Local volatility: the volatility of the underlying as a function of time
// and of the underlying's level, which the Black-Scholes process hands to its
// path evolution.
//
// The lookups follow the check order of every volatility family, with the
// level checked as if it were a strike, and then test the value: it must be
// finite (a negative one is answered as it is).

#include "termstructures/volatility/volatilitytermstructure.hpp"

namespace kestrone {

class LocalVolTermStructure : public VolatilityTermStructure {
  public:
    // The structure's own evaluation; no checks.
    virtual double local_vol_impl(double t, double underlying_level) const = 0;

    double local_vol_date(Date date, double underlying_level, bool extrapolate = false) const {
        return tested_vol(checked_time(date, underlying_level, extrapolate), underlying_level);
    }
    double local_vol(double t, double underlying_level, bool extrapolate = false) const {
        check_time_and_strike(t, underlying_level, extrapolate);
        return tested_vol(t, underlying_level);
    }

  protected:
    using VolatilityTermStructure::VolatilityTermStructure;

  private:
    double tested_vol(double t, double underlying_level) const {
        const double v = local_vol_impl(t, underlying_level);
        check_volatility(v);
        return v;
    }
};

}  // namespace kestrone
