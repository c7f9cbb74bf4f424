#pragma once
// The vanilla swap: fixed against IBOR.
//
// A `VanillaSwap` is a `FixedVsFloatingSwap` whose floating leg is an IBOR
// leg of one nominal and one spread, together with that leg's last coupon,
// from which the swap rate helpers read how far the last fixing reaches. It
// is valued, given engines and read through its fixed-vs-floating swap;
// `into_fixed_vs_floating` keeps only that swap.

#include <memory>
#include <optional>
#include <vector>

#include "cashflows/iborcoupon.hpp"
#include "indexes/iborindex.hpp"
#include "instruments/fixedvsfloatingswap.hpp"
#include "settings.hpp"
#include "time/calendar.hpp"
#include "time/daycounter.hpp"
#include "time/schedule.hpp"

namespace kestrone {

class VanillaSwap {
  public:
    // The floating leg: one IBOR coupon per period of `float_schedule` on
    // `nominal`, paying the fixing plus `spread`, accruing on
    // `floating_day_count`, paid on the schedule's calendar rolled by
    // `payment_convention` (else the schedule's convention). The fixed leg:
    // `fixed_rate` on `nominal` over `fixed_schedule`, accruing on
    // `fixed_day_count`, paid by the same convention on the fixed schedule's
    // calendar, without lag. The legs' errors pass through.
    VanillaSwap(SwapType swap_type, double nominal, Schedule fixed_schedule, double fixed_rate,
                DayCounter fixed_day_count, Schedule float_schedule, std::shared_ptr<IborIndex> index, double spread,
                DayCounter floating_day_count, std::optional<BusinessDayConvention> payment_convention,
                std::shared_ptr<Settings> settings);

    // The IBOR coupons of a vanilla swap's floating leg, as above; the
    // floating leg of `MakeVanillaSwap` is built here too.
    static std::vector<std::shared_ptr<IborCoupon>> floating_coupons(
        Schedule float_schedule, const std::shared_ptr<IborIndex>& index, double nominal, double spread,
        const DayCounter& floating_day_count, std::optional<BusinessDayConvention> payment_convention);

    const std::shared_ptr<FixedVsFloatingSwap>& swap() const noexcept { return swap_; }
    FixedVsFloatingSwap* operator->() const noexcept { return swap_.get(); }
    FixedVsFloatingSwap& operator*() const noexcept { return *swap_; }

    // "empty floating leg" when the floating schedule gave no coupon.
    const std::shared_ptr<IborCoupon>& last_floating_coupon() const;

    // The swap alone, releasing the last coupon; the vanilla swap is left
    // empty.
    std::shared_ptr<FixedVsFloatingSwap> into_fixed_vs_floating() &&;

  private:
    std::shared_ptr<FixedVsFloatingSwap> swap_;
    std::shared_ptr<IborCoupon> last_floating_coupon_;
};

}  // namespace kestrone
