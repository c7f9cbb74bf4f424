// The shape check of cap/floor grids, which the term volatility surface and
// the inflation price surfaces share: its three refusals in their order,
// worded for a volatility grid whatever the cells hold, and the matrix of a
// grid of numbers with its values passed as they are.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "interpreter.hpp"
#include "termstructures/pycapfloortermvol.hpp"

namespace zelmar::testing {
namespace {

TEST(CapFloorGrid, RefusesInTheOrderOfTheRulesWithItsOwnTexts) {
    run("");  // the module's exception classes exist once it is imported
    struct Case {
        FloatRows rows;
        const char* refusal;
    };
    const Case cases[] = {
        {{}, "cap/floor term volatility grid must have at least one row"},
        // An empty first row is reported as such even when later rows are not.
        {{{}, {0.2, 0.3}}, "cap/floor term volatility grid rows must have at least one column"},
        // An empty later row is a ragged grid.
        {{{0.2, 0.3}, {}}, "cap/floor term volatility grid rows must all have the same length"},
        {{{0.2, 0.3}, {0.2, 0.3}, {0.2}}, "cap/floor term volatility grid rows must all have the same length"},
    };
    for (const Case& c : cases) {
        for (bool as_matrix : {false, true}) {
            const auto raised = raised_by([&](Call&) {
                if (as_matrix)
                    (void)cap_floor_term_quote_matrix(c.rows);
                else
                    (void)check_cap_floor_term_grid(c.rows);
            });
            ASSERT_TRUE(raised) << c.refusal;
            EXPECT_TRUE(raised->type.is(nb::handle(zelmar_error_type()))) << c.refusal;
            // The binding's own refusal: the bare text, no location, no note.
            EXPECT_EQ(raised->message, c.refusal);
            EXPECT_TRUE(raised->notes.empty()) << c.refusal;
        }
    }
    // Only the row lengths count: a grid of any cells passes the same way.
    EXPECT_EQ(check_cap_floor_term_grid(std::vector<std::vector<int>>{{1, 2, 3}, {4, 5, 6}}), 3u);
}

TEST(CapFloorGrid, TheMatrixHoldsRowIOfTheGridInRowIAndPassesValuesAsTheyAre) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const FloatRows rows{{0.1, 0.2, 0.3}, {0.4, nan, -0.6}};
    const kestrone::Matrix matrix = cap_floor_term_quote_matrix(rows);
    ASSERT_EQ(matrix.rows(), 2u);
    ASSERT_EQ(matrix.cols(), 3u);
    for (std::size_t i = 0; i < 2; ++i)
        for (std::size_t j = 0; j < 3; ++j) {
            if (std::isnan(rows[i][j]))
                EXPECT_TRUE(std::isnan(matrix(i, j))) << i << " " << j;
            else
                EXPECT_EQ(matrix(i, j), rows[i][j]) << i << " " << j;
        }
}

}  // namespace
}  // namespace zelmar::testing
