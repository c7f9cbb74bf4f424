#pragma once
// Floating-rate coupons: coupons whose rate is gearing x an index fixing +
// spread, the fixing read from the index's fixing store or forecast from its
// forwarding curve.
//
// The rate comes from a pluggable pricer (`couponpricer.hpp`), installed
// after construction; until then the rate and amount fail with "pricer not
// set". The coupon itself caches nothing: every rate is computed afresh.
//
// The fixing date is derived on every call, never stored, so that holidays
// added to the fixing calendar later are seen: the fixing calendar moved back
// `fixing_days` business days from the accrual start (the accrual end when
// in arrears), rolled by the fixing convention when that lands on a holiday.
//
// The coupon observes its index, the evaluation date of the index's
// settings and its pricer, and passes their notifications on to its own
// observers: a new fixing, a relinked forwarding curve, a new evaluation date
// or a new pricer reaches whatever values the coupon.

#include <cstdint>
#include <memory>
#include <optional>

#include "cashflows/coupon.hpp"
#include "cashflows/couponpricer.hpp"
#include "indexes/interestrateindex.hpp"
#include "time/calendar.hpp"

namespace kestrone {

class FloatingRateCoupon : public Coupon {
  public:
    // Fixing days, day counter and reference period default to the index's
    // fixing days, the index's day counter and the accrual period. Throws
    // "Null gearing not allowed" for a gearing of exactly zero (NaN passes).
    FloatingRateCoupon(Date payment_date, double nominal, Date start_date, Date end_date,
                       std::optional<std::uint32_t> fixing_days, std::shared_ptr<InterestRateIndex> index,
                       double gearing = 1.0, double spread = 0.0,
                       std::optional<Date> reference_period_start = std::nullopt,
                       std::optional<Date> reference_period_end = std::nullopt,
                       std::optional<DayCounter> day_counter = std::nullopt, bool is_in_arrears = false,
                       std::optional<Date> ex_coupon_date = std::nullopt,
                       BusinessDayConvention fixing_convention = BusinessDayConvention::Preceding);

    Observable& observable() const override { return *observable_; }
    // The pricer's rate after `initialize` with this coupon.
    double rate() const override;
    // rate x accrual period x nominal.
    double amount() const override;
    const DayCounter& day_counter() const override { return day_counter_; }
    // accrued period x (nominal x rate); 0 outside (accrual start, payment
    // date], where the rate is not computed.
    double accrued_amount(Date date) const override;

    // Moves the coupon's observation from the old pricer to the new one and
    // notifies the coupon's observers.
    void set_pricer(std::shared_ptr<FloatingRateCouponPricer> pricer);
    const std::shared_ptr<FloatingRateCouponPricer>& pricer() const noexcept { return pricer_; }

    const std::shared_ptr<InterestRateIndex>& index() const noexcept { return index_; }
    // A copy of the index's fixing calendar, taken at construction.
    const Calendar& fixing_calendar() const noexcept { return fixing_calendar_; }
    double gearing() const noexcept { return gearing_; }
    double spread() const noexcept { return spread_; }
    std::uint32_t fixing_days() const noexcept { return fixing_days_; }
    bool is_in_arrears() const noexcept { return is_in_arrears_; }
    BusinessDayConvention fixing_convention() const noexcept { return fixing_convention_; }
    // A coupon that fixes on more than one date (an overnight coupon) gives
    // its last.
    virtual Date fixing_date() const {
        return fixing_date_from(fixing_calendar_, fixing_anchor(), fixing_days_, fixing_convention_);
    }
    // The date the fixing is counted back from: the accrual end in arrears,
    // the accrual start otherwise.
    Date fixing_anchor() const noexcept { return is_in_arrears_ ? accrual_end_date() : accrual_start_date(); }
    // `calendar` moved back `fixing_days` business days from `anchor`; with
    // no fixing days the anchor rolled by `convention`.
    static Date fixing_date_from(const Calendar& calendar, Date anchor, std::uint32_t fixing_days,
                                 BusinessDayConvention convention);

  private:
    // The gearing is checked before anything else is built.
    double gearing_;
    double spread_;
    std::shared_ptr<InterestRateIndex> index_;
    DayCounter day_counter_;
    Calendar fixing_calendar_;
    std::shared_ptr<Observable> observable_;
    std::shared_ptr<CallbackObserver> index_observer_;
    std::shared_ptr<FloatingRateCouponPricer> pricer_;
    std::uint32_t fixing_days_;
    bool is_in_arrears_;
    BusinessDayConvention fixing_convention_;
};

}  // namespace kestrone
