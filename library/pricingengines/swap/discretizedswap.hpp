#pragma once
// A fixed-versus-floating swap on a lattice, the underlying of the
// discretized swaption.
//
// A coupon enters the value at its reset (accrual start) time, as its amount
// times a discount bond from its payment time: a fixed coupon A P, a
// floating one on nominal N with accrual tau and spread s as
// P tau N s + (1 - P) N, the value at reset of the index's period rate paid
// at the end plus the spread. A payer swap pays the fixed leg (fixed coupons
// subtracted, floating ones added), a receiver the reverse.
//
// A coupon flagged for the post-adjustment enters after the pre-adjustment
// at its reset time, so that an option rolled back beside the swap compares
// its value with the swap's without that coupon (the swaption flags coupons
// whose start moved onto an exercise date). A coupon reset before time 0 and
// paid after it (or paid at 0 when the settings count today's cash flows)
// is in progress: its known amount enters at its payment time.

#include <cstddef>
#include <optional>
#include <vector>

#include "discretizedasset.hpp"
#include "instruments/fixedvsfloatingswap.hpp"
#include "settings.hpp"
#include "time/date.hpp"
#include "time/daycounter.hpp"

namespace kestrone {

class DiscretizedSwap final : public DiscretizedAsset {
  public:
    // One flag per coupon of each leg: false enters the coupon in the
    // pre-adjustment, true in the post-adjustment. Throws "The fixed coupon
    // adjustments must have the same size as the number of fixed coupons."
    // and its floating variant. Times are year fractions from
    // `reference_date` on `day_counter`; `settings` is read here only.
    DiscretizedSwap(const FixedVsFloatingSwapArguments& arguments, Date reference_date, const DayCounter& day_counter,
                    std::vector<bool> fixed_coupon_adjustments, std::vector<bool> floating_coupon_adjustments,
                    const Settings& settings);

    // Zeros, then the adjustments at the current time.
    void reset(std::size_t size) override;
    // The non-negative fixed reset times, fixed payment times, floating reset
    // times and floating payment times, in that order, unsorted.
    std::vector<double> mandatory_times() const override;

    SwapType swap_type() const noexcept { return swap_type_; }
    const std::vector<double>& fixed_reset_times() const noexcept { return fixed_reset_times_; }
    const std::vector<double>& fixed_pay_times() const noexcept { return fixed_pay_times_; }
    const std::vector<double>& floating_reset_times() const noexcept { return floating_reset_times_; }
    const std::vector<double>& floating_pay_times() const noexcept { return floating_pay_times_; }
    const std::vector<bool>& fixed_in_progress() const noexcept { return fixed_in_progress_; }
    const std::vector<bool>& floating_in_progress() const noexcept { return floating_in_progress_; }

  protected:
    void pre_adjust_values_impl() override;
    void post_adjust_values_impl() override;

  private:
    // The coupons of the reset times at the current time whose flag is
    // `flag`.
    void add_resetting_coupons(bool flag);
    void add_fixed_coupon(std::size_t i);
    // Throws "non-constant nominals are not supported yet" without a nominal
    // (after the discount bond is rolled back).
    void add_floating_coupon(std::size_t j);

    std::optional<double> nominal_;
    std::vector<double> fixed_coupons_;
    std::vector<double> floating_accrual_times_;
    std::vector<double> floating_spreads_;
    std::vector<double> floating_coupons_;
    std::vector<double> fixed_reset_times_;
    std::vector<double> fixed_pay_times_;
    std::vector<bool> fixed_coupon_adjustments_;
    std::vector<bool> fixed_in_progress_;
    std::vector<double> floating_reset_times_;
    std::vector<double> floating_pay_times_;
    std::vector<bool> floating_coupon_adjustments_;
    std::vector<bool> floating_in_progress_;
    SwapType swap_type_;
};

}  // namespace kestrone
