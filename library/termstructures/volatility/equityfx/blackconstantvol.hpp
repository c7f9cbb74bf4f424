#pragma once
// The flat Black volatility: one volatility for every time and strike, up to
// the largest date.
//
// The volatility sits in a quote of its own that nothing else can reach, so
// the structure never changes and observes nothing. It is stored as given: a
// negative volatility is answered as it is (its variance is that of its
// absolute value), a non-finite one fails every checked query.

#include <optional>

#include "quote.hpp"
#include "termstructures/volatility/equityfx/blackvoltermstructure.hpp"

namespace kestrone {

class BlackConstantVol final : public BlackVolTermStructure {
  public:
    // Checks nothing; never fails.
    BlackConstantVol(Date reference_date, std::optional<Calendar> calendar, double volatility,
                     DayCounter day_counter);

    Date max_date() const override { return Date::max_date(); }
    // Fixed with the reference date, so kept: every range check asks for it.
    double max_time() const override { return max_time_; }

    // The quote's value, untested; the time and strike play no part.
    double black_vol_impl(double, double) const override { return volatility_.current_link()->value(); }
    // t v^2, after the volatility test.
    double black_variance_impl(double t, double) const override {
        const double v = volatility_.current_link()->value();
        check_volatility(v);
        return t * (v * v);
    }

    const QuoteHandle& volatility() const noexcept { return volatility_; }

  private:
    QuoteHandle volatility_;
    double max_time_;
};

}  // namespace kestrone
