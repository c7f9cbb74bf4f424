#pragma once
// A lattice of one node at every grid time and no discounting: every
// discount factor is 1 and a roll-back only moves the asset's time, with the
// adjustments at the times passed. Assets valued on it show their coupons
// and payoffs as plain sums.

#include <memory>
#include <span>
#include <vector>

#include "discretizedasset.hpp"
#include "errors.hpp"
#include "math/comparison.hpp"
#include "methods/lattices/lattice.hpp"

namespace kestrone::testing {

class FlatLattice final : public Lattice {
  public:
    // Nodes at `times` and 0.
    explicit FlatLattice(std::span<const double> times) : grid_(TimeGrid::from_times(times)) {}

    const TimeGrid& time_grid() const override { return grid_; }
    void initialize(DiscretizedAsset& asset, double t) const override {
        grid_.closest_index(t);
        asset.set_time(t);
        asset.reset(1);
    }
    void rollback(DiscretizedAsset& asset, double to) const override {
        partial_rollback(asset, to);
        asset.adjust_values();
    }
    void partial_rollback(DiscretizedAsset& asset, double to) const override {
        if (approx_equal(asset.time(), to)) return;
        KS_REQUIRE(asset.time() > to, "cannot roll forward");
        const std::size_t to_index = grid_.closest_index(to);
        for (std::size_t i = grid_.closest_index(asset.time()); i-- > to_index;) {
            asset.set_time(grid_[i]);
            if (i != to_index) asset.adjust_values();
        }
    }
    double present_value(const DiscretizedAsset& asset) const override { return asset.values()[0]; }
    Array grid(double) const override { return Array{0.0}; }

  private:
    TimeGrid grid_;
};

}  // namespace kestrone::testing
