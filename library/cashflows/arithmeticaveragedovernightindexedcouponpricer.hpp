#pragma once
// The pricer that averages an overnight coupon's daily fixings, each weighted
// by its accrual fraction:
//   gearing x (sum_i r_i span_i) / X + spread,
// X the coupon's accrual fraction for its rate, its accrued period for the
// rate up to a date. Every day not yet fixed is forecast on its own from the
// index, with no convexity correction: there is no discount-ratio shortcut
// for a sum. Caches nothing.

#include <memory>

#include "cashflows/couponpricer.hpp"
#include "cashflows/overnightindexedcouponpricer.hpp"
#include "indexes/iborindex.hpp"

namespace kestrone {

class ArithmeticAveragedOvernightIndexedCouponPricer final : public OvernightIndexedCouponPricer {
  public:
    // `accrual`: the coupon's accrual fraction, the divisor of its rate.
    ArithmeticAveragedOvernightIndexedCouponPricer(std::shared_ptr<const OvernightIndex> index,
                                                   std::shared_ptr<const OvernightFixingSchedule> schedule,
                                                   double gearing, double spread, double accrual);

    // The average over the whole accrual period, divided by the accrual.
    double swaplet_rate() const override;
    // Refused: the rate reads the whole daily schedule, not one fixing.
    double swaplet_rate_for(const FixingResult& fixing) const override;
    // Refused: overnight coupons carry no optionlets.
    double caplet_rate(double effective_cap, const FixingResult& fixing) const override;
    double floorlet_rate(double effective_floor, const FixingResult& fixing) const override;

    // gearing x (sum of the daily rates x their accrual up to `d`) /
    // `divisor` + spread. Needs an evaluation date ("no evaluation date set:
    // an overnight coupon needs a reference date") and a `d` after the
    // accrual start ("no accrual up to {}: the overnight coupon accrues from
    // {}"); forecasts come from the index, with its errors.
    double averaged_rate(Date d, double divisor) const;

    double accrual() const noexcept { return accrual_; }

  private:
    double accrual_;
};

}  // namespace kestrone
