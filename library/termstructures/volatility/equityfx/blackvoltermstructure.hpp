#pragma once
// The Black (lognormal) volatility surface over option time and strike.
//
// A structure supplies two unchecked evaluations, the volatility and the total
// variance (volatility squared times time) at a time and strike. The queries
// are provided here once, so every structure applies the same checks in the
// same order (see volatilitytermstructure.hpp) and the same value tests:
// a spot volatility must be finite (of either sign), a variance finite and not
// negative, and the variances of a forward query non-decreasing.
//
// Forward queries between two times t1 <= t2 range-check t2 only. Equal times
// give the volatility of the variance's central difference over a half-width
// of min(t, 1e-5), or, at t = 0, the volatility of the variance at 1e-5.

#include <cmath>
#include <utility>

#include "termstructures/volatility/volatilitytermstructure.hpp"

namespace kestrone {

namespace detail {

[[noreturn, gnu::cold]] void fail_variance_negative(double variance);
[[noreturn, gnu::cold]] void fail_variances_decreasing();

}  // namespace detail

// NaN, infinite and negative variances fail with "variance ({}) must be
// finite and non-negative"; zero (of either sign) passes.
inline void check_variance(double variance) {
    if (!(variance >= 0.0 && variance < HUGE_VAL)) [[unlikely]]
        detail::fail_variance_negative(variance);
}

// Both variances checked, then "variances must be non-decreasing".
inline void check_forward_variances(double w1, double w2) {
    check_variance(w1);
    check_variance(w2);
    if (w1 > w2) [[unlikely]]
        detail::fail_variances_decreasing();
}

class BlackVolTermStructure : public VolatilityTermStructure {
  public:
    // The structure as itself, for a holder that asks for its concrete type
    // with `dynamic_cast` (the Black-Scholes process looks for a constant
    // volatility this way).
    const BlackVolTermStructure* as_any() const noexcept { return this; }

    // The structure's own evaluations: no range, strike or value checks.
    virtual double black_vol_impl(double t, double strike) const = 0;
    virtual double black_variance_impl(double t, double strike) const = 0;

    // The squared volatility times `t`, with the volatility test but without
    // range or strike checks.
    double black_variance_from_vol(double t, double strike) const {
        const double v = tested_vol(t, strike);
        return v * v * t;
    }

    double black_vol_date(Date date, double strike, bool extrapolate = false) const {
        return tested_vol(checked_time(date, strike, extrapolate), strike);
    }
    double black_vol(double t, double strike, bool extrapolate = false) const {
        check_time_and_strike(t, strike, extrapolate);
        return tested_vol(t, strike);
    }
    double black_variance_date(Date date, double strike, bool extrapolate = false) const {
        return tested_variance(checked_time(date, strike, extrapolate), strike);
    }
    double black_variance(double t, double strike, bool extrapolate = false) const {
        check_time_and_strike(t, strike, extrapolate);
        return tested_variance(t, strike);
    }

    // From d1 to d2 (d1 not after d2); d2 is range-checked as a date, then
    // both become times for the time form, which repeats its own checks.
    double black_forward_vol_date(Date d1, Date d2, double strike, bool extrapolate = false) const;
    double black_forward_vol(double t1, double t2, double strike, bool extrapolate = false) const;
    double black_forward_variance_date(Date d1, Date d2, double strike, bool extrapolate = false) const;
    // Equal times give zero.
    double black_forward_variance(double t1, double t2, double strike, bool extrapolate = false) const;

  protected:
    using VolatilityTermStructure::VolatilityTermStructure;

    // The volatility of a structure that holds variances pinned to zero at the
    // reference date: sqrt(w(t) / t), taken at t = 1e-5 when t is 0.
    double black_vol_from_variance(double t, double strike) const {
        const double tt = t == 0.0 ? 1e-5 : t;
        return std::sqrt(black_variance_impl(tt, strike) / tt);
    }

  private:
    double tested_vol(double t, double strike) const {
        const double v = black_vol_impl(t, strike);
        check_volatility(v);
        return v;
    }
    double tested_variance(double t, double strike) const {
        const double w = black_variance_impl(t, strike);
        check_variance(w);
        return w;
    }

    // The checks both forward forms share: ordered finite times, t2 in range,
    // the strike.
    void check_forward_query(double t1, double t2, double strike, bool extrapolate) const;
    // Two dates in order, d2 in range; returns their times.
    std::pair<double, double> forward_times(Date d1, Date d2, bool extrapolate) const;
};

}  // namespace kestrone
