/*
 * Builds flat-forward curves either fixed at a reference date or moving with a settings record,
 * and every route ends in the constructor that takes a base and a quote handle. That constructor
 * registers a callback on the handle that empties a rate cache shared through a pointer.
 * `load_rate` fills the cache on the first discount query after construction or after a
 * notification, so one quote read serves every later query.
 */
#include "termstructures/yields/flatforward.hpp"

#include <utility>

#include "errors.hpp"
#include "quotes/simplequote.hpp"

namespace kestrone {

// The plain rate is wrapped in a new quote so it follows the same handle path as a caller's quote.
FlatForward::FlatForward(Date reference_date, double rate, DayCounter day_counter, Compounding compounding,
                         Frequency frequency)
    : FlatForward(TermStructureBase::with_reference_date(reference_date, std::nullopt, std::move(day_counter)),
                  quote_handle_from_value(rate), compounding, frequency) {}

FlatForward::FlatForward(TermStructureBase base, QuoteHandle quote, Compounding compounding, Frequency frequency)
    : YieldTermStructure(std::move(base)),
      quote_(std::move(quote)),
      compounding_(compounding),
      frequency_(frequency),
      rate_cache_(std::make_shared<std::optional<InterestRate>>()) {
    // The callback shares the cache, not the curve, so the quote never keeps
    // the curve alive; the notification then reaches the record's observer.
    std::shared_ptr<std::optional<InterestRate>> cache = rate_cache_;
    quote_observer_ = CallbackObserver::make([cache] { cache->reset(); }, this->base().observer());
    quote_.register_observer(quote_observer_);
}

std::shared_ptr<FlatForward> FlatForward::from_quote_handle(Date reference_date, QuoteHandle quote,
                                                            DayCounter day_counter, Compounding compounding,
                                                            Frequency frequency) {
    // `make_shared` needs this constructor to be public, which is why the factories do not use a
    // private one.
    return std::make_shared<FlatForward>(
        TermStructureBase::with_reference_date(reference_date, std::nullopt, std::move(day_counter)),
        std::move(quote), compounding, frequency);
}

std::shared_ptr<FlatForward> FlatForward::with_settlement_days(std::uint32_t settlement_days, Calendar calendar,
                                                               double rate, DayCounter day_counter,
                                                               Compounding compounding, Frequency frequency,
                                                               std::shared_ptr<Settings> settings) {
    return std::make_shared<FlatForward>(
        TermStructureBase::moving(settlement_days, std::move(calendar), std::move(day_counter), std::move(settings)),
        quote_handle_from_value(rate), compounding, frequency);
}

std::shared_ptr<FlatForward> FlatForward::from_parts(TermStructureBase base, QuoteHandle quote,
                                                     Compounding compounding, Frequency frequency) {
    return std::make_shared<FlatForward>(std::move(base), std::move(quote), compounding, frequency);
}

const InterestRate& FlatForward::load_rate() const {
    // The quote is read before the cache is touched: reading it may notify
    // and empty the cache, which holds nothing yet.
    const double value = quote_.current_link()->value();
    // Fixed and moving bases built here always carry a day counter, but a base passed to
    // `from_parts` may lack one. In that case the query fails here, and the cache stays empty.
    const std::optional<DayCounter>& dc = base().day_counter_opt();
    KS_STOP_UNLESS(dc.has_value(), "a flat forward curve is constructed with a day counter");
    // Example: 0.05 continuous gives a compound factor of exp(0.1) at t = 2, so the discount is
    // about 0.9048.
    InterestRate rate(value, *dc, compounding_, frequency_);
    *rate_cache_ = std::move(rate);
    // The reference points into the shared cache. It holds only until the next quote notification
    // resets that cache.
    return **rate_cache_;
}

}  // namespace kestrone
