#pragma once
// Grids given from Python as rows of cells (volatility, shift and price
// grids), their conversion and the check of their shape before they reach
// the library.
//
// Every grid has the same shape rule, checked in one order: at least one
// row, then a first row of at least one column, then every row as long as
// the first (so an empty row after a non-empty first row is a ragged grid).
// Each grid words its own three refusals, which are the binding's own:
// ZelmarError with the bare text, no location.

#include <cstddef>
#include <memory>
#include <vector>

#include "core.hpp"
#include "math/matrix.hpp"
#include "quotes/simplequote.hpp"

namespace zelmar {

struct GridShapeTexts {
    const char* no_rows;
    const char* no_columns;
    const char* unequal_rows;
};

// The common row length of a well-formed grid of any cell type.
template <class Row>
std::size_t check_grid_shape(const std::vector<Row>& rows, const GridShapeTexts& texts) {
    if (rows.empty()) raise_zelmar_error(texts.no_rows);
    const std::size_t columns = rows.front().size();
    if (columns == 0) raise_zelmar_error(texts.no_columns);
    for (const Row& row : rows)
        if (row.size() != columns) raise_zelmar_error(texts.unequal_rows);
    return columns;
}

// The shape check, then the grid as a matrix: element (i, j) is cell j of
// row i. Values pass as they are (non-finite ones included).
kestrone::Matrix grid_matrix(const std::vector<std::vector<double>>& rows, const GridShapeTexts& texts);

// A sequence (not a str) of sequences of floats, rows of any lengths; a row
// or cell that does not convert fails the argument.
std::vector<std::vector<double>> extract_float_grid(nb::handle object, const char* parameter);

// A sequence of sequences of `SimpleQuote`, rows of any lengths: the shared
// quotes themselves, each borrowed for the rest of the call.
using SimpleQuoteRows = std::vector<std::vector<std::shared_ptr<kestrone::SimpleQuote>>>;
SimpleQuoteRows extract_simple_quote_grid(Call& call, nb::handle object, const char* parameter);

}  // namespace zelmar
