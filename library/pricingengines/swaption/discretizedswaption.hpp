#pragma once
// A swaption on a lattice: the option to enter a fixed-versus-Ibor swap on
// one or more exercise dates, valued by backward induction beside its own
// discretized swap.
//
// The option owns its underlying swap, initializes it at the swap's last
// payment time and rolls it back in step with itself: at each time the
// option's post-adjustment brings the swap to the option's time, adds the
// swap's pre-adjustment coupons, applies the exercise (the option's value at
// a node becomes the larger of its own and the swap's) and then adds the
// swap's post-adjustment coupons.
//
// Exercise dates rarely fall on coupon dates, and a coarse grid cannot
// resolve the few days between them. So the swap's schedule dates (all but
// the last) within a week of an exercise date are snapped onto it and the
// swap is rebuilt on the snapped schedules. A coupon whose start moved later
// onto an exercise date began after that exercise in the contract: it is
// added after the exercise comparison there, so it is not part of the value
// compared. Every other coupon reset at an exercise time is part of it.

#include <cstddef>
#include <memory>
#include <vector>

#include "discretizedasset.hpp"
#include "exercise.hpp"
#include "instruments/swaption.hpp"
#include "pricingengines/swap/discretizedswap.hpp"
#include "settings.hpp"
#include "time/date.hpp"
#include "time/daycounter.hpp"

namespace kestrone {

class DiscretizedSwaption final : public DiscretizedAsset {
  public:
    // Throws, in this order, "exercise not set", "source swap not set", "date
    // snapping requires a vanilla Ibor swap", "no exercise date given", "null
    // exercise date", the snapping's errors, the swap's nominal error and
    // those of rebuilding it, "swap has no fixed coupons", "swap has no
    // floating coupons" and the discretized swap's. Only copies of the
    // swap's dates are snapped: the swap itself is not touched.
    DiscretizedSwaption(const SwaptionArguments& arguments, Date reference_date, const DayCounter& day_counter,
                        const Settings& settings);

    // Moves every date but the last that lies 1 to 7 days from an exercise
    // date onto it, for each exercise date in order (later ones see the
    // moved dates), and returns one flag per period: set when the period's
    // start moved later. Throws "swap schedule requires at least two dates"
    // and "snapped swap schedule must remain strictly increasing".
    static std::vector<bool> snap_schedule(std::vector<Date>& dates, const std::vector<Date>& exercise_dates);

    // Initializes the underlying at its last payment on the same lattice
    // ("option and underlying were initialized on different methods"
    // otherwise), then zeros and the adjustments at the current time.
    void reset(std::size_t size) override;
    // The underlying's, then the exercise times from the first non-negative
    // one on.
    std::vector<double> mandatory_times() const override;

    const std::vector<double>& exercise_times() const noexcept { return exercise_times_; }
    ExerciseType exercise_kind() const noexcept { return exercise_kind_; }
    double last_payment() const noexcept { return last_payment_; }
    const DiscretizedSwap& underlying() const noexcept { return *underlying_; }

  protected:
    void post_adjust_values_impl() override;

  private:
    // Each value becomes the larger of itself and the underlying's (a NaN
    // gives way to the other).
    void apply_exercise();

    std::vector<double> exercise_times_;
    std::unique_ptr<DiscretizedSwap> underlying_;
    double last_payment_;
    ExerciseType exercise_kind_;
};

}  // namespace kestrone
