#pragma once
// The volatility smile of one option expiry: a volatility for every strike,
// with the expiry, the at-the-money level, the shift and the quoting
// convention.
//
// A section is an immutable value, built whole and handed out as a shared
// pointer to this interface; a later change of whatever it was read from
// (a refitted cube, a new quote) does not change sections already handed out.
// The exercise time is in years under the section's day counter and is finite
// and non-negative in every section.

#include <memory>
#include <optional>

#include "option.hpp"
#include "termstructures/volatility/volatilitytype.hpp"
#include "time/date.hpp"
#include "time/daycounter.hpp"

namespace kestrone {

// The record every section holds.
struct SmileSectionBase {
    // The date the section is anchored at; the sections of the library have
    // none.
    std::optional<Date> reference_date;
    DayCounter day_counter;
    double exercise_time;
    // Added to forward and strike under the shifted-lognormal convention.
    double shift;
    VolatilityType volatility_type;
};

// The common exercise-time check: "exercise time ({}) must be non-negative"
// for a negative, NaN or infinite time (a section at such a time would answer
// NaN or infinite volatilities as if they were values).
void check_exercise_time(double exercise_time);

class SmileSection {
  public:
    virtual ~SmileSection() = default;
    SmileSection(const SmileSection&) = delete;
    SmileSection& operator=(const SmileSection&) = delete;

    const SmileSectionBase& base() const noexcept { return base_; }

    // The section's own volatility at the strike.
    virtual double volatility_impl(double strike) const = 0;
    virtual double min_strike() const = 0;
    virtual double max_strike() const = 0;
    virtual std::optional<double> atm_level() const = 0;

    double volatility(double strike) const { return volatility_impl(strike); }
    // The volatility squared times the exercise time.
    double variance(double strike) const {
        const double v = volatility_impl(strike);
        return v * v * base_.exercise_time;
    }

    double exercise_time() const noexcept { return base_.exercise_time; }
    const DayCounter& day_counter() const noexcept { return base_.day_counter; }
    VolatilityType volatility_type() const noexcept { return base_.volatility_type; }
    double shift() const noexcept { return base_.shift; }
    // Fails with "reference date not available for this instance" when the
    // section has none.
    Date reference_date() const;

    // The price of the option at the strike on the at-the-money level, times
    // `discount`: Bachelier for a normal section; Black with the section's
    // shift otherwise, where a shifted strike of zero (below one machine
    // epsilon in size) is priced at a standard deviation of 0.2 without
    // reading the smile. The formulas' input checks pass through.
    double option_price(double strike, OptionType type, double discount = 1.0) const;

  protected:
    explicit SmileSection(SmileSectionBase base) : base_(std::move(base)) {}

  private:
    SmileSectionBase base_;
};

}  // namespace kestrone
