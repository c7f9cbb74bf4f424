#pragma once
// The yield curve with one rate for every maturity.
//
// The rate is the value of a quote read through a relinkable handle, taken
// with a fixed compounding and frequency under the curve's day counter. The
// quote is read, and the rate validated, on the first discount query only;
// every notification of the handle drops the cached rate and is passed on to
// the curve's observers. After that first query a discount factor costs one
// compound factor and one division.

#include <cstdint>
#include <memory>
#include <optional>

#include "interestrate.hpp"
#include "quote.hpp"
#include "settings.hpp"
#include "termstructures/yieldtermstructure.hpp"

namespace kestrone {

class FlatForward final : public YieldTermStructure {
  public:
    // Fixed at `reference_date`, on a new quote holding `rate`.
    FlatForward(Date reference_date, double rate, DayCounter day_counter,
                Compounding compounding = Compounding::Continuous, Frequency frequency = Frequency::Annual);

    // Fixed, on the caller's handle: changing (or relinking) it moves the curve.
    static std::shared_ptr<FlatForward> from_quote_handle(Date reference_date, QuoteHandle quote,
                                                          DayCounter day_counter,
                                                          Compounding compounding = Compounding::Continuous,
                                                          Frequency frequency = Frequency::Annual);
    // Moving with the evaluation date of `settings`, on a new quote holding
    // `rate`.
    static std::shared_ptr<FlatForward> with_settlement_days(std::uint32_t settlement_days, Calendar calendar,
                                                             double rate, DayCounter day_counter,
                                                             Compounding compounding, Frequency frequency,
                                                             std::shared_ptr<Settings> settings);
    // On a record built by the caller. Neither the quote's value nor the
    // compounding and frequency are looked at until the first query.
    static std::shared_ptr<FlatForward> from_parts(TermStructureBase base, QuoteHandle quote,
                                                   Compounding compounding, Frequency frequency);

    FlatForward(TermStructureBase base, QuoteHandle quote, Compounding compounding, Frequency frequency);

    // The largest date.
    Date max_date() const override { return Date::max_date(); }
    double discount_impl(double t) const override {
        const std::optional<InterestRate>& cached = *rate_cache_;
        if (cached) [[likely]]
            return 1.0 / cached->compound_factor(t);
        return 1.0 / load_rate().compound_factor(t);
    }
    const YieldTermStructure* as_any() const override { return this; }

    const QuoteHandle& quote() const noexcept { return quote_; }
    Compounding compounding() const noexcept { return compounding_; }
    Frequency frequency() const noexcept { return frequency_; }

  private:
    // Reads the quote, builds the rate and caches it; leaves the cache empty
    // on failure.
    const InterestRate& load_rate() const;

    QuoteHandle quote_;
    Compounding compounding_;
    Frequency frequency_;
    std::shared_ptr<std::optional<InterestRate>> rate_cache_;
    // Registered with the quote's handle; lives exactly as long as the curve.
    std::shared_ptr<CallbackObserver> quote_observer_;
};

}  // namespace kestrone
