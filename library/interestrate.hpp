#pragma once
// Interest rates with their compounding conventions.
//
// An `InterestRate` is a rate quoted with a day counter, a compounding rule
// and a frequency. It turns a time into a compound factor and, the other way
// round, a compound factor over a time (or between two dates) into a rate of
// any convention. Yield curves, flat-forward discounting, fixed-rate coupons
// and swaption engines all go through it, so the successful paths allocate
// nothing.

#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "time/date.hpp"
#include "time/daycounter.hpp"
#include "time/period.hpp"

namespace kestrone {

enum class Compounding : std::uint32_t {
    Simple = 0,                // 1 + r t
    Compounded = 1,            // (1 + r / f)^(f t)
    Continuous = 2,            // e^(r t)
    SimpleThenCompounded = 3,  // simple up to and including t = 1/f, compounded beyond
    CompoundedThenSimple = 4,  // compounded up to and including t = 1/f, simple beyond
};

// Whether the compounding reads the frequency (the compounded kinds do;
// Simple and Continuous never do).
constexpr bool takes_frequency(Compounding compounding) noexcept {
    return compounding == Compounding::Compounded || compounding == Compounding::SimpleThenCompounded ||
           compounding == Compounding::CompoundedThenSimple;
}

class InterestRate {
  public:
    // The compounded conventions need a frequency other than NoFrequency and
    // Once; Simple and Continuous take any and never use it.
    InterestRate(double rate, DayCounter day_counter, Compounding compounding, Frequency frequency);

    double rate() const noexcept { return rate_; }
    const DayCounter& day_counter() const noexcept { return day_counter_; }
    Compounding compounding() const noexcept { return compounding_; }
    Frequency frequency() const noexcept { return frequency_; }

    // The growth of one unit over `t` years; refuses a negative time and a
    // non-positive factor (or compounding base).
    double compound_factor(double t) const;
    // Over this rate's year fraction from `d1` to `d2` with the reference
    // period (either end may be null); refuses `d2` before `d1`.
    double compound_factor_between_dates(Date d1, Date d2, Date reference_start = Date(),
                                         Date reference_end = Date()) const;

    // The rate of the given convention that grows one unit to `compound_factor`
    // over `t` years. A factor of exactly 1 gives 0 for any non-negative time.
    static InterestRate implied_rate(double compound_factor, const DayCounter& day_counter,
                                     Compounding compounding, Frequency frequency, double t);
    // Over the day counter's year fraction from `d1` to `d2`, with an optional
    // reference period (start, end).
    static InterestRate implied_rate_between_dates(double compound_factor, const DayCounter& day_counter,
                                                   Compounding compounding, Frequency frequency, Date d1, Date d2,
                                                   std::optional<std::pair<Date, Date>> reference_period);
    static InterestRate implied_rate_between(double compound_factor, const DayCounter& day_counter,
                                             Compounding compounding, Frequency frequency, Date d1, Date d2) {
        return implied_rate_between_dates(compound_factor, day_counter, compounding, frequency, d1, d2,
                                          std::nullopt);
    }

    // The rate of another convention with the same compound factor over `t`,
    // sharing this rate's day counter.
    InterestRate equivalent_rate(Compounding compounding, Frequency frequency, double t) const;

    // One rate per element, in order, all of one convention.
    static std::vector<InterestRate> from_rates(std::span<const double> rates, const DayCounter& day_counter,
                                                Compounding compounding, Frequency frequency);

  private:
    double rate_;
    DayCounter day_counter_;
    Compounding compounding_;
    Frequency frequency_;
};

}  // namespace kestrone
