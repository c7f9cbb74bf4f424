#pragma once
// The numerical lattice that discretized assets are valued on: a time grid
// with a set of nodes at every grid time, on which an asset's values are
// rolled back from a later time to an earlier one and priced at time 0.
//
// Rolling back applies the asset's adjustments (its coupons and exercise
// decisions) at every grid time it passes; `rollback` also adjusts at the
// time it stops at, `partial_rollback` leaves that to the caller. An asset
// holds its lattice, never the reverse.

#include "math/array.hpp"
#include "math/timegrid.hpp"

namespace kestrone {

class DiscretizedAsset;

class Lattice {
  public:
    virtual ~Lattice() = default;
    Lattice(const Lattice&) = delete;
    Lattice& operator=(const Lattice&) = delete;

    virtual const TimeGrid& time_grid() const = 0;
    // Puts the asset at time t with values for the nodes there (its `reset`).
    // Throws the grid's error when t is not a grid time.
    virtual void initialize(DiscretizedAsset& asset, double t) const = 0;
    // `partial_rollback`, then the asset's adjustment at `to`.
    virtual void rollback(DiscretizedAsset& asset, double to) const = 0;
    // Steps the asset back to the grid time of `to`, adjusting it at every
    // time passed but the last. Nothing happens when `to` is the asset's own
    // time; throws "cannot roll the asset back to {} (it is already at t =
    // {})" for a later time, the grid's error for a time off the grid, and
    // an adjustment's error at the time it happens.
    virtual void partial_rollback(DiscretizedAsset& asset, double to) const = 0;
    // The asset's value today from its values at its current time.
    virtual double present_value(const DiscretizedAsset& asset) const = 0;
    // The state values of the nodes at grid time t.
    virtual Array grid(double t) const = 0;

  protected:
    Lattice() = default;
};

}  // namespace kestrone
