/*
 * Maps the extra variables of a global fit onto quotes, one variable per quote in order: a quote
 * with a lower bound is solved as the log of its distance above that bound, any other as its own
 * value. `initialize` turns quotes or guesses into the starting point, and `update` maps each
 * trial point back into the quotes.
 */
#include "termstructures/globalbootstrapvars.hpp"

#include <cmath>
#include <utility>

#include "errors.hpp"

namespace kestrone {

namespace {

[[noreturn, gnu::cold]] void fail_unusable_start(std::size_t i, double value, const double* bound) {
    if (bound)
        KS_FAIL("additional variable {} cannot start the fit: its value {} must be finite and above its lower bound {}",
                i, value, *bound);
    KS_FAIL("additional variable {} cannot start the fit: its value {} must be finite", i, value);
}

}  // namespace

SimpleQuoteVariables::SimpleQuoteVariables(std::vector<std::shared_ptr<SimpleQuote>> quotes,
                                           std::vector<double> initial_guesses, std::vector<double> lower_bounds)
    : quotes_(std::move(quotes)), initial_guesses_(std::move(initial_guesses)), lower_bounds_(std::move(lower_bounds)) {
    // Guesses and bounds may be shorter than the quotes: a quote without a guess starts cold at 0,
    // one without a bound is unbounded.
    KS_REQUIRE(initial_guesses_.size() <= quotes_.size(), "too many initialGuesses ({}) for {} quotes",
               initial_guesses_.size(), quotes_.size());
    KS_REQUIRE(lower_bounds_.size() <= quotes_.size(), "too many lowerBounds ({}) for {} quotes", lower_bounds_.size(),
               quotes_.size());
    for (std::size_t i = 0; i < quotes_.size(); ++i)
        KS_REQUIRE(quotes_[i] != nullptr, "additional variable {} has no quote", i);
}

std::vector<double> SimpleQuoteVariables::initialize(bool valid) {
    // Every starting value is checked before any quote is set, so a refused
    // start leaves the quotes as they were.
    std::vector<double> start(quotes_.size());
    for (std::size_t i = 0; i < quotes_.size(); ++i) {
        // A warm start reads the quote's current value. Example: value 0.03 with bound 0.01 starts
        // at log(0.02).
        const double value = valid ? quotes_[i]->value() : (i < initial_guesses_.size() ? initial_guesses_[i] : 0.0);
        const bool bounded = i < lower_bounds_.size();
        // A value at or below its bound gives a log that is not finite, which is refused next.
        start[i] = bounded ? std::log(value - lower_bounds_[i]) : value;
        if (!std::isfinite(start[i])) fail_unusable_start(i, value, bounded ? &lower_bounds_[i] : nullptr);
    }
    // Only a cold start writes the quotes; a warm start leaves them as they are.
    if (!valid)
        for (std::size_t i = 0; i < quotes_.size(); ++i)
            quotes_[i]->set_value(i < initial_guesses_.size() ? initial_guesses_[i] : 0.0);
    return start;
}

void SimpleQuoteVariables::update(std::span<const double> values) {
    KS_REQUIRE(values.size() <= quotes_.size(), "trial point of size {} for {} quotes", values.size(),
               quotes_.size());
    // exp(x) + bound is always above the bound. Quotes past a shorter trial point keep their
    // values.
    for (std::size_t i = 0; i < values.size(); ++i)
        quotes_[i]->set_value(i < lower_bounds_.size() ? std::exp(values[i]) + lower_bounds_[i] : values[i]);
}

}  // namespace kestrone
