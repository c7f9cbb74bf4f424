#pragma once
// The short-rate lattice: a trinomial tree of the state x of a short-rate
// model, with the short rate r = x + phi(t) at its nodes, on which
// discretized assets are rolled back and priced.
//
// State prices (Arrow-Debreu prices) Q_i[j], the value today of one unit paid
// at node j of time i, are built forward from Q_0 = [1] one step at a time
// and kept: Q_{i+1}[d] = sum over the nodes j branching to d of
// Q_i[j] exp(-r_ij dt_i) p. Hull and White, "Using Hull-White interest rate
// trees", Journal of Derivatives 3 (1996). A step's state prices need phi at
// the earlier times only, which is what lets `HullWhite::tree` fit phi step
// by step.
//
// The one-step discount factors exp(-r_ij dt_i) of a time are computed once,
// on first use, and shared by every asset rolled back across it.

#include <cstddef>
#include <memory>
#include <vector>

#include "math/array.hpp"
#include "math/timegrid.hpp"
#include "methods/lattices/lattice.hpp"
#include "methods/lattices/trinomialtree.hpp"
#include "models/parameter.hpp"

namespace kestrone {

class ShortRateTree final : public Lattice {
  public:
    // State prices [[1]] until asked for more. The grid is the tree's.
    ShortRateTree(std::shared_ptr<const TrinomialTree> tree, std::shared_ptr<const ShortRateDynamics> dynamics,
                  TimeGrid grid);

    std::size_t size(std::size_t i) const { return tree_->size(i); }
    double underlying(std::size_t i, std::size_t j) const { return tree_->underlying(i, j); }
    std::size_t descendant(std::size_t i, std::size_t j, std::size_t b) const { return tree_->descendant(i, j, b); }
    double probability(std::size_t i, std::size_t j, std::size_t b) const { return tree_->probability(i, j, b); }
    const TrinomialTree& tree() const noexcept { return *tree_; }
    const ShortRateDynamics& dynamics() const noexcept { return *dynamics_; }

    // exp(-r dt_i) at node j of time i. Stops with "fitting parameter not
    // set!" while phi has no value at t_i.
    double discount(std::size_t i, std::size_t j) const;
    // The state prices at time i, computing the missing steps first. The
    // reference stays valid for the lattice's lifetime.
    const Array& state_prices(std::size_t i) const;

    const TimeGrid& time_grid() const override { return grid_; }
    void initialize(DiscretizedAsset& asset, double t) const override;
    void rollback(DiscretizedAsset& asset, double to) const override;
    void partial_rollback(DiscretizedAsset& asset, double to) const override;
    double present_value(const DiscretizedAsset& asset) const override;
    Array grid(double t) const override;

  private:
    // phi at time i.
    double shift(std::size_t i) const;
    // The one-step discount factors of the nodes of time i.
    const Array& discounts(std::size_t i) const;
    // values at time i from those at time i + 1.
    void step_back(std::size_t i, const Array& from, Array& to) const;

    std::shared_ptr<const TrinomialTree> tree_;
    std::shared_ptr<const ShortRateDynamics> dynamics_;
    // The dynamics' own table when phi is a fitted one: it is written in step
    // order at the grid's times, so time i is looked up at entry i (the time
    // still checked) instead of by a scan.
    const FittingParameter* fitting_;
    TimeGrid grid_;
    // Reserved for every time at construction: entries never move.
    mutable std::vector<Array> state_prices_;
    // One per step; empty until computed.
    mutable std::vector<Array> discounts_;
};

}  // namespace kestrone
