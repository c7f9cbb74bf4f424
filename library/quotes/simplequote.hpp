#pragma once
// The settable quote. Setting it notifies its observers only when the stored
// value actually changes, after the new value is in place.

#include <memory>
#include <optional>
#include <vector>

#include "math/matrix.hpp"
#include "quote.hpp"

namespace kestrone {

class SimpleQuote final : public Quote {
  public:
    explicit SimpleQuote(std::optional<double> value = std::nullopt) noexcept : value_(value) {}

    Observable& observable() const override { return observable_; }
    // Throws "invalid SimpleQuote" when no value is stored.
    double value() const override;
    bool is_valid() const override { return value_.has_value(); }

    // Plain comparison of doubles decides "unchanged": NaN over NaN notifies
    // every time, 0.0 over -0.0 does not.
    void set_value(double value);

  private:
    mutable Observable observable_;
    std::optional<double> value_;
};

// A new quote holding `value`, reachable only through the returned handle.
QuoteHandle quote_handle_from_value(double value);
// One new quote per element of `values`, row by row: the quote grids of
// the volatility surfaces built from numbers.
std::vector<std::vector<QuoteHandle>> quote_rows_from_matrix(const Matrix& values);
// The current values of a quote grid, row by row; the first failure (an empty
// handle, a quote without a value) passes through.
std::vector<std::vector<double>> quote_values(const std::vector<std::vector<QuoteHandle>>& rows);
// One new handle per quote, in order; the quotes themselves are shared.
std::vector<QuoteHandle> quote_handles_from_quotes(const std::vector<std::shared_ptr<SimpleQuote>>& quotes);

}  // namespace kestrone
