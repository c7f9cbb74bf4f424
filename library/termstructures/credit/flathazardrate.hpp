#pragma once
// The credit curve with one hazard rate h for every maturity: survival
// exp(-h t), density h exp(-h t), hazard h.
//
// The rate is the value of a quote read through a relinkable handle at every
// query (nothing is cached), so a new value or a relink moves the curve and
// notifies its observers. The rate-backed forms wrap the number in a quote
// nobody else holds, so their rate never changes. Any value is accepted,
// negative and non-finite ones included; they simply enter the formulas.
//
// A fixed curve keeps its reference date for life; a moving one follows the
// evaluation date of its `Settings`, advanced by settlement days on its
// calendar. Only this curve carries survival jumps; jump dates generated for
// a moving curve are fixed when it is built.

#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "quote.hpp"
#include "settings.hpp"
#include "termstructures/credit/defaulttermstructure.hpp"
#include "time/calendar.hpp"
#include "time/daycounter.hpp"

namespace kestrone {

class FlatHazardRate final : public DefaultProbabilityTermStructure {
  public:
    // Fixed at `reference_date`, on the caller's quote.
    static std::shared_ptr<FlatHazardRate> make(Date reference_date, QuoteHandle hazard_rate,
                                                DayCounter day_counter);
    // Fixed, on a new quote holding `rate`.
    static std::shared_ptr<FlatHazardRate> with_rate(Date reference_date, double rate, DayCounter day_counter);
    // Fixed, with survival jumps; empty `jump_dates` generates year ends.
    static std::shared_ptr<FlatHazardRate> with_jumps(Date reference_date, QuoteHandle hazard_rate,
                                                      DayCounter day_counter, std::vector<QuoteHandle> jump_quotes,
                                                      std::vector<Date> jump_dates);
    // Moving with the evaluation date of `settings`.
    static std::shared_ptr<FlatHazardRate> moving(std::uint32_t settlement_days, Calendar calendar,
                                                  QuoteHandle hazard_rate, DayCounter day_counter,
                                                  std::shared_ptr<Settings> settings);
    static std::shared_ptr<FlatHazardRate> moving_with_rate(std::uint32_t settlement_days, Calendar calendar,
                                                            double rate, DayCounter day_counter,
                                                            std::shared_ptr<Settings> settings);
    // Generating jump dates needs the evaluation date at construction.
    static std::shared_ptr<FlatHazardRate> moving_with_jumps(std::uint32_t settlement_days, Calendar calendar,
                                                             QuoteHandle hazard_rate, DayCounter day_counter,
                                                             std::shared_ptr<Settings> settings,
                                                             std::vector<QuoteHandle> jump_quotes,
                                                             std::vector<Date> jump_dates);
    // On a record built by the caller (fixed or moving), without jumps. The
    // record must carry a day counter.
    static std::shared_ptr<FlatHazardRate> from_parts(TermStructureBase base, QuoteHandle hazard_rate);

    FlatHazardRate(TermStructureBase base, QuoteHandle hazard_rate);

    // The largest date.
    Date max_date() const override { return Date::max_date(); }

    double survival_probability_impl(double t) const override { return std::exp(-rate() * t); }
    double default_density_impl(double t) const override { return rate() * survival_probability_impl(t); }
    double hazard_rate_impl(double) const override { return rate(); }
    const DefaultProbabilityTermStructure* as_any() const override { return this; }
    const Jumps* jumps() const override { return jumps_ ? &*jumps_ : nullptr; }

    const QuoteHandle& hazard_rate_quote() const noexcept { return hazard_rate_; }

  private:
    // The current value of the quote; an empty handle or an unset quote
    // throws its own error.
    double rate() const { return hazard_rate_.current_link()->value(); }

    std::optional<Jumps> jumps_;
    QuoteHandle hazard_rate_;
    // Registered with the rate's handle, forwarding to the record's observer;
    // lives exactly as long as the curve.
    std::shared_ptr<CallbackObserver> quote_observer_;
};

}  // namespace kestrone
