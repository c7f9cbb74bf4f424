/*
 * Holds the driver logic shared by discretized assets. Initialize links the asset to a lattice and
 * lets it place the asset at a time. Roll-backs and present values are delegated to that lattice
 * through method(), which throws until initialize has run. Each adjustment is guarded by the time
 * of its last run.
 */
#include "discretizedasset.hpp"

#include <utility>

#include "errors.hpp"
#include "math/comparison.hpp"

namespace kestrone {

const std::shared_ptr<Lattice>& DiscretizedAsset::method() const {
    KS_REQUIRE(method_ != nullptr, "asset is not initialized on any method");
    return method_;
}

void DiscretizedAsset::initialize(std::shared_ptr<Lattice> method, double t) {
    method_ = std::move(method);
    KS_STOP_UNLESS(method_ != nullptr, "a discretized asset needs a lattice");
    method_->initialize(*this, t);
}

void DiscretizedAsset::rollback(double to) { method()->rollback(*this, to); }

void DiscretizedAsset::partial_rollback(double to) { method()->partial_rollback(*this, to); }

double DiscretizedAsset::present_value() const { return method()->present_value(*this); }

void DiscretizedAsset::pre_adjust_values() {
    // The time is recorded only after the hook returns, so an exception in the hook leaves the
    // adjustment to be retried.
    if (approx_equal_either(time_, latest_pre_adjustment_)) return;
    pre_adjust_values_impl();
    latest_pre_adjustment_ = time_;
}

void DiscretizedAsset::post_adjust_values() {
    if (approx_equal_either(time_, latest_post_adjustment_)) return;
    post_adjust_values_impl();
    latest_post_adjustment_ = time_;
}

void DiscretizedAsset::adjust_values() {
    pre_adjust_values();
    post_adjust_values();
}

bool DiscretizedAsset::is_on_time(double t) const {
    KS_STOP_UNLESS(method_ != nullptr, "asset is not initialized on any method");
    const TimeGrid& grid = method_->time_grid();
    // The nearest grid time is compared, not t itself, so a t slightly off a grid point still
    // matches.
    return approx_equal_either(grid[grid.nearest_index(t)], time_);
}

Array DiscretizedAsset::discount_bond_values(double maturity) const {
    DiscretizedDiscountBond bond;
    bond.initialize(method(), maturity);
    bond.rollback(time_);
    // The values are moved out of the local bond, which is destroyed on return.
    return std::move(bond.values_mut());
}

void DiscretizedDiscountBond::reset(std::size_t size) { values_ = Array(size, 1.0); }

}  // namespace kestrone
