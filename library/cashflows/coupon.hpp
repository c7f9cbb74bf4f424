#pragma once
// Coupons: cash flows that accrue a rate on a nominal over a period.
//
// Every coupon holds a `CouponBase`, the dates and nominal that all coupon
// kinds share, and answers the period and accrual questions from it and its
// day counter in one way, written here once. A coupon kind supplies only its
// observable, amount, rate, day counter and accrued amount.
//
// Accrual follows the ex-coupon convention: from the ex-coupon date on, the
// holder is no longer paid the coupon, so the accrued period (and amount) is
// negative, minus what still accrues up to the accrual end.

#include <cstdint>
#include <optional>

#include "cashflows/cashflow.hpp"
#include "time/date.hpp"
#include "time/daycounter.hpp"

namespace kestrone {

struct CouponBase {
    // None when the leg has no ex-coupon period.
    std::optional<Date> ex_coupon_date;
    double nominal = 0.0;
    Date payment_date;
    Date accrual_start_date;
    Date accrual_end_date;
    // The period handed to the day counter: a stub's notional regular
    // period, the accrual period itself for a regular one.
    Date reference_period_start;
    Date reference_period_end;
};

class Coupon : public CashFlow {
  public:
    const CouponBase& base() const noexcept { return base_; }

    virtual double rate() const = 0;
    // The convention the coupon accrues with.
    virtual const DayCounter& day_counter() const = 0;
    // The amount accrued at `date`; 0 outside (accrual start, payment date].
    virtual double accrued_amount(Date date) const = 0;

    Date date() const final { return base_.payment_date; }
    std::optional<Date> ex_coupon_date() const final { return base_.ex_coupon_date; }
    const Coupon* as_coupon() const noexcept final { return this; }

    double nominal() const noexcept { return base_.nominal; }
    Date accrual_start_date() const noexcept { return base_.accrual_start_date; }
    Date accrual_end_date() const noexcept { return base_.accrual_end_date; }
    Date reference_period_start() const noexcept { return base_.reference_period_start; }
    Date reference_period_end() const noexcept { return base_.reference_period_end; }

    // The year fraction and day count of the whole accrual period.
    double accrual_period() const;
    std::int32_t accrual_days() const;
    // Whether the coupon trades ex-coupon at `date`: it has an ex-coupon date
    // on or before it.
    bool is_ex_coupon(Date date) const noexcept {
        return base_.ex_coupon_date.has_value() && *base_.ex_coupon_date <= date;
    }
    // Accrued up to `date`, capped at the accrual end; 0 outside (accrual
    // start, payment date]. Ex-coupon, the period is minus the year fraction
    // from `date` to the accrual end (0 past it). Days ignore the ex-coupon
    // rule.
    double accrued_period(Date date) const;
    std::int32_t accrued_days(Date date) const;

  protected:
    explicit Coupon(CouponBase base) noexcept : base_(base) {}

    // Inside (accrual start, payment date], where a coupon has accrued.
    bool accrues_at(Date date) const noexcept {
        return date > base_.accrual_start_date && date <= base_.payment_date;
    }

  private:
    CouponBase base_;
};

}  // namespace kestrone
