/*
 * Turns Python nested sequences into row lists, of floats or of simple quotes, and copies a float
 * row list into a library matrix. The extractors keep each row as given, with no length check
 * between rows; grid_matrix takes its column count from check_grid_shape before it copies.
 */
#include "termstructures/pygrid.hpp"

#include "pymarket.hpp"

namespace zelmar {

kestrone::Matrix grid_matrix(const std::vector<std::vector<double>>& rows, const GridShapeTexts& texts) {
    const std::size_t columns = check_grid_shape(rows, texts);
    kestrone::Matrix matrix = kestrone::Matrix::zeros(rows.size(), columns);
    for (std::size_t i = 0; i < rows.size(); ++i)
        for (std::size_t j = 0; j < columns; ++j) matrix(i, j) = rows[i][j];
    return matrix;
}

std::vector<std::vector<double>> extract_float_grid(nb::handle object, const char* parameter) {
    std::vector<std::vector<double>> rows;
    for_each_item(object, parameter, [&](nb::handle row) { rows.push_back(extract_float_sequence(row, parameter)); });
    return rows;
}

SimpleQuoteRows extract_simple_quote_grid(Call& call, nb::handle object, const char* parameter) {
    SimpleQuoteRows rows;
    for_each_item(object, parameter, [&](nb::handle row) {
        auto& cells = rows.emplace_back();
        // Inner cells report their errors under the same parameter name as the outer sequence.
        for_each_item(row, parameter,
                      [&](nb::handle cell) { cells.push_back(extract_simple_quote(call, cell, parameter)); });
    });
    return rows;
}

}  // namespace zelmar
