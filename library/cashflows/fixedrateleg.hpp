#pragma once
// The builder of fixed-rate legs.
//
// One `FixedRateCoupon` per schedule period, with a notional and a rate per
// period (the last entry of each list repeats), payment dates rolled on a
// payment calendar after an optional lag of business days, and optional
// ex-coupon dates counted back from the payment dates.
//
// Stub periods accrue against a notional regular period: when the schedule
// flags its first period irregular, the reference period starts one tenor
// before the first period's end; when it flags the last period irregular
// (or carries no flags at all), the reference period ends one tenor after
// the last period's start. Both are rolled on the schedule's calendar with
// its convention and end-of-month rule. A one-period leg only gets the
// first-period treatment.
//
// The builder is a value: setters replace one field and return the builder,
// so a leg reads `FixedRateLeg(schedule).with_notional(1e6).with_coupon_rate(
// 0.03, dc, Compounding::Simple, Frequency::Annual).build()`.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "cashflows/cashflow.hpp"
#include "cashflows/cashflowvectors.hpp"
#include "cashflows/fixedratecoupon.hpp"
#include "interestrate.hpp"
#include "time/calendar.hpp"
#include "time/daycounter.hpp"
#include "time/period.hpp"
#include "time/schedule.hpp"

namespace kestrone {

class FixedRateLeg {
  public:
    // Payments on the schedule's calendar, Following, no lag; no ex-coupon
    // period (its calendar the null one, Following, no end-of-month rule).
    explicit FixedRateLeg(Schedule schedule);

    FixedRateLeg& with_notionals(std::vector<double> notionals);
    FixedRateLeg& with_notional(double notional) { return with_notionals({notional}); }
    // One rate per period, all of one convention; throws "frequency not
    // allowed for this interest rate" for a compounded kind without a
    // frequency, leaving the builder as it was.
    FixedRateLeg& with_coupon_rates(std::span<const double> rates, const DayCounter& day_counter,
                                    Compounding compounding, Frequency frequency);
    FixedRateLeg& with_coupon_rate(double rate, const DayCounter& day_counter, Compounding compounding,
                                   Frequency frequency) {
        return with_coupon_rates(std::span<const double>(&rate, 1), day_counter, compounding, frequency);
    }
    // Replace the rates' day counter on the first coupon, and on the last
    // coupon of a leg of two or more.
    FixedRateLeg& with_first_period_day_counter(DayCounter day_counter);
    FixedRateLeg& with_last_period_day_counter(DayCounter day_counter);
    FixedRateLeg& with_payment_calendar(Calendar calendar);
    FixedRateLeg& with_payment_adjustment(BusinessDayConvention convention);
    // Business days of the payment calendar from the accrual end.
    FixedRateLeg& with_payment_lag(std::int32_t days);
    // A coupon goes ex-coupon `period` before its payment date, counted on
    // `calendar` with `adjustment` and the end-of-month rule.
    FixedRateLeg& with_ex_coupon_period(Period period, Calendar calendar, BusinessDayConvention adjustment,
                                        bool end_of_month = false);

    // The coupons in schedule order. Checks, in this order: "no coupon rates
    // given", "no notional given", "schedule with {} date(s) spans no
    // period"; a stub on a schedule without an end-of-month flag throws
    // "schedule carries no end-of-month flag, which its stub period needs".
    // Surplus list entries are ignored.
    std::vector<std::shared_ptr<FixedRateCoupon>> build() const;
    // The coupons shared as cash flows, order kept.
    static Leg into_leg(const std::vector<std::shared_ptr<FixedRateCoupon>>& coupons);

  private:
    std::shared_ptr<FixedRateCoupon> coupon(std::size_t period, Date start, Date end, Date reference_start,
                                            Date reference_end, const std::optional<DayCounter>& day_counter) const;

    Schedule schedule_;
    std::vector<double> notionals_;
    std::vector<InterestRate> coupon_rates_;
    LegPaymentRules payment_;
    std::optional<DayCounter> first_period_day_counter_;
    std::optional<DayCounter> last_period_day_counter_;
};

}  // namespace kestrone
