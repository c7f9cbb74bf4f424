#pragma once
// A cap, floor or collar on a lattice.
//
// A caplet paying N g tau max(L - K, 0) at the coupon's end S, L the simple
// rate from its start T to S, is worth at T (1 + K tau) N g max(1/(1 + K tau)
// - P(T, S), 0): a put on the discount bond to S struck at 1/(1 + K tau);
// a floorlet is the call (Brigo and Mercurio, "Interest Rate Models -
// Theory and Practice", 2nd ed., section 2.6). So each option enters the
// value at its coupon's start time, from a discount bond rolled back from
// the end time. A coupon that started before time 0 has a known rate and
// enters at its payment time with its known payoff; one that ended before
// time 0 never enters.
//
// Strikes and forwards are on the index fixing, with the coupon's gearing
// applied to the nominal; a collar is long the caps and short the floors.

#include <cstddef>
#include <vector>

#include "discretizedasset.hpp"
#include "instruments/capfloor.hpp"
#include "time/date.hpp"
#include "time/daycounter.hpp"

namespace kestrone {

class DiscretizedCapFloor final : public DiscretizedAsset {
  public:
    // Throws the block's validation errors, "cap/floor reference date is
    // null", then per coupon the first of "payment precedes accrual start",
    // "invalid accrual time", "invalid nominal or gearing", "invalid cap
    // rate" (a cap or collar whose strike is missing, not finite or has
    // 1 + K tau <= 0), "invalid floor rate", and "a still-live cap/floor
    // coupon has no finite forward set".
    DiscretizedCapFloor(const CapFloorArguments& arguments, Date reference_date, const DayCounter& day_counter);

    // Checks every non-negative start and end time against the lattice's
    // grid (the grid's error names the time), then zeros and the adjustments
    // at the current time.
    void reset(std::size_t size) override;
    // Every start time, then every end time, in coupon order, negative ones
    // included.
    std::vector<double> mandatory_times() const override;

    const std::vector<double>& start_times() const noexcept { return start_times_; }
    const std::vector<double>& end_times() const noexcept { return end_times_; }

  protected:
    void pre_adjust_values_impl() override;
    void post_adjust_values_impl() override;

  private:
    std::vector<double> start_times_;
    std::vector<double> end_times_;
    std::vector<double> accrual_times_;
    std::vector<double> nominals_;
    std::vector<double> gearings_;
    std::vector<double> cap_rates_;
    std::vector<double> floor_rates_;
    std::vector<double> forwards_;
    CapFloorType type_;
};

}  // namespace kestrone
