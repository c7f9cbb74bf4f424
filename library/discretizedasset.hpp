#pragma once
// Discretized assets: an instrument's values on the nodes of a lattice at one
// time, rolled back through the lattice's time grid towards time 0.
//
// An engine builds the asset, initializes it on the lattice at the last time
// that matters to it, rolls it back to the first and reads its present
// value. On the way the asset applies its events (coupons, exercise) at the
// grid times where they fall, in a pre- and a post-adjustment. Each of the
// two runs at most once per time: the roll-back, `reset` and an option
// handling its underlying may all ask for it at the same time, and a second
// run would count a coupon twice. A failed adjustment is not recorded as
// run, so asking again retries it.
//
// Times are year fractions on the lattice's clock; two times are the same
// when `approx_equal_either` holds. An asset shares ownership of its
// lattice; it is owned by whoever built it (an engine, or an option owning
// its underlying) and used by one calculation at a time.

#include <cstddef>
#include <limits>
#include <memory>
#include <vector>

#include "math/array.hpp"
#include "methods/lattices/lattice.hpp"

namespace kestrone {

// The state every asset carries.
class DiscretizedAssetBase {
  public:
    double time() const noexcept { return time_; }
    void set_time(double t) noexcept { time_ = t; }
    // One value per lattice node at the current time.
    const Array& values() const noexcept { return values_; }
    Array& values_mut() noexcept { return values_; }
    // The lattice the asset was last initialized on, or null.
    const std::shared_ptr<Lattice>& method_link() const noexcept { return method_; }

  protected:
    DiscretizedAssetBase() = default;
    ~DiscretizedAssetBase() = default;

    Array values_;
    double time_ = 0.0;
    // At the largest finite double until the first run, so that the first
    // adjustment at any finite time runs.
    double latest_pre_adjustment_ = std::numeric_limits<double>::max();
    double latest_post_adjustment_ = std::numeric_limits<double>::max();
    std::shared_ptr<Lattice> method_;
};

class DiscretizedAsset : public DiscretizedAssetBase {
  public:
    virtual ~DiscretizedAsset() = default;
    DiscretizedAsset(const DiscretizedAsset&) = delete;
    DiscretizedAsset& operator=(const DiscretizedAsset&) = delete;

    // Prepares the values for `size` nodes at the current time (and applies
    // the adjustments there, for assets with events).
    virtual void reset(std::size_t size) = 0;
    // The times the lattice's grid must contain.
    virtual std::vector<double> mandatory_times() const = 0;

    // The lattice, or "asset is not initialized on any method".
    const std::shared_ptr<Lattice>& method() const;
    // Links the asset to `method` (kept also when the initialization fails)
    // and lets the lattice put it at time t.
    void initialize(std::shared_ptr<Lattice> method, double t);
    void rollback(double to);
    void partial_rollback(double to);
    double present_value() const;

    void pre_adjust_values();
    void post_adjust_values();
    // The pre-adjustment, then, if it succeeded, the post-adjustment.
    void adjust_values();

    // Whether the grid node nearest to t (the earlier of two equally near)
    // is the asset's current time. Stops without a lattice.
    bool is_on_time(double t) const;

  protected:
    DiscretizedAsset() = default;

    // The events at the current time; by default none.
    virtual void pre_adjust_values_impl() {}
    virtual void post_adjust_values_impl() {}

    // At each node of the current time, the value of one unit paid at
    // `maturity`: a discount bond initialized there and rolled back. The
    // lattice's errors pass up.
    Array discount_bond_values(double maturity) const;
};

// One unit paid at the time the bond is initialized at: after a roll-back its
// values are the discount factors from each node to that time.
class DiscretizedDiscountBond final : public DiscretizedAsset {
  public:
    DiscretizedDiscountBond() = default;

    void reset(std::size_t size) override;
    std::vector<double> mandatory_times() const override { return {}; }
};

}  // namespace kestrone
