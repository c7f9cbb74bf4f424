#pragma once
// The overnight-indexed coupon: a floating-rate coupon whose rate combines
// the daily fixings of an overnight index over its accrual period, compounded
// or averaged (`RateAveraging`), times gearing, plus spread.
//
// Every day of the period is scheduled and fixes on its own value date: there
// is no lookback, lockout, observation shift or telescopic value date, and the
// index's fixing days play no part. The day-by-day schedule
// (`overnightindexedcouponpricer.hpp`) is built once, at construction (its
// days listed on first use), and shared with the coupon's pricer, which is
// chosen by the averaging: the compounding or the arithmetic one. That
// pricer sits in the floating coupon's pricer slot, which gives the coupon
// its rate, and is kept by the coupon too, for the rate up to a date that
// the accrued amount needs.
//
// An averaged coupon divides by its accrual up to the date asked, which an
// ex-coupon period makes negative or zero; so it refuses an ex-coupon date,
// while a compounded coupon accepts one.

#include <memory>
#include <optional>
#include <span>

#include "cashflows/arithmeticaveragedovernightindexedcouponpricer.hpp"
#include "cashflows/floatingratecoupon.hpp"
#include "cashflows/overnightindexedcouponpricer.hpp"
#include "cashflows/rateaveraging.hpp"
#include "indexes/iborindex.hpp"

namespace kestrone {

class OvernightIndexedCoupon final : public FloatingRateCoupon {
  public:
    // Reference period and day counter default to the accrual period and the
    // index's day counter. Checks, in this order: "startDate must be less
    // than endDate", "Payment date cannot be earlier than accrual end date"
    // (a payment on the end date is fine), "ex-coupon date not supported
    // with arithmetic averaging" for `Simple` with an ex-coupon date,
    // "degenerate schedule", then the floating coupon's own checks ("Null
    // gearing not allowed").
    OvernightIndexedCoupon(Date payment_date, double nominal, Date start_date, Date end_date,
                           std::shared_ptr<OvernightIndex> index, double gearing = 1.0, double spread = 0.0,
                           std::optional<Date> reference_period_start = std::nullopt,
                           std::optional<Date> reference_period_end = std::nullopt,
                           std::optional<DayCounter> day_counter = std::nullopt,
                           RateAveraging averaging = RateAveraging::Compound, bool include_spread = false,
                           std::optional<Date> ex_coupon_date = std::nullopt);

    // accrued period at `date` x (nominal x the rate up to b), b the date
    // itself once the coupon trades ex-coupon, else the date capped at the
    // accrual end; 0 outside (accrual start, payment date], where no rate is
    // computed.
    double accrued_amount(Date date) const override;
    // The coupon's rate from the accrual start up to `date`: compounded up
    // to it, or averaged and divided by the accrued period at it (at the
    // accrual end for a later date, so that past the accrual end, also past
    // the payment date, it is the coupon's rate). A date on or before the
    // accrual start fails ("no accrual up to {}: the overnight coupon
    // accrues from {}").
    double average_rate(Date date) const;

    // The fixing date of the last day.
    Date fixing_date() const override { return schedule_->last_fixing_date(); }
    std::span<const Date> fixing_dates() const { return schedule_->fixing_dates(); }
    std::span<const Date> value_dates() const { return schedule_->value_dates(); }
    std::span<const Date> interest_dates() const { return schedule_->interest_dates(); }
    std::span<const double> dt() const { return schedule_->dt(); }
    const std::shared_ptr<const OvernightFixingSchedule>& fixing_schedule() const noexcept { return schedule_; }

    // The same object as `index()`.
    const std::shared_ptr<OvernightIndex>& overnight_index() const noexcept { return overnight_index_; }
    RateAveraging averaging() const noexcept { return averaging_; }
    bool include_spread() const noexcept { return include_spread_; }
    // The coupon's pricer as built, the one its averaging chose: the other
    // is null. The floating coupon's pricer slot holds the same object.
    const std::shared_ptr<const CompoundingOvernightIndexedCouponPricer>& compounding_pricer() const noexcept {
        return compounding_;
    }
    const std::shared_ptr<const ArithmeticAveragedOvernightIndexedCouponPricer>& arithmetic_pricer()
        const noexcept {
        return arithmetic_;
    }

  private:
    OvernightIndexedCoupon(std::shared_ptr<const OvernightFixingSchedule> schedule, Date payment_date,
                           double nominal, Date start_date, Date end_date,
                           const std::shared_ptr<OvernightIndex>& index,
                           double gearing, double spread, std::optional<Date> reference_period_start,
                           std::optional<Date> reference_period_end, std::optional<DayCounter> day_counter,
                           RateAveraging averaging, bool include_spread, std::optional<Date> ex_coupon_date);

    std::shared_ptr<OvernightIndex> overnight_index_;
    std::shared_ptr<const OvernightFixingSchedule> schedule_;
    std::shared_ptr<const CompoundingOvernightIndexedCouponPricer> compounding_;
    std::shared_ptr<const ArithmeticAveragedOvernightIndexedCouponPricer> arithmetic_;
    RateAveraging averaging_;
    bool include_spread_;
};

}  // namespace kestrone
