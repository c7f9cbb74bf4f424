#pragma once
// The coupon that pays a fixed interest rate on its nominal.
//
// The rate compounds by its own convention over the day counter's year
// fraction of the accrual period: the amount is (compound factor - 1) times
// the nominal, which for Simple compounding is the familiar rate x period x
// nominal. The accrued amount compounds the same way over the accrued part
// of the period; it is not the full amount prorated.

#include "cashflows/coupon.hpp"
#include "interestrate.hpp"

namespace kestrone {

class FixedRateCoupon final : public Coupon {
  public:
    // Takes the record and the rate as given; the leg builder checks them.
    FixedRateCoupon(CouponBase base, InterestRate rate) noexcept;

    // Never notified: the coupon never changes.
    Observable& observable() const override { return observable_; }
    // Throws "d1 ({}) later than d2 ({})" for an accrual end before the start.
    double amount() const override;
    double rate() const override { return rate_.rate(); }
    // The rate's day counter.
    const DayCounter& day_counter() const override { return rate_.day_counter(); }
    double accrued_amount(Date date) const override;

    const InterestRate& interest_rate() const noexcept { return rate_; }

  private:
    InterestRate rate_;
    mutable Observable observable_;
};

}  // namespace kestrone
