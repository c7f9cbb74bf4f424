#pragma once
// A local volatility equal to a constant, up to the largest date; the only
// local volatility of the library (the Black-Scholes process builds it from a
// constant Black volatility).
//
// Like the constant Black volatility, it keeps its value in a quote of its
// own, observes nothing and has no calendar, so it turns no tenor into a date.

#include "quote.hpp"
#include "termstructures/volatility/equityfx/localvoltermstructure.hpp"

namespace kestrone {

class LocalConstantVol final : public LocalVolTermStructure {
  public:
    // Checks nothing; never fails.
    LocalConstantVol(Date reference_date, double volatility, DayCounter day_counter);

    Date max_date() const override { return Date::max_date(); }
    // Fixed with the reference date, so kept: every range check asks for it.
    double max_time() const override { return max_time_; }

    // The quote's value, untested; both arguments play no part.
    double local_vol_impl(double, double) const override { return volatility_.current_link()->value(); }

    const QuoteHandle& volatility() const noexcept { return volatility_; }

  private:
    QuoteHandle volatility_;
    double max_time_;
};

}  // namespace kestrone
