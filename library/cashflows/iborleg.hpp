#pragma once
// The builder of IBOR legs.
//
// One `IborCoupon` per schedule period, with per-period notionals, fixing
// days, gearings and spreads (the last entry of each list repeats; an empty
// list of fixing days, gearings or spreads means the index's fixing days, 1
// and 0), payment dates rolled on a payment calendar after an optional lag
// of business days, optional ex-coupon dates counted back from the payment
// dates, and an `IborCouponPricer` of its own on every coupon.
//
// Stub periods accrue against a notional regular period when the schedule
// has a tenor and flags the period irregular: the first period's reference
// period starts one tenor before its end, the last period's ends one tenor
// after its start (both for a single period), rolled on the schedule's
// calendar with its convention and no end-of-month rule.
//
// Cap and floor strikes are only counted: a leg given any is built without
// pricers, so its coupons' rates fail with "pricer not set" until one is set.
//
// The builder is a value: setters replace one field and return the builder,
// so a leg reads `IborLeg(schedule, euribor).with_notional(1e6)
// .with_spread(0.001).build()`.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "cashflows/cashflow.hpp"
#include "cashflows/cashflowvectors.hpp"
#include "cashflows/iborcoupon.hpp"
#include "indexes/iborindex.hpp"
#include "time/calendar.hpp"
#include "time/daycounter.hpp"
#include "time/period.hpp"
#include "time/schedule.hpp"

namespace kestrone {

class IborLeg {
  public:
    // Payments on the schedule's calendar, Following, no lag; fixings rolled
    // Preceding; no ex-coupon period (its calendar the null one, Following,
    // no end-of-month rule); the index's day counter.
    IborLeg(Schedule schedule, std::shared_ptr<IborIndex> index);

    IborLeg& with_notionals(std::vector<double> notionals);
    IborLeg& with_notional(double notional) { return with_notionals({notional}); }
    IborLeg& with_fixing_days(std::vector<std::uint32_t> fixing_days);
    IborLeg& with_fixing_days(std::uint32_t fixing_days) {
        return with_fixing_days(std::vector<std::uint32_t>{fixing_days});
    }
    IborLeg& with_gearings(std::vector<double> gearings);
    IborLeg& with_gearing(double gearing) { return with_gearings({gearing}); }
    IborLeg& with_spreads(std::vector<double> spreads);
    IborLeg& with_spread(double spread) { return with_spreads({spread}); }
    IborLeg& with_caps(std::vector<double> strikes);
    IborLeg& with_floors(std::vector<double> strikes);
    // The coupons' accrual day counter in place of the index's.
    IborLeg& with_payment_day_counter(DayCounter day_counter);
    IborLeg& with_payment_calendar(Calendar calendar);
    IborLeg& with_payment_adjustment(BusinessDayConvention convention);
    // Business days of the payment calendar from the accrual end.
    IborLeg& with_payment_lag(std::int32_t days);
    // Rolls a fixing date that lands on a holiday of the fixing calendar.
    IborLeg& with_fixing_convention(BusinessDayConvention convention);
    // A coupon goes ex-coupon `period` before its payment date, counted on
    // `calendar` with `adjustment` and the end-of-month rule.
    IborLeg& with_ex_coupon_period(Period period, Calendar calendar, BusinessDayConvention adjustment,
                                   bool end_of_month = false);

    // The coupons in schedule order. Checks, in this order: "no notional
    // given", "schedule with {} date(s) spans no period", then "too many
    // notionals ({}), only {} required" and its gearings, spreads, caps and
    // floors variants (the list's length, then the number of periods). The
    // list of fixing days may be of any length. A coupon's own failure
    // ("Null gearing not allowed") ends the build.
    std::vector<std::shared_ptr<IborCoupon>> build() const;
    // The coupons shared as cash flows, order kept.
    static Leg into_leg(const std::vector<std::shared_ptr<IborCoupon>>& coupons);

  private:
    Schedule schedule_;
    std::shared_ptr<IborIndex> index_;
    std::vector<double> notionals_;
    std::vector<std::uint32_t> fixing_days_;
    std::vector<double> gearings_;
    std::vector<double> spreads_;
    std::vector<double> caps_;
    std::vector<double> floors_;
    LegPaymentRules payment_;
    std::optional<DayCounter> payment_day_counter_;
    BusinessDayConvention fixing_convention_ = BusinessDayConvention::Preceding;
};

}  // namespace kestrone
