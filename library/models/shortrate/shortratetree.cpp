/*
 * Evaluates the short-rate lattice: node discount factors, state prices by forward induction, and
 * backward induction of discretized assets. Node discounts exp(-(x + phi) dt) are built lazily per
 * time step and cached in `discounts_`. State prices grow forward from a single unit price at time
 * 0, each new time using the previous time's prices and discounts. `rollback` and
 * `partial_rollback` move an asset's values back step by step through `step_back`, and
 * `present_value` weights an asset's values by the state prices at its time. The shift phi comes
 * from a `FittingParameter`'s table when the dynamics carry one.
 */
#include "models/shortrate/shortratetree.hpp"

#include <cmath>
#include <utility>

#include "discretizedasset.hpp"
#include "errors.hpp"
#include "math/comparison.hpp"

namespace kestrone {

ShortRateTree::ShortRateTree(std::shared_ptr<const TrinomialTree> tree,
                             std::shared_ptr<const ShortRateDynamics> dynamics, TimeGrid grid)
    : tree_(std::move(tree)), dynamics_(std::move(dynamics)), fitting_(nullptr), grid_(std::move(grid)) {
    KS_STOP_UNLESS(tree_ != nullptr && dynamics_ != nullptr, "a short-rate tree needs a tree and its dynamics");
    // Grid step indices are used directly on the tree, so both need the same number of times.
    KS_STOP_UNLESS(tree_->time_grid().size() == grid_.size(), "a short-rate tree needs the grid of its tree");
    const Parameter& phi = dynamics_->fitting();
    // Only a custom parameter can be a fitting parameter; otherwise `fitting_` stays null and
    // `shift` uses the parameter's value.
    if (phi.kind() == ParameterKind::Custom)
        fitting_ = dynamic_cast<const FittingParameter*>(phi.implementation().get());
    state_prices_.reserve(grid_.size());
    // Time 0 has one node with state price 1, the seed of forward induction.
    state_prices_.emplace_back(1, 1.0);
    // One discount array per step, none for the last time; an empty array marks a step not yet
    // built.
    discounts_.resize(grid_.size() - 1);
}

double ShortRateTree::shift(std::size_t i) const {
    const double t = grid_[i];
    if (fitting_ != nullptr) {
        const auto& table = fitting_->table();
        // The table is used only when entry i exists and was recorded at exactly this grid time.
        if (i < table.size() && table[i].first == t) return table[i].second;
    }
    return dynamics_->fitting().value(t);
}

const Array& ShortRateTree::discounts(std::size_t i) const {
    Array& d = discounts_[i];
    // A filled array is never rebuilt, so the shift at step i must be final before the first call
    // for i.
    if (d.empty()) {
        const double phi = shift(i);
        const double dt = grid_.dt()[i];
        const double x0 = tree_->x0();
        const std::size_t n = tree_->size(i);
        d = Array(n);
        if (i == 0) {
            d[0] = std::exp(-(x0 + phi) * dt);
        } else {
            const double dx = tree_->dx(i);
            const std::int64_t lowest = tree_->lowest_level(i);
            for (std::size_t j = 0; j < n; ++j) {
                // Example: x0 = 0, lowest level -2, dx = 0.01 and j = 0 give x = -0.02.
                const double x = x0 + static_cast<double>(lowest + static_cast<std::int64_t>(j)) * dx;
                d[j] = std::exp(-(x + phi) * dt);
            }
        }
    }
    return d;
}

double ShortRateTree::discount(std::size_t i, std::size_t j) const {
    KS_STOP_UNLESS(i < discounts_.size() && j < tree_->size(i), "node ({}, {}) outside the short-rate tree", i, j);
    return discounts(i)[j];
}

const Array& ShortRateTree::state_prices(std::size_t i) const {
    KS_STOP_UNLESS(i < grid_.size(), "time index {} outside the short-rate tree", i);
    // Each pass adds one time, so a request for i first builds every missing earlier time.
    while (state_prices_.size() <= i) {
        const std::size_t s = state_prices_.size() - 1;
        const Array& q = state_prices_[s];
        const Array& d = discounts(s);
        const TrinomialTree::Branching& b = tree_->branching(s);
        Array next(tree_->size(s + 1), 0.0);
        // Example: j_min = -2 and k[j] = 0 put the down child at index 1, middle at 2, up at 3.
        const std::int64_t offset = -b.j_min - 1;
        for (std::size_t j = 0; j < q.size(); ++j) {
            // Each node passes its state price, discounted over the step, to its three children by
            // their branching probabilities.
            const double weight = q[j] * d[j];
            const auto down = static_cast<std::size_t>(b.k[j] + offset);
            next[down] += weight * b.p_down[j];
            next[down + 1] += weight * b.p_middle[j];
            next[down + 2] += weight * b.p_up[j];
        }
        state_prices_.push_back(std::move(next));
    }
    return state_prices_[i];
}

void ShortRateTree::step_back(std::size_t i, const Array& from, Array& to) const {
    const std::size_t n = tree_->size(i);
    KS_STOP_UNLESS(from.size() == tree_->size(i + 1), "array size mismatch: {} values for {} nodes", from.size(),
                   tree_->size(i + 1));
    const Array& d = discounts(i);
    const TrinomialTree::Branching& b = tree_->branching(i);
    const std::int64_t offset = -b.j_min - 1;
    to.data().resize(n);
    for (std::size_t j = 0; j < n; ++j) {
        const auto down = static_cast<std::size_t>(b.k[j] + offset);
        double sum = 0.0;
        sum += b.p_down[j] * from[down];
        sum += b.p_middle[j] * from[down + 1];
        sum += b.p_up[j] * from[down + 2];
        // The expected next-step value under the branching probabilities, discounted at node j.
        to[j] = d[j] * sum;
    }
}

void ShortRateTree::initialize(DiscretizedAsset& asset, double t) const {
    // The asset gets the node count of the grid time nearest t.
    const std::size_t i = grid_.closest_index(t);
    asset.set_time(t);
    asset.reset(size(i));
}

void ShortRateTree::rollback(DiscretizedAsset& asset, double to) const {
    partial_rollback(asset, to);
    asset.adjust_values();
}

void ShortRateTree::partial_rollback(DiscretizedAsset& asset, double to) const {
    const double from = asset.time();
    if (approx_equal(from, to)) return;
    // Equal times within tolerance return unchanged; a later target time is refused.
    KS_REQUIRE(!(from <= to), "cannot roll the asset back to {} (it is already at t = {})", to, from);
    const std::size_t i_from = grid_.closest_index(from);
    const std::size_t i_to = grid_.closest_index(to);
    // Two buffers swapped step by step: the node counts shrink going back,
    // so neither grows after the first step.
    Array next;
    // Runs i from i_from - 1 down to i_to; adjusting at i_to is left to the caller, as `rollback`
    // does.
    for (std::size_t i = i_from; i-- > i_to;) {
        step_back(i, asset.values(), next);
        asset.set_time(grid_[i]);
        std::swap(asset.values_mut(), next);
        if (i != i_to) asset.adjust_values();
    }
}

double ShortRateTree::present_value(const DiscretizedAsset& asset) const {
    const std::size_t i = grid_.closest_index(asset.time());
    // Values at the asset's nearest grid time, weighted by that time's state prices, give the
    // value at time 0.
    return Array::dot(state_prices(i), asset.values());
}

Array ShortRateTree::grid(double t) const {
    const std::size_t i = grid_.closest_index(t);
    const std::size_t n = size(i);
    Array x(n);
    for (std::size_t j = 0; j < n; ++j) x[j] = underlying(i, j);
    return x;
}

}  // namespace kestrone
