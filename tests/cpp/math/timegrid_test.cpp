/*
 * Tests TimeGrid's three builders: a regular grid of equal steps up to an end time, a grid with
 * rounded step counts between the sorted mandatory times, and a grid made only of the given times.
 * Each grid is checked through times(), the steps dt() between them and mandatory(). closest_index
 * maps a time to a node or fails with a message naming the closest node. Errors arrive as
 * KestroneError, or for one unordered input as Stop, and the two helpers turn each into its text.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "errors.hpp"
#include "math/timegrid.hpp"

namespace {

using kestrone::TimeGrid;
using V = std::vector<double>;

// Returns the message of a thrown KestroneError, or "no error" when f returns.
template <class F>
std::string error_message(F&& f) {
    try {
        f();
    } catch (const kestrone::KestroneError& error) {
        return error.message();
    }
    return "no error";
}

// Returns the message of a thrown Stop, or "no stop" when f returns.
template <class F>
std::string stop_message(F&& f) {
    try {
        f();
    } catch (const kestrone::Stop& stop) {
        return stop.message();
    }
    return "no stop";
}

TEST(TimeGrid, RegularGrid) {
    // Four steps over [0, 1] give 0.25 each, and only the end time is mandatory.
    const TimeGrid grid(1.0, 4);
    EXPECT_EQ(grid.times(), (V{0, 0.25, 0.5, 0.75, 1}));
    EXPECT_EQ(grid.dt(), (V{0.25, 0.25, 0.25, 0.25}));
    EXPECT_EQ(grid.mandatory(), V{1});
    // 0 and NaN both get the "negative times" message, while infinity gets a message of its own.
    EXPECT_EQ(error_message([] { TimeGrid(0.0, 5); }), "negative times not allowed");
    EXPECT_EQ(error_message([] { TimeGrid(std::nan(""), 5); }), "negative times not allowed");
    EXPECT_EQ(error_message([] { TimeGrid(1.0, 0); }), "at least one step required");
    EXPECT_EQ(error_message([] { TimeGrid(std::numeric_limits<double>::infinity(), 5); }),
              "non-finite time not allowed: inf");
}

TEST(TimeGrid, MandatoryTimesAndStepRounding) {
    // h is the step when [1, 3.5] is cut into three equal parts.
    const double h = 2.5 / 3;
    struct Case {
        V input;
        // A steps value of 0 takes the largest step from the smallest gap between the given times
        // instead of from end / steps.
        std::size_t steps;
        V times, mandatory;
    } cases[] = {
        // dt_max = 0.625: [0, 1] gets round(1.6) = 2 steps, [1, 2.5] round(2.4) = 2
        {{1, 2.5}, 4, {0, 0.5, 1, 1.75, 2.5}, {1, 2.5}},
        // smallest gap 1: [1, 2.5] gets round(1.5) = 2 steps
        {{2.5, 1}, 0, {0, 1, 1.75, 2.5}, {1, 2.5}},
        // round(2.5) = 3: halves go away from zero
        {{1, 3.5}, 0, {0, 1, h + 1, 2 * h + 1, 3.5}, {1, 3.5}},
        // the zero gap from 0 is left out
        {{0, 1}, 0, {0, 1}, {0, 1}},
        {{0}, 3, {0}, {0}},
        // 1 + 1e-15 is a near-duplicate of 1
        {{1, 1 + 1e-15, 2}, 2, {0, 1, 2}, {1, 2}},
        // a tiny gap still gets at least one step
        {{1, 1.1}, 1, {0, 1, 1.1}, {1, 1.1}},
    };
    for (const auto& c : cases) {
        const TimeGrid grid = TimeGrid::with_mandatory_times(c.input, c.steps);
        EXPECT_EQ(grid.times(), c.times);
        EXPECT_EQ(grid.mandatory(), c.mandatory);
        // Each step must equal the exact difference of its nodes, not just come close to it.
        ASSERT_EQ(grid.dt().size() + 1, grid.times().size());
        for (std::size_t i = 0; i < grid.dt().size(); ++i)
            EXPECT_EQ(grid.dt()[i], grid.times()[i + 1] - grid.times()[i]);
    }
}

TEST(TimeGrid, MandatoryTimesErrors) {
    const double nan = std::nan("");
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(error_message([] { TimeGrid::with_mandatory_times(V{}, 2); }), "empty time sequence");
    EXPECT_EQ(error_message([] { TimeGrid::with_mandatory_times(V{-1, 2}, 2); }),
              "negative times not allowed");
    EXPECT_EQ(error_message([&] { TimeGrid::with_mandatory_times(V{nan}, 2); }),
              "negative times not allowed");
    // With 0 steps the step needs a gap between distinct times, and {0} has none; with 3 steps the
    // same input was accepted above.
    EXPECT_EQ(error_message([] { TimeGrid::with_mandatory_times(V{0}, 0); }),
              "not enough distinct points in time grid");
    // NaN after a valid time is refused as unordered with a Stop, while a lone NaN fails the
    // negative-time check first.
    EXPECT_EQ(stop_message([&] { TimeGrid::with_mandatory_times(V{1, nan}, 2); }),
              "time-grid mandatory times must be totally ordered");
    EXPECT_EQ(error_message([&] { TimeGrid::with_mandatory_times(V{1, inf}, 2); }),
              "non-finite time not allowed: inf");
    // A gap of 2^-30 as the step over [0, 1] would need 2^30 + 1 steps.
    EXPECT_EQ(error_message([] { TimeGrid::with_mandatory_times(V{1, 1 + std::ldexp(1.0, -30)}, 0); }),
              "time grid would need 1073741825 steps, more than 10000000");
}

TEST(TimeGrid, ExactTimes) {
    // from_times sorts the times and puts 0 in front; every given time is mandatory.
    const TimeGrid grid = TimeGrid::from_times(V{2, 0.5, 1});
    EXPECT_EQ(grid.mandatory(), (V{0.5, 1, 2}));
    EXPECT_EQ(grid.times(), (V{0, 0.5, 1, 2}));
    EXPECT_EQ(grid.dt(), (V{0.5, 0.5, 1}));
    // 1 + 1e-16 rounds to 1 in double, and the given 0 merges with the starting node, leaving just
    // 0 and 1.
    const TimeGrid with_zero = TimeGrid::from_times(V{1, 0, 1 + 1e-16});
    EXPECT_EQ(with_zero.times(), (V{0, 1}));

    const double inf = std::numeric_limits<double>::infinity();
    // Here a negative and an infinite time share one "invalid grid time" message, unlike
    // with_mandatory_times.
    EXPECT_EQ(error_message([] { TimeGrid::from_times(V{0}); }), "positive grid end required");
    EXPECT_EQ(error_message([] { TimeGrid::from_times(V{1, -1}); }), "invalid grid time");
    EXPECT_EQ(error_message([&] { TimeGrid::from_times(V{1, inf}); }), "invalid grid time");
    EXPECT_EQ(error_message([] { TimeGrid::from_times(V{}); }), "empty time sequence");
}

TEST(TimeGrid, ClosestIndex) {
    // Nodes 0, 0.5 and 1 sit at indices 0, 1 and 2.
    const TimeGrid grid = TimeGrid::from_times(V{0.5, 1});
    EXPECT_EQ(grid.closest_index(0.5), 1u);
    // Offsets of 1e-16 still match their node.
    EXPECT_EQ(grid.closest_index(0.5 + 1e-16), 1u);
    EXPECT_EQ(grid.closest_index(1 - 1e-16), 2u);
    EXPECT_EQ(grid.closest_index(0.0), 0u);
    // 0.25 is as far from 0 as from 0.5: the tie goes to the earlier node.
    EXPECT_EQ(error_message([&] { grid.closest_index(0.25); }),
              "using inadequate time grid: no node is close enough to the required time t = 0.25 "
              "(closest node is t1 = 0)");
    // 0.75 is halfway between 0.5 and 1, and the message names the earlier node 0.5.
    EXPECT_EQ(error_message([&] { grid.closest_index(0.75); }),
              "using inadequate time grid: no node is close enough to the required time t = 0.75 "
              "(closest node is t1 = 0.5)");
    // Past the last node, the closest node named is the end, 1.
    EXPECT_EQ(error_message([&] { grid.closest_index(2); }),
              "using inadequate time grid: no node is close enough to the required time t = 2 "
              "(closest node is t1 = 1)");
    // For NaN the message names the first node, 0.
    EXPECT_EQ(error_message([&] { grid.closest_index(std::nan("")); }),
              "using inadequate time grid: no node is close enough to the required time t = NaN "
              "(closest node is t1 = 0)");
}

}  // namespace
