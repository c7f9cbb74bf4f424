/*
 * Builds a vanilla swap by making its IBOR coupons once and handing the same coupons to two users.
 * The floating leg is one of them. The other is an `IborColumns` object, which later writes the
 * engine's floating columns from those coupons. The resulting `FixedVsFloatingSwap` is held
 * shared, together with the last coupon. `into_fixed_vs_floating` gives up both.
 */
#include "instruments/vanillaswap.hpp"

#include <utility>

#include "cashflows/iborleg.hpp"
#include "errors.hpp"

namespace kestrone {

namespace {

// The floating columns of a vanilla swap, from its IBOR coupons; the spread
// is the swap's one spread.
class IborColumns final : public FloatingColumns {
  public:
    explicit IborColumns(std::vector<std::shared_ptr<IborCoupon>> coupons) : coupons_(std::move(coupons)) {}

    // Clears the columns for the coupon count, then appends one row per coupon in leg order; four
    // coupons give four rows. The spread is read from the swap at each fill, not stored here.
    void fill(const FixedVsFloatingSwap& swap, FixedVsFloatingSwapArguments& arguments) const override {
        arguments.clear_floating_columns(coupons_.size());
        for (const auto& coupon : coupons_)
            arguments.append_floating_coupon(*coupon, coupon->fixing_date(), swap.spread());
    }

  private:
    std::vector<std::shared_ptr<IborCoupon>> coupons_;
};

}  // namespace

std::vector<std::shared_ptr<IborCoupon>> VanillaSwap::floating_coupons(
    Schedule float_schedule, const std::shared_ptr<IborIndex>& index, double nominal, double spread,
    const DayCounter& floating_day_count, std::optional<BusinessDayConvention> payment_convention) {
    // Read before the next line moves the schedule into the builder, after which its convention is
    // gone.
    const BusinessDayConvention adjustment = payment_convention.value_or(float_schedule.business_day_convention());
    IborLeg builder(std::move(float_schedule), index);
    builder.with_notional(nominal)
        .with_payment_day_counter(floating_day_count)
        .with_payment_adjustment(adjustment)
        .with_spread(spread);
    return builder.build();
}

VanillaSwap::VanillaSwap(SwapType swap_type, double nominal, Schedule fixed_schedule, double fixed_rate,
                         DayCounter fixed_day_count, Schedule float_schedule, std::shared_ptr<IborIndex> index,
                         double spread, DayCounter floating_day_count,
                         std::optional<BusinessDayConvention> payment_convention, std::shared_ptr<Settings> settings) {
    // The schedule is passed by value here, so this call copies it; the original is still needed
    // when the swap is built below.
    std::vector<std::shared_ptr<IborCoupon>> coupons =
        floating_coupons(float_schedule, index, nominal, spread, floating_day_count, payment_convention);
    // With no coupons the last coupon stays null, which `last_floating_coupon` reports as "empty
    // floating leg".
    if (!coupons.empty()) last_floating_coupon_ = coupons.back();
    Leg floating_leg = IborLeg::into_leg(coupons);
    // Each leg gets a one-entry nominal vector, so the notional is the same for every period.
    swap_ = std::make_shared<FixedVsFloatingSwap>(
        swap_type, std::vector<double>{nominal}, std::move(fixed_schedule), fixed_rate, std::move(fixed_day_count),
        std::vector<double>{nominal}, std::move(float_schedule), std::move(index), spread,
        std::move(floating_day_count), payment_convention, 0, std::nullopt, std::move(floating_leg),
        std::make_shared<IborColumns>(std::move(coupons)), std::move(settings));
    swap_->vanilla_ = true;
}

const std::shared_ptr<IborCoupon>& VanillaSwap::last_floating_coupon() const {
    KS_REQUIRE(last_floating_coupon_ != nullptr, "empty floating leg");
    return last_floating_coupon_;
}

std::shared_ptr<FixedVsFloatingSwap> VanillaSwap::into_fixed_vs_floating() && {
    // Released first, so the moved-from vanilla swap holds neither the swap nor a coupon.
    last_floating_coupon_.reset();
    return std::move(swap_);
}

}  // namespace kestrone
