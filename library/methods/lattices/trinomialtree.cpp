/*
 * Builds the tree step by step. The one-step variances set each time's spacing. Every node of a
 * time then finds its conditional mean, the nearest level of the next time and three
 * probabilities. The range of those central levels, widened by one level each side, becomes the
 * next time's level range. The accessors read these Branching records and index time i's nodes
 * from its lowest level.
 */
#include "methods/lattices/trinomialtree.hpp"

#include <cmath>
#include <limits>

#include "errors.hpp"

namespace kestrone {

namespace {

constexpr double sqrt3 = 1.7320508075688772;

// floor(x + 0.5) within the 32-bit range; NaN gives 0.
std::int32_t nearest_level(double x) {
    const double y = std::floor(x + 0.5);
    if (std::isnan(y)) return 0;
    // Out-of-range values are clamped to the 32-bit limits, so the cast below stays defined.
    if (y <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
        return std::numeric_limits<std::int32_t>::min();
    if (y >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(y);
}

}  // namespace

TrinomialTree::TrinomialTree(const StochasticProcess1D& process, const TimeGrid& grid)
    : grid_(grid), x0_(process.x0()) {
    KS_REQUIRE(grid.size() > 1, "null time steps for trinomial tree");
    const std::size_t n = grid.size() - 1;
    const std::vector<double>& dt = grid.dt();

    std::vector<double> v2(n);
    double dt_max = 0.0;
    double v2_max = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        v2[i] = process.variance(grid[i], 0.0, dt[i]);
        // NaN entries never win.
        if (dt[i] > dt_max) dt_max = dt[i];
        if (v2[i] > v2_max) v2_max = v2[i];
    }
    // Only steps shorter than this can have their spacing floored.
    const double shortest_unfloored = 0.01 * dt_max;
    const double floor_spacing = std::sqrt(3.0 * v2_max);

    dx_.assign(n + 1, 0.0);
    std::vector<bool> floored(n, false);
    for (std::size_t i = 0; i < n; ++i) {
        const double s = std::sqrt(v2[i]) * sqrt3;
        // Step lengths 1 and 0.005, with variance 0.04 times the step, give spacings 0.346 and,
        // floored up from 0.024, 0.346 again.
        dx_[i + 1] = dt[i] < shortest_unfloored ? std::fmax(s, floor_spacing) : s;
        // True only when the floor actually widened the spacing. A short step whose own spacing is
        // already wide keeps the unfloored formulas.
        floored[i] = dx_[i + 1] > s;
    }

    branchings_.resize(n);
    // Time 0 holds the single level 0.
    std::int64_t level_min = 0;
    std::int64_t level_max = 0;
    for (std::size_t i = 0; i < n; ++i) {
        Branching& b = branchings_[i];
        const auto nodes = static_cast<std::size_t>(level_max - level_min + 1);
        b.k.reserve(nodes);
        b.p_down.reserve(nodes);
        b.p_middle.reserve(nodes);
        b.p_up.reserve(nodes);
        std::int32_t k_min = std::numeric_limits<std::int32_t>::max();
        std::int32_t k_max = std::numeric_limits<std::int32_t>::min();
        const double d = dx_[i + 1];
        const double v = std::sqrt(v2[i]);
        for (std::int64_t j = level_min; j <= level_max; ++j) {
            // Here j is the level itself, not a node index.
            const double x = x0_ + static_cast<double>(j) * dx_[i];
            const double m = process.expectation(grid[i], x, dt[i]);
            const std::int32_t k = nearest_level((m - x0_) / d);
            // The offset of the mean from its central level: at most half a spacing unless the
            // level was clamped.
            const double e = m - (x0_ + static_cast<double>(k) * d);
            double p1 = 0.0;
            double p2 = 0.0;
            double p3 = 0.0;
            if (floored[i]) {
                const double moment = e * e + v2[i];
                // These weights give mean e and second moment e^2 + V about the central level: p3
                // - p1 = e / d and p1 + p3 = moment / d^2.
                p1 = (moment - e * d) / (2.0 * d * d);
                p2 = 1.0 - moment / (d * d);
                p3 = (moment + e * d) / (2.0 * d * d);
            } else {
                // With d^2 = 3V this is the same matching; e = 0 gives 1/6, 2/3, 1/6.
                const double e2 = e * e / v2[i];
                const double drift = e * sqrt3 / v;
                p1 = (1.0 + e2 - drift) / 6.0;
                p2 = (2.0 - e2) / 3.0;
                p3 = (1.0 + e2 + drift) / 6.0;
                KS_REQUIRE(p1 >= 0.0 && p2 >= 0.0 && p3 >= 0.0,
                           "negative probability in trinomial tree (unfloored regime) at step {}, node {}: "
                           "p1={}, p2={}, p3={} (v={}, dx={}, e={})",
                           i, j, p1, p2, p3, v, d, e);
            }
            b.k.push_back(k);
            b.p_down.push_back(p1);
            b.p_middle.push_back(p2);
            b.p_up.push_back(p3);
            if (k < k_min) k_min = k;
            if (k > k_max) k_max = k;
        }
        // The range reaches one level beyond the lowest and highest central descendants, so the
        // down and up branches stay inside it.
        b.j_min = static_cast<std::int64_t>(k_min) - 1;
        b.j_max = static_cast<std::int64_t>(k_max) + 1;
        level_min = b.j_min;
        level_max = b.j_max;
    }
}

void TrinomialTree::check_node(std::size_t i, std::size_t j) const {
    // Nodes of the last time have no branching, hence the index must be below the step count.
    KS_STOP_UNLESS(i < branchings_.size() && j < size(i), "node ({}, {}) outside the trinomial tree", i, j);
}

std::size_t TrinomialTree::size(std::size_t i) const {
    KS_STOP_UNLESS(i <= branchings_.size(), "time index {} outside the trinomial tree", i);
    if (i == 0) return 1;
    const Branching& b = branchings_[i - 1];
    return static_cast<std::size_t>(b.j_max - b.j_min + 1);
}

double TrinomialTree::underlying(std::size_t i, std::size_t j) const {
    KS_STOP_UNLESS(i <= branchings_.size() && j < size(i), "node ({}, {}) outside the trinomial tree", i, j);
    if (i == 0) return x0_;
    // Index j counts up from the lowest level, at the spacing of time i.
    return x0_ + static_cast<double>(lowest_level(i) + static_cast<std::int64_t>(j)) * dx_[i];
}

std::size_t TrinomialTree::descendant(std::size_t i, std::size_t j, std::size_t b) const {
    check_node(i, j);
    KS_STOP_UNLESS(b < 3, "branch {} of a trinomial tree", b);
    const Branching& branching = branchings_[i];
    // Gives the node index of level k - 1 + b at the next time. The down branch of the lowest
    // central descendant is node 0.
    return static_cast<std::size_t>(branching.k[j] - branching.j_min - 1 + static_cast<std::int64_t>(b));
}

double TrinomialTree::probability(std::size_t i, std::size_t j, std::size_t b) const {
    check_node(i, j);
    const Branching& branching = branchings_[i];
    switch (b) {
        case 0:
            return branching.p_down[j];
        case 1:
            return branching.p_middle[j];
        case 2:
            return branching.p_up[j];
        default:
            KS_STOP("branch {} of a trinomial tree", b);
    }
}

}  // namespace kestrone
