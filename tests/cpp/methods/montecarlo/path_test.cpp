/*
 * Checks that a Path holds one value per grid time, zero-filled unless values of matching count
 * are given, with bounds-checked indexing. It also checks that a MultiPath holds the given
 * positive number of such paths, each with its own grid and its own storage.
 */
#include "methods/montecarlo/path.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "math/timegrid.hpp"
#include "methods/montecarlo/multipath.hpp"
#include "testing/error_text.hpp"

namespace {

using namespace kestrone;
using kestrone::testing::error_text;

TEST(Path, ValuesOnePerGridTime) {
    const TimeGrid grid(1.0, 2);  // 0, 0.5, 1
    const Path zeros(grid);
    EXPECT_EQ(zeros.length(), 3u);
    EXPECT_EQ(std::vector<double>(zeros.values().begin(), zeros.values().end()), std::vector<double>(3, 0.0));

    EXPECT_EQ(error_text([&] { Path(grid, {1.0, 2.0}); }), "different number of times and asset values");
    const Path given(grid, {1.0, 2.0, 3.0});
    EXPECT_EQ(given[0], 1.0);
    EXPECT_EQ(given.back(), 3.0);
    EXPECT_EQ(given.time_grid().times(), grid.times());
    // Indexing past the last node stops with a message starting "<stop:"; rfind at position 0
    // tests only that prefix.
    EXPECT_EQ(error_text([&] { given[3]; }).rfind("<stop:", 0), 0u);
}

TEST(MultiPath, MembersOnSeparateGrids) {
    const TimeGrid grid(1.0, 4);
    MultiPath paths(2, grid);
    EXPECT_EQ(paths.asset_number(), 2u);
    // Four steps give five times, counting the start time 0.
    EXPECT_EQ(paths.path_size(), 5u);
    paths[0][2] = 7.0;
    EXPECT_EQ(paths[0][2], 7.0);
    EXPECT_EQ(paths[1][2], 0.0);
    EXPECT_NE(&paths[0].time_grid(), &paths[1].time_grid());

    EXPECT_EQ(error_text([&] { MultiPath(0, grid); }), "number of asset must be positive");
}

}  // namespace
