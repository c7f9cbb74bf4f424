#pragma once
// Caplet and floorlet (optionlet) volatility over option time and strike,
// quoted shifted-lognormally with a displacement or normally.
//
// A structure supplies the unchecked volatility, its quoting convention and
// its displacement; the lookups by date, time and tenor are provided here with
// the check order of every volatility family (see volatilitytermstructure.hpp).
// Unlike the Black family they test nothing about the value: a negative or NaN
// volatility is returned as it is. The variance is the plain square of the
// volatility times the time, whatever the convention and displacement.

#include "termstructures/volatility/volatilitytermstructure.hpp"
#include "termstructures/volatility/volatilitytype.hpp"

namespace kestrone {

class OptionletVolatilityStructure : public VolatilityTermStructure {
  public:
    // The structure's own evaluation; no checks.
    virtual double volatility_impl(double t, double strike) const = 0;
    virtual VolatilityType volatility_type() const = 0;
    // The shift of a shifted-lognormal quote.
    virtual double displacement() const = 0;

    double volatility_date(Date option_date, double strike, bool extrapolate = false) const {
        return volatility_impl(checked_time(option_date, strike, extrapolate), strike);
    }
    double volatility_time(double t, double strike, bool extrapolate = false) const {
        check_time_and_strike(t, strike, extrapolate);
        return volatility_impl(t, strike);
    }
    double volatility(Period option_tenor, double strike, bool extrapolate = false) const {
        return volatility_date(option_date_from_tenor(option_tenor), strike, extrapolate);
    }

    double black_variance_date(Date option_date, double strike, bool extrapolate = false) const {
        const double t = checked_time(option_date, strike, extrapolate);
        const double v = volatility_impl(t, strike);
        return v * v * t;
    }
    double black_variance_time(double t, double strike, bool extrapolate = false) const {
        const double v = volatility_time(t, strike, extrapolate);
        return v * v * t;
    }
    double black_variance(Period option_tenor, double strike, bool extrapolate = false) const {
        return black_variance_date(option_date_from_tenor(option_tenor), strike, extrapolate);
    }

  protected:
    using VolatilityTermStructure::VolatilityTermStructure;
};

}  // namespace kestrone
