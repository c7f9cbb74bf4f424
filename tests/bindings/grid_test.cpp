// The grid helpers that every grid-based constructor shares: the three shape
// rules in their order, each with the caller's text (with or without the
// grid's name in it), the conversion to a matrix, and quote handles that
// share the caller's quotes.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "grid.hpp"
#include "interpreter.hpp"

namespace zelmar::testing {
namespace {

constexpr GridShapeTexts named{"{} grid: no rows", "{} grid: empty first row", "{} grid: unequal rows"};
constexpr GridShapeTexts unnamed{"matrix: no rows", "matrix: empty first row", "matrix: unequal rows"};

// The refusal of a grid check as Python would see it: the bare text.
template <class Check>
std::string refusal(Check&& check) {
    const auto raised = raised_by([&](Call&) { check(); });
    if (!raised) return "accepted";
    EXPECT_TRUE(raised->type.is(nb::handle(zelmar_error_type())));
    return raised->message;
}

TEST(GridShape, RulesInOrderWithTheCallersTexts) {
    run("");  // the module's exception classes
    struct Case {
        FloatRows rows;
        const char* named;
        const char* unnamed;
    };
    const std::vector<Case> cases = {
        {{}, "vol grid: no rows", "matrix: no rows"},
        {{{}}, "vol grid: empty first row", "matrix: empty first row"},
        {{{}, {0.2}}, "vol grid: empty first row", "matrix: empty first row"},
        {{{0.2}, {}}, "vol grid: unequal rows", "matrix: unequal rows"},
        {{{0.2, 0.3}, {0.2}}, "vol grid: unequal rows", "matrix: unequal rows"},
        {{{0.2}, {0.2, 0.3}}, "vol grid: unequal rows", "matrix: unequal rows"},
        {{{0.2, 0.3}, {0.2, 0.3}, {0.2}}, "vol grid: unequal rows", "matrix: unequal rows"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(refusal([&] { check_grid_shape(c.rows, named, "vol"); }), c.named);
        EXPECT_EQ(refusal([&] { check_grid_shape(c.rows, unnamed, "vol"); }), c.unnamed);
        EXPECT_EQ(refusal([&] { grid_matrix(c.rows, named, "vol"); }), c.named);
    }
    // Any cell type: only the row lengths count.
    const std::vector<std::vector<std::string>> words = {{"a", "b"}, {"c", "d"}};
    EXPECT_EQ(check_grid_shape(words, named), 2u);
    EXPECT_EQ(check_grid_shape(std::vector<std::vector<int>>{{1, 2, 3}}, named), 3u);
}

TEST(GridShape, MatrixHoldsEachCellAtItsRowAndColumn) {
    const FloatRows rows = {{1.0, 2.0, 3.0}, {4.0, 5.0, 6.0}};
    const kestrone::Matrix matrix = grid_matrix(rows, named);
    ASSERT_EQ(matrix.rows(), 2u);
    ASSERT_EQ(matrix.cols(), 3u);
    for (std::size_t i = 0; i < 2; ++i)
        for (std::size_t j = 0; j < 3; ++j) EXPECT_EQ(matrix(i, j), rows[i][j]);
}

TEST(GridShape, QuoteHandlesShareTheCallersQuotes) {
    auto a = std::make_shared<kestrone::SimpleQuote>(0.1);
    auto b = std::make_shared<kestrone::SimpleQuote>(0.2);
    const QuoteHandleRows handles = quote_handle_rows_from_quotes({{a, b}, {b}});
    ASSERT_EQ(handles.size(), 2u);
    ASSERT_EQ(handles[0].size(), 2u);
    ASSERT_EQ(handles[1].size(), 1u);
    EXPECT_EQ(handles[0][0].current_link().get(), a.get());
    EXPECT_EQ(handles[0][1].current_link().get(), b.get());
    b->set_value(0.3);
    EXPECT_EQ(handles[1][0].current_link()->value(), 0.3);
    EXPECT_TRUE(quote_handle_rows_from_quotes({}).empty());
}

}  // namespace
}  // namespace zelmar::testing
