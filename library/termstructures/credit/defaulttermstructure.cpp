/*
 * Implements the probability arithmetic shared by credit curves. It gives default probabilities
 * between two times or dates from survival probabilities, and it handles jumps, which are quoted
 * factors applied once time passes their date. with_jumps validates jumps, generates year-end
 * dates when none are given, and registers the curve's observer with each quote. jump_factor
 * multiplies the values of the jumps dated strictly before a time.
 */
#include "termstructures/credit/defaulttermstructure.hpp"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "errors.hpp"

namespace kestrone {

std::vector<double> DefaultProbabilityTermStructure::jump_times() const {
    const std::span<const Date> dates = jump_dates();
    std::vector<double> times;
    if (dates.empty()) return times;
    times.reserve(dates.size());
    for (const Date d : dates) times.push_back(time_from_reference(d));
    return times;
}

double DefaultProbabilityTermStructure::default_probability_between(double t1, double t2, bool extrapolate) const {
    KS_REQUIRE(t1 <= t2, "initial time ({}) later than final time ({})", t1, t2);
    // Nothing has defaulted before the reference, so a negative t1 counts from zero: t1 = -0.5 and
    // t2 = 1 with survival 0.97 at 1 gives 0.03.
    const double p1 = t1 < 0.0 ? 0.0 : 1.0 - survival_probability(t1, extrapolate);
    return (1.0 - survival_probability(t2, extrapolate)) - p1;
}

double DefaultProbabilityTermStructure::default_probability_between_dates(Date d1, Date d2,
                                                                          bool extrapolate) const {
    KS_REQUIRE(!(d2 < d1), "initial date ({}) later than final date ({})", d1, d2);
    const Date reference = reference_date();
    // A start before the reference date means no prior default, as in the time version.
    const double p1 = d1 < reference ? 0.0 : 1.0 - survival_probability_date(d1, extrapolate);
    return (1.0 - survival_probability_date(d2, extrapolate)) - p1;
}

Jumps DefaultProbabilityTermStructure::with_jumps(const TermStructureBase& base, std::vector<QuoteHandle> quotes,
                                                  std::vector<Date> dates) {
    KS_REQUIRE(dates.empty() || dates.size() == quotes.size(),
               "mismatch between number of jumps ({}) and jump dates ({})", quotes.size(), dates.size());
    if (dates.empty() && !quotes.empty()) {
        const std::int64_t year = base.reference_date().year();
        // Generated dates fall on year-ends, one a year from the reference year, so a reference
        // year five below the bound admits at most five quotes.
        KS_REQUIRE(static_cast<std::int64_t>(quotes.size()) <= 2200 - year,
                   "automatic jump dates exceed the maximum supported date");
        dates.reserve(quotes.size());
        for (std::size_t i = 0; i < quotes.size(); ++i)
            dates.emplace_back(31, 12, static_cast<int>(year + static_cast<std::int64_t>(i)));
    }
    KS_REQUIRE(std::none_of(dates.begin(), dates.end(), [](Date d) { return d.is_null(); }), "null jump date");
    for (const QuoteHandle& quote : quotes) quote.register_observer(base.observer());
    // Unsorted dates are accepted; sortedness is recorded only so that jump_factor can stop early.
    const bool ordered = std::is_sorted(dates.begin(), dates.end());
    return Jumps{std::move(quotes), std::move(dates), ordered};
}

double DefaultProbabilityTermStructure::jump_factor(const TermStructure& curve, const Jumps& jumps, double t) {
    double factor = 1.0;
    const std::size_t n = std::min(jumps.quotes.size(), jumps.dates.size());
    for (std::size_t i = 0; i < n; ++i) {
        // A jump dated exactly at t is not applied yet; only dates strictly before t count.
        if (t <= curve.time_from_reference(jumps.dates[i])) {
            // Ordered dates: every later jump is at or after `t` as well.
            if (jumps.dates_ordered) break;
            continue;
        }
        const std::shared_ptr<Quote> quote = jumps.quotes[i].current_link();
        // Each applied value must lie in (0, 1]: two jumps of 0.9 and 0.8 before t give a factor
        // of 0.72.
        KS_REQUIRE(quote->is_valid(), "invalid jump quote");
        const double value = quote->value();
        KS_REQUIRE(value > 0.0 && value <= 1.0, "invalid jump value: {}", value);
        factor *= value;
    }
    return factor;
}

namespace detail {

std::vector<std::pair<Date, double>> dated_nodes(std::span<const Date> dates, std::span<const double> values) {
    std::vector<std::pair<Date, double>> nodes;
    nodes.reserve(dates.size());
    // Stops at the shorter span, so unmatched dates or values are dropped.
    for (std::size_t i = 0; i < dates.size() && i < values.size(); ++i) nodes.emplace_back(dates[i], values[i]);
    return nodes;
}

}  // namespace detail

}  // namespace kestrone
