// Grids given from Python: extraction, shape check and conversion.

#include "grid.hpp"

#include "pymarket.hpp"

namespace zelmar {

// Appends one vector per row, in order. A row that is not a sequence, or a cell that is not a
// float, raises with parameter at the first failure, so no partial grid is ever returned.
FloatRows extract_float_rows(nb::handle object, const char* parameter) {
    FloatRows rows;
    for_each_item(object, parameter, [&](nb::handle row) { rows.push_back(extract_float_sequence(row, parameter)); });
    return rows;
}

// Walks the grid two levels deep. emplace_back opens each row before its quotes are read, so an
// empty inner sequence still yields an empty row, which check_grid_shape then judges.
SimpleQuoteRows extract_simple_quote_rows(Call& call, nb::handle object, const char* parameter) {
    SimpleQuoteRows rows;
    for_each_item(object, parameter, [&](nb::handle row) {
        auto& quotes = rows.emplace_back();
        for_each_item(row, parameter,
                      [&](nb::handle quote) { quotes.push_back(extract_simple_quote(call, quote, parameter)); });
    });
    return rows;
}

void refuse_grid_shape(const char* text, std::string_view name) { raise_zelmar_error(kestrone::format(text, name)); }

// Checks the shape before Matrix::zeros, so no matrix is built for a ragged grid. For example,
// rows {{1,2},{3,4},{5,6}} give a 3 by 2 matrix with (2,1) = 6.
kestrone::Matrix grid_matrix(const FloatRows& rows, const GridShapeTexts& texts, std::string_view name) {
    const std::size_t columns = check_grid_shape(rows, texts, name);
    kestrone::Matrix matrix = kestrone::Matrix::zeros(rows.size(), columns);
    for (std::size_t i = 0; i < rows.size(); ++i)
        for (std::size_t j = 0; j < columns; ++j) matrix(i, j) = rows[i][j];
    return matrix;
}

// reserve sizes only the outer vector. Each row's handles come from the core helper and keep the
// row's order.
QuoteHandleRows quote_handle_rows_from_quotes(const SimpleQuoteRows& rows) {
    QuoteHandleRows handles;
    handles.reserve(rows.size());
    for (const auto& row : rows) handles.push_back(kestrone::quote_handles_from_quotes(row));
    return handles;
}

}  // namespace zelmar
