#pragma once
// Market quotes solved together with the nodes of a global bootstrap: each
// variable is a `SimpleQuote` that the fit moves like a node, so that the
// helpers and penalty functions reading it see the trial values. A quote
// with a lower bound b is optimised as ln(value - b), which keeps it above
// b; one without is optimised as its plain value.
//
// A cold start sets every quote to its initial guess (0 without one); a
// warm start (the curve restarts from its previous solution) reads the
// quotes as they stand. Every trial point and the solution are written back
// into the quotes, so after a fit each holds its fitted value. A quote
// notifies its observers only when its value changes; a helper that reads
// such a quote should hold it through a handle that does not register the
// curve being fitted as an observer.

#include <cstddef>
#include <memory>
#include <span>
#include <vector>

#include "quotes/simplequote.hpp"
#include "termstructures/globalbootstrap.hpp"

namespace kestrone {

class SimpleQuoteVariables final : public AdditionalBootstrapVariables {
  public:
    // Throws "too many initialGuesses ({}) for {} quotes", then "too many
    // lowerBounds ({}) for {} quotes"; shorter lists leave the last quotes
    // without a guess or a bound.
    SimpleQuoteVariables(std::vector<std::shared_ptr<SimpleQuote>> quotes, std::vector<double> initial_guesses = {},
                         std::vector<double> lower_bounds = {});

    // One optimiser value per quote. A warm start fails with the quote's own
    // error when it holds no value. A starting value whose optimiser value
    // would not be finite (not finite itself, or not strictly above its
    // bound) is refused before any quote is set, naming the quote's
    // position, its value and its bound.
    std::vector<double> initialize(bool valid) override;
    // Sets quote i to exp(values[i]) + b(i), or values[i] without a bound;
    // quotes beyond the values are left alone. Throws "trial point of size
    // {} for {} quotes" for more values than quotes.
    void update(std::span<const double> values) override;

    const std::vector<std::shared_ptr<SimpleQuote>>& quotes() const noexcept { return quotes_; }
    const std::vector<double>& initial_guesses() const noexcept { return initial_guesses_; }
    const std::vector<double>& lower_bounds() const noexcept { return lower_bounds_; }

  private:
    std::vector<std::shared_ptr<SimpleQuote>> quotes_;
    std::vector<double> initial_guesses_;
    std::vector<double> lower_bounds_;
};

}  // namespace kestrone
