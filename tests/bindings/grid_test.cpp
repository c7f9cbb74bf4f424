// The shape check of nested grids, which every grid of the volatility classes
// runs with its own three refusals, over cells of any type; and the matrix of
// a cap/floor grid of numbers, which the inflation price surfaces share.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "interpreter.hpp"
#include "termstructures/pycapfloortermvol.hpp"

namespace zelmar::testing {
namespace {

constexpr GridShapeTexts texts{"no rows", "no columns", "ragged"};

TEST(GridShape, ChecksRowsThenTheFirstRowThenEveryRowInThatOrder) {
    run("");  // the module's exception classes exist once it is imported
    struct Case {
        std::vector<std::vector<int>> rows;
        const char* refusal;  // null: well formed, three columns
    };
    const Case cases[] = {
        {{}, "no rows"},
        {{{}}, "no columns"},
        // An empty first row is reported as such even when later rows are not.
        {{{}, {1, 2, 3}}, "no columns"},
        // An empty later row is a ragged grid.
        {{{1, 2, 3}, {}}, "ragged"},
        {{{1, 2, 3}, {1, 2, 3}, {1, 2}}, "ragged"},
        {{{1, 2, 3}, {1, 2, 3, 4}}, "ragged"},
        {{{1, 2, 3}}, nullptr},
        {{{1, 2, 3}, {4, 5, 6}}, nullptr},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        std::size_t columns = 0;
        const auto raised = raised_by([&](Call&) { columns = check_grid_shape(c.rows, texts); });
        if (c.refusal == nullptr) {
            EXPECT_FALSE(raised) << "case " << i;
            EXPECT_EQ(columns, 3u) << "case " << i;
            continue;
        }
        ASSERT_TRUE(raised) << "case " << i;
        EXPECT_EQ(raised->type.ptr(), zelmar_error_type()) << "case " << i;
        // The binding's own refusal: the bare text, no location, no note.
        EXPECT_EQ(raised->message, c.refusal) << "case " << i;
        EXPECT_TRUE(raised->notes.empty()) << "case " << i;
    }
}

TEST(GridShape, CapFloorGridsSpeakOfAVolatilityGridWhateverTheyHold) {
    run("");
    const std::vector<std::vector<double>> ragged{{0.1, 0.2}, {0.3}};
    const auto raised = raised_by([&](Call&) { (void)cap_floor_term_quote_matrix(ragged); });
    ASSERT_TRUE(raised);
    EXPECT_EQ(raised->message, "cap/floor term volatility grid rows must all have the same length");
    const auto empty = raised_by([&](Call&) { (void)check_cap_floor_term_grid(std::vector<std::vector<int>>{}); });
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->message, "cap/floor term volatility grid must have at least one row");
}

TEST(GridShape, TheMatrixHoldsRowIOfTheGridInRowIAndPassesValuesAsTheyAre) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<std::vector<double>> rows{{0.1, 0.2, 0.3}, {0.4, nan, -0.6}};
    const kestrone::Matrix matrix = cap_floor_term_quote_matrix(rows);
    ASSERT_EQ(matrix.rows(), 2u);
    ASSERT_EQ(matrix.cols(), 3u);
    for (std::size_t i = 0; i < 2; ++i)
        for (std::size_t j = 0; j < 3; ++j) {
            if (std::isnan(rows[i][j]))
                EXPECT_TRUE(std::isnan(matrix(i, j)));
            else
                EXPECT_EQ(matrix(i, j), rows[i][j]) << i << " " << j;
        }
}

}  // namespace
}  // namespace zelmar::testing
