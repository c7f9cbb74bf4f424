#pragma once
// A year-on-year inflation coupon bounded by a cap, a floor or both.
//
// The wrapper pays the underlying coupon's swaplet rate plus a floorlet and
// minus a caplet, both valued by the pricer installed on the underlying
// coupon; only a pricer that values optionlets makes a bounded coupon
// priceable. Everything but the rate and the amounts is the underlying
// coupon's.
//
// The levels bound the coupon rate (gearing x fixing + spread); the pricer
// is handed the effective levels, which bound the fixing: (level - spread) /
// gearing. With a gearing of zero or below (or NaN) a rate cap is a floor on
// the fixing and the other way round, so the roles of the two swap.

#include <memory>
#include <optional>

#include "cashflows/yoyinflationcoupon.hpp"

namespace kestrone {

class CappedFlooredYoYInflationCoupon final : public Coupon {
  public:
    // Throws "cap level ({}) less than floor level ({})" when both are given
    // and the cap is not at least the floor (a NaN level fails), compared as
    // given, before any swap of roles.
    CappedFlooredYoYInflationCoupon(std::shared_ptr<YoYInflationCoupon> underlying, std::optional<double> cap,
                                    std::optional<double> floor);

    Observable& observable() const override { return underlying_->observable(); }
    // The underlying rate, plus the floorlet (asked first), less the caplet.
    double rate() const override;
    double amount() const override { return rate() * accrual_period() * nominal(); }
    const DayCounter& day_counter() const override { return underlying_->day_counter(); }
    double accrued_amount(Date date) const override;

    // Installs `pricer` on the underlying coupon; the wrapper holds none.
    void set_pricer(std::shared_ptr<YoYCouponPricer> pricer) { underlying_->set_pricer(std::move(pricer)); }

    bool is_capped() const noexcept { return is_capped_; }
    bool is_floored() const noexcept { return is_floored_; }
    // The stored levels, 0 where none applies.
    double cap() const noexcept { return cap_; }
    double floor() const noexcept { return floor_; }
    double effective_cap() const noexcept { return (cap_ - underlying_->spread()) / underlying_->gearing(); }
    double effective_floor() const noexcept { return (floor_ - underlying_->spread()) / underlying_->gearing(); }
    const std::shared_ptr<YoYInflationCoupon>& underlying() const noexcept { return underlying_; }

  private:
    double cap_ = 0.0;
    double floor_ = 0.0;
    std::shared_ptr<YoYInflationCoupon> underlying_;
    bool is_capped_ = false;
    bool is_floored_ = false;
};

}  // namespace kestrone
