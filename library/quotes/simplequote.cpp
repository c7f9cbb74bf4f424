/*
 * Implements the settable quote and the helpers that wrap numbers or existing quotes into handles.
 * Each helper that takes numbers makes a new SimpleQuote per value, while
 * quote_handles_from_quotes shares the quotes it is given.
 */
#include "quotes/simplequote.hpp"

#include "errors.hpp"

namespace kestrone {

double SimpleQuote::value() const {
    KS_REQUIRE(value_.has_value(), "invalid SimpleQuote");
    return *value_;
}

void SimpleQuote::set_value(double value) {
    // Returning before the assignment means an equal value fires no notification. A quote with no
    // value always takes the new one and notifies.
    if (value_.has_value() && *value_ == value) return;
    value_ = value;
    observable_.notify();
}

QuoteHandle quote_handle_from_value(double value) {
    return QuoteHandle(std::make_shared<SimpleQuote>(value));
}

std::vector<std::vector<QuoteHandle>> quote_rows_from_matrix(const Matrix& values) {
    std::vector<std::vector<QuoteHandle>> rows(values.rows());
    for (std::size_t i = 0; i < values.rows(); ++i) {
        rows[i].reserve(values.cols());
        // Row i and column j of the matrix become rows[i][j], so the grid keeps the matrix shape.
        // A 0-row matrix gives an empty grid.
        for (std::size_t j = 0; j < values.cols(); ++j) rows[i].push_back(quote_handle_from_value(values(i, j)));
    }
    return rows;
}

std::vector<std::vector<double>> quote_values(const std::vector<std::vector<QuoteHandle>>& rows) {
    std::vector<std::vector<double>> values;
    values.reserve(rows.size());
    for (const std::vector<QuoteHandle>& row : rows) {
        std::vector<double>& out = values.emplace_back();
        out.reserve(row.size());
        // Each element is read through value(), so a quote without a value throws here and the
        // partial result is dropped.
        for (const QuoteHandle& quote : row) out.push_back(quote.current_link()->value());
    }
    return values;
}

std::vector<QuoteHandle> quote_handles_from_quotes(const std::vector<std::shared_ptr<SimpleQuote>>& quotes) {
    std::vector<QuoteHandle> handles;
    handles.reserve(quotes.size());
    for (const auto& quote : quotes) handles.emplace_back(quote);
    return handles;
}

}  // namespace kestrone
