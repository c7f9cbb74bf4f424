/*
 * Prices a fixed coupon by compounding its InterestRate over CouponBase dates, with the reference
 * period passed for stubs; the full amount and the accrued amount both work this way.
 */
#include "cashflows/fixedratecoupon.hpp"

#include <algorithm>
#include <utility>

namespace kestrone {

FixedRateCoupon::FixedRateCoupon(CouponBase base, InterestRate rate) noexcept
    : Coupon(base), rate_(std::move(rate)) {}

double FixedRateCoupon::amount() const {
    const CouponBase& b = base();
    return (rate_.compound_factor_between_dates(b.accrual_start_date, b.accrual_end_date, b.reference_period_start,
                                                b.reference_period_end) -
            1.0) *
           b.nominal;
}

double FixedRateCoupon::accrued_amount(Date date) const {
    if (!accrues_at(date)) return 0.0;
    const CouponBase& b = base();
    if (is_ex_coupon(date)) {
        // What the holder gives back: the interest from `date` to the accrual
        // end, none once the period is over.
        const double t = rate_.day_counter().year_fraction(date, std::max(b.accrual_end_date, date),
                                                           b.reference_period_start, b.reference_period_end);
        // The negated nominal makes the give-back negative. For example, Simple 4% over t = 0.25
        // gives (1.01 - 1) x -nominal = -0.01 x nominal.
        return (rate_.compound_factor(t) - 1.0) * -b.nominal;
    }
    // Before the ex-coupon date, this compounds from the accrual start to `date`, capped at the
    // accrual end once that has passed but payment has not.
    return (rate_.compound_factor_between_dates(b.accrual_start_date, std::min(b.accrual_end_date, date),
                                                b.reference_period_start, b.reference_period_end) -
            1.0) *
           b.nominal;
}

}  // namespace kestrone
