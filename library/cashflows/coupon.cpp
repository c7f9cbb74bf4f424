/*
 * Works out each coupon's accrual year fractions and day counts from its CouponBase dates and the
 * day counter its kind supplies. Year fractions also pass the reference period, so a stub is
 * measured against its notional regular period.
 */
#include "cashflows/coupon.hpp"

#include <algorithm>

namespace kestrone {

double Coupon::accrual_period() const {
    return day_counter().year_fraction(base_.accrual_start_date, base_.accrual_end_date,
                                       base_.reference_period_start, base_.reference_period_end);
}

std::int32_t Coupon::accrual_days() const {
    return day_counter().day_count(base_.accrual_start_date, base_.accrual_end_date);
}

double Coupon::accrued_period(Date date) const {
    if (!accrues_at(date)) return 0.0;
    const DayCounter& dc = day_counter();
    // Ex-coupon, std::max keeps the interval from running backwards, so past the accrual end this
    // gives zero. Three days before the end it gives minus those three days' year fraction.
    if (is_ex_coupon(date))
        return -dc.year_fraction(date, std::max(date, base_.accrual_end_date), base_.reference_period_start,
                                 base_.reference_period_end);
    return dc.year_fraction(base_.accrual_start_date, std::min(date, base_.accrual_end_date),
                            base_.reference_period_start, base_.reference_period_end);
}

std::int32_t Coupon::accrued_days(Date date) const {
    if (!accrues_at(date)) return 0;
    return day_counter().day_count(base_.accrual_start_date, std::min(date, base_.accrual_end_date));
}

}  // namespace kestrone
