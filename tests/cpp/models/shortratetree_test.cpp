#include "models/shortrate/shortratetree.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "discretizedasset.hpp"
#include "models/shortrate/onefactormodels/hullwhite.hpp"
#include "termstructures/yields/flatforward.hpp"
#include "testing/error_text.hpp"

namespace {

using namespace kestrone;
using kestrone::testing::error_text;

const Date today(15, 1, 2024);

double sum(const Array& a) {
    double s = 0.0;
    for (double x : a) s += x;
    return s;
}

// On P(t) = exp(-0.05 t) with a = 0.1, sigma = 0.01.
class ShortRateTreeTest : public ::testing::Test {
  protected:
    Handle<YieldTermStructure> curve{std::make_shared<FlatForward>(today, 0.05, DayCounter::actual365_fixed())};
    std::shared_ptr<HullWhite> model = HullWhite::make(curve, 0.1, 0.01);
};

TEST_F(ShortRateTreeTest, FittedTreeRepricesTheCurveAtEveryGridTime) {
    const std::vector<double> mandatory{0.5, 1.3, 4.0, 7.25};
    // Uneven steps, and a grid whose step 1.3 -> 1.301 is floored.
    const TimeGrid grids[] = {TimeGrid::with_mandatory_times(mandatory, 60),
                              TimeGrid::from_times(std::vector<double>{0.5, 1.3, 1.301, 2.0, 3.0, 4.0})};
    for (const TimeGrid& grid : grids) {
        const auto lattice = model->tree(grid);
        // Q_0 = [1], so the first discount factor is P(t_1) itself.
        EXPECT_NEAR(lattice->discount(0, 0), std::exp(-0.05 * grid[1]), 1e-16);
        for (std::size_t i = 1; i < grid.size(); ++i) {
            const double p = std::exp(-0.05 * grid[i]);
            SCOPED_TRACE("t = " + std::to_string(grid[i]));
            EXPECT_NEAR(sum(lattice->state_prices(i)), p, 1e-14 * p);
            // A unit paid at t_i, rolled back to 0, is worth P(t_i).
            DiscretizedDiscountBond bond;
            bond.initialize(lattice, grid[i]);
            EXPECT_NEAR(bond.present_value(), p, 1e-14 * p);
            bond.rollback(0.0);
            EXPECT_EQ(bond.values().size(), 1u);
            EXPECT_NEAR(bond.present_value(), p, 1e-14 * p);
            EXPECT_EQ(bond.present_value(), bond.values()[0]);
        }
    }
}

TEST_F(ShortRateTreeTest, PhiIsFittedAtEveryTimeButTheLast) {
    const TimeGrid grid(2.0, 8);
    const auto lattice = model->tree(grid);
    const Parameter& phi = lattice->dynamics().fitting();
    for (std::size_t i = 0; i + 1 < grid.size(); ++i) EXPECT_TRUE(std::isfinite(phi.value(grid[i])));
    // No roll-back or state-price step needs a discount from the last time.
    EXPECT_EQ(error_text([&] { phi.value(grid.back()); }), "<stop: fitting parameter not set!>");
    EXPECT_EQ(error_text([&] { phi.value(std::nextafter(grid[3], 0.0)); }), "<stop: fitting parameter not set!>");

    // Every tree fits a table of its own: a second tree on another grid
    // leaves the first one's fit alone.
    const auto other = model->tree(TimeGrid(3.0, 5));
    EXPECT_EQ(error_text([&] { other->dynamics().fitting().value(grid[1]); }), "<stop: fitting parameter not set!>");
    EXPECT_NEAR(sum(lattice->state_prices(8)), std::exp(-0.1), 1e-15);
}

TEST_F(ShortRateTreeTest, StateValuesOfTheGrid) {
    const TimeGrid grid(2.0, 8);
    const auto lattice = model->tree(grid);
    EXPECT_EQ(lattice->grid(0.0), Array{0.0});
    const TrinomialTree& tree = lattice->tree();
    for (std::size_t i : {1u, 4u, 8u}) {
        const Array x = lattice->grid(grid[i]);
        ASSERT_EQ(x.size(), tree.size(i));
        // Centred on 0, one spacing apart.
        for (std::size_t j = 0; j < x.size(); ++j)
            EXPECT_DOUBLE_EQ(x[j], (static_cast<double>(j) - static_cast<double>(x.size() / 2)) * tree.dx(i));
    }
    EXPECT_EQ(error_text([&] { lattice->grid(0.3); }),
              "using inadequate time grid: no node is close enough to the required time t = 0.3 "
              "(closest node is t1 = 0.25)");
}

TEST_F(ShortRateTreeTest, ZeroBondCallApproachesTheClosedForm) {
    // A call expiring at 1 on the 5-year zero bond, struck at 0.8: the bond
    // rolled back to 1, its payoff weighed by the state prices there. The
    // closed form is 0.02105602; a trinomial tree converges to it with an
    // oscillating error of about 0.2% at these step counts.
    for (std::size_t steps : {50u, 100u, 200u, 400u}) {
        const TimeGrid grid = TimeGrid::with_mandatory_times(std::vector<double>{1.0, 5.0}, steps);
        const auto lattice = model->tree(grid);
        DiscretizedDiscountBond bond;
        bond.initialize(lattice, 5.0);
        bond.rollback(1.0);
        const Array& q = lattice->state_prices(grid.closest_index(1.0));
        double call = 0.0;
        for (std::size_t j = 0; j < q.size(); ++j) call += q[j] * std::max(bond.values()[j] - 0.8, 0.0);
        SCOPED_TRACE(steps);
        EXPECT_NEAR(call, 0.02105602, 0.0025 * 0.02105602);
    }
}

TEST_F(ShortRateTreeTest, AnEmptiedCurveHandleEndsTheFit) {
    Handle<YieldTermStructure> relinkable(curve.current_link());
    const auto relinked = HullWhite::make(relinkable, 0.1, 0.01);
    relinkable.link_to(nullptr);
    EXPECT_EQ(error_text([&] { relinked->tree(TimeGrid(1.0, 2)); }), "empty Handle cannot be dereferenced");
}

}  // namespace
