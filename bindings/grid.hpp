#pragma once
// Grids given from Python: a sequence of rows, each row a sequence of floats
// or of `SimpleQuote` objects (any sequence but a str, at both levels).
//
// Every grid-based constructor checks the same three shape rules, in this
// order, each with its own texts: at least one row; a first row with at least
// one column; every row as long as the first (so an empty row after a
// non-empty first one breaks the third rule, not the second). The refusals
// are the binding's own: a `ZelmarError` with the bare text, no location.

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

#include "core.hpp"
#include "math/matrix.hpp"
#include "quote.hpp"
#include "quotes/simplequote.hpp"

namespace zelmar {

using FloatRows = std::vector<std::vector<double>>;
using SimpleQuoteRows = std::vector<std::vector<std::shared_ptr<kestrone::SimpleQuote>>>;
using QuoteHandleRows = std::vector<std::vector<kestrone::QuoteHandle>>;

// The rows of an argument, in order; the first item that does not convert (a
// row that is not a sequence, a cell of the wrong type) fails the argument.
// The quotes are the callers' own, shared, each checked for its thread and
// borrowed until the call ends.
FloatRows extract_float_rows(nb::handle object, const char* parameter);
SimpleQuoteRows extract_simple_quote_rows(Call& call, nb::handle object, const char* parameter);

// The three refusals of a grid's shape, in the order of the rules. A `{}` in
// a text takes the grid's name (texts without one ignore it).
struct GridShapeTexts {
    const char* no_rows;
    const char* empty_first_row;
    const char* unequal_rows;
};

[[noreturn]] void refuse_grid_shape(const char* text, std::string_view name);

// The common row length of a well-formed grid (rows of any cell type).
template <class Row>
std::size_t check_grid_shape(const std::vector<Row>& rows, const GridShapeTexts& texts, std::string_view name = {}) {
    if (rows.empty()) refuse_grid_shape(texts.no_rows, name);
    const std::size_t columns = rows.front().size();
    if (columns == 0) refuse_grid_shape(texts.empty_first_row, name);
    for (const Row& row : rows)
        if (row.size() != columns) refuse_grid_shape(texts.unequal_rows, name);
    return columns;
}

// A well-formed grid of floats as a matrix, rows by columns.
kestrone::Matrix grid_matrix(const FloatRows& rows, const GridShapeTexts& texts, std::string_view name = {});

// One new handle per quote, in the grid's shape; the quotes are shared, not
// copied, so a later `set_value` reaches whatever holds the handles. No shape
// check: callers check the grid first.
QuoteHandleRows quote_handle_rows_from_quotes(const SimpleQuoteRows& rows);

}  // namespace zelmar
