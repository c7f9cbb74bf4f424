#include "methods/lattices/trinomialtree.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "processes/ornsteinuhlenbeckprocess.hpp"
#include "testing/error_text.hpp"

namespace {

using namespace kestrone;
using kestrone::testing::error_text;

const double nan = std::numeric_limits<double>::quiet_NaN();

// An Ornstein-Uhlenbeck process whose expectation is NaN from any state
// below zero.
class NanBelowZero final : public StochasticProcess1D {
  public:
    Observable& observable() const override { return observable_; }
    double x0() const override { return 0.0; }
    double drift(double, double) const override { return 0.0; }
    double diffusion(double, double) const override { return 0.01; }
    double expectation(double t0, double x, double dt) const override {
        return x < 0.0 ? nan : ou_.expectation(t0, x, dt);
    }
    double std_deviation(double t0, double x, double dt) const override { return ou_.std_deviation(t0, x, dt); }
    double variance(double t0, double x, double dt) const override { return ou_.variance(t0, x, dt); }
    double evolve(double, double x, double, double) const override { return x; }

  private:
    mutable Observable observable_;
    OrnsteinUhlenbeckProcess ou_{0.1, 0.01};
};

// Every node's branches reproduce the process's conditional mean and
// variance over the step and their weights sum to 1.
void expect_moments_matched(const TrinomialTree& tree, const StochasticProcess1D& process) {
    const TimeGrid& grid = tree.time_grid();
    for (std::size_t i = 0; i + 1 < grid.size(); ++i) {
        const double dt = grid.dt()[i];
        const double variance = process.variance(grid[i], 0.0, dt);
        for (std::size_t j = 0; j < tree.size(i); ++j) {
            const double mean = process.expectation(grid[i], tree.underlying(i, j), dt);
            double total = 0.0;
            double first = 0.0;
            double second = 0.0;
            for (std::size_t b = 0; b < 3; ++b) {
                const double p = tree.probability(i, j, b);
                const double y = tree.underlying(i + 1, tree.descendant(i, j, b)) - mean;
                total += p;
                first += p * y;
                second += p * y * y;
            }
            SCOPED_TRACE("step " + std::to_string(i) + ", node " + std::to_string(j));
            EXPECT_NEAR(total, 1.0, 1e-14);
            EXPECT_NEAR(first, 0.0, 1e-15);
            EXPECT_NEAR(second, variance, 1e-12 * variance);
        }
    }
}

TEST(TrinomialTree, GridsOfOneAndTwoTimes) {
    const OrnsteinUhlenbeckProcess process(0.1, 0.01);
    EXPECT_EQ(error_text([&] { TrinomialTree(process, TimeGrid::with_mandatory_times(std::vector<double>{0.0}, 1)); }),
              "null time steps for trinomial tree");

    const TrinomialTree tree(process, TimeGrid(1.0, 1));
    EXPECT_EQ(tree.size(0), 1u);
    EXPECT_EQ(tree.size(1), 3u);
    // The first node branches around its own level with weights 1/6, 2/3,
    // 1/6: its mean is x0 itself.
    EXPECT_EQ(tree.branching(0).k, std::vector<std::int32_t>{0});
    EXPECT_EQ(tree.descendant(0, 0, 0), 0u);
    EXPECT_EQ(tree.descendant(0, 0, 2), 2u);
    EXPECT_NEAR(tree.probability(0, 0, 0), 1.0 / 6.0, 1e-16);
    EXPECT_NEAR(tree.probability(0, 0, 1), 2.0 / 3.0, 1e-16);
    EXPECT_NEAR(tree.probability(0, 0, 2), 1.0 / 6.0, 1e-16);
    // The levels: dx = sqrt(3 V) for the one-step variance V.
    const double dx = std::sqrt(3.0 * process.variance(0.0, 0.0, 1.0));
    EXPECT_DOUBLE_EQ(tree.underlying(1, 0), -dx);
    EXPECT_EQ(tree.underlying(1, 1), 0.0);
    EXPECT_DOUBLE_EQ(tree.underlying(1, 2), dx);
    EXPECT_EQ(error_text([&] { tree.size(2); }), "<stop: time index 2 outside the trinomial tree>");
    EXPECT_EQ(error_text([&] { tree.probability(0, 1, 0); }), "<stop: node (0, 1) outside the trinomial tree>");
}

TEST(TrinomialTree, MeanRevertingBranchingOnUniformSteps) {
    // With a = 0.1 and dt = 1 the node at level 1 expects x e^-0.1 = 0.905 dx,
    // nearest to level 1: e / dx = eta = e^-0.1 - 1, and with e^2 / V =
    // 3 eta^2 the weights are (1 + 3 eta^2 -+ 3 eta) / 6 and (2 - 3 eta^2) / 3.
    const double eta = std::exp(-0.1) - 1.0;
    for (double sigma : {0.01, 0.2}) {
        const OrnsteinUhlenbeckProcess process(0.1, sigma);
        const TrinomialTree tree(process, TimeGrid(10.0, 10));
        SCOPED_TRACE(sigma);
        // Step 1 holds levels -1, 0, 1; level 1 is node 2.
        EXPECT_EQ(tree.branching(1).k[2], 1);
        EXPECT_NEAR(tree.probability(1, 2, 0), 0.2187759, 5e-8);
        EXPECT_NEAR(tree.probability(1, 2, 1), 0.6576107, 5e-8);
        EXPECT_NEAR(tree.probability(1, 2, 2), 0.1236133, 5e-8);
        EXPECT_NEAR(tree.probability(1, 2, 0), (1.0 + 3.0 * eta * eta - 3.0 * eta) / 6.0, 1e-15);
        EXPECT_NEAR(tree.probability(1, 2, 2), (1.0 + 3.0 * eta * eta + 3.0 * eta) / 6.0, 1e-15);
        // Level 1 branches to levels 0, 1, 2 of step 2 (levels -2 to 2).
        EXPECT_EQ(tree.descendant(1, 2, 0), 2u);
        EXPECT_EQ(tree.size(2), 5u);
        expect_moments_matched(tree, process);
        // Mean reversion stops the growth: a level j branches around
        // round(j e^-0.1), which is below j from j = 6 on, so the tree keeps
        // to levels -6 to 6.
        EXPECT_EQ(tree.size(6), 13u);
        EXPECT_EQ(tree.size(10), 13u);
    }
}

TEST(TrinomialTree, AShortStepKeepsTheWidestSpacing) {
    // Steps of 1 up to 4, then 0.005 and 0.995: the short one is below 1% of
    // the longest, so its next levels keep sqrt(3 V_max) apart instead of
    // shrinking with its own variance.
    const OrnsteinUhlenbeckProcess process(0.1, 0.01);
    const TimeGrid grid = TimeGrid::from_times(std::vector<double>{1.0, 2.0, 3.0, 4.0, 4.005, 5.0});
    const TrinomialTree tree(process, grid);
    const double widest = std::sqrt(3.0 * process.variance(0.0, 0.0, 1.0));
    EXPECT_EQ(tree.dx(5), widest);
    EXPECT_DOUBLE_EQ(tree.dx(6), std::sqrt(3.0 * process.variance(0.0, 0.0, 0.995)));
    // The weights still match mean and variance and sum to 1. At level 0
    // the mean is on a level and the central weight is 1 - V / dx^2.
    expect_moments_matched(tree, process);
    ASSERT_EQ(tree.size(4), 9u);
    EXPECT_NEAR(tree.probability(4, 4, 1), 1.0 - process.variance(0.0, 0.0, 0.005) / (widest * widest), 1e-15);
    // At level 4 the mean, 0.002 spacings below the level, is further from
    // it than the short step's spread reaches: the upper weight is slightly
    // negative, and taken as it is.
    EXPECT_LT(tree.probability(4, 8, 2), 0.0);
    EXPECT_GT(tree.probability(4, 8, 2), -1e-4);
}

TEST(TrinomialTree, UnfitProbabilitiesNameTheStepAndTheLevel) {
    // Without variance every weight is NaN at the first node.
    const OrnsteinUhlenbeckProcess flat(0.1, 0.0);
    EXPECT_EQ(error_text([&] { TrinomialTree(flat, TimeGrid(1.0, 4)); }),
              "negative probability in trinomial tree (unfloored regime) at step 0, node 0: "
              "p1=NaN, p2=NaN, p3=NaN (v=0, dx=0, e=0)");
    // The node is named by its level, which can be negative.
    const NanBelowZero process;
    const std::string text = error_text([&] { TrinomialTree(process, TimeGrid(1.0, 4)); });
    const std::string expected =
        "negative probability in trinomial tree (unfloored regime) at step 1, node -1: p1=NaN, p2=NaN, p3=NaN (v=";
    EXPECT_EQ(text.substr(0, expected.size()), expected);
}

}  // namespace
