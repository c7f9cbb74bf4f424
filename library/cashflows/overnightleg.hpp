#pragma once
// The builder of overnight legs.
//
// One `OvernightIndexedCoupon` per schedule period, with per-period notionals,
// gearings and spreads (the last entry of each list repeats; an empty list of
// gearings or spreads means 1 and 0), payment dates rolled on a payment
// calendar after an optional lag of business days, and one averaging for all
// coupons. The coupons have no ex-coupon dates.
//
// Stub periods accrue against a notional regular period when the schedule
// has a tenor and flags the period irregular: the first period's reference
// period starts one tenor before its end, the last period's ends one tenor
// after its start (both for a single period), rolled on the schedule's
// calendar with the payment adjustment and no end-of-month rule.
//
// The builder is a value: setters replace one field and return the builder,
// so a leg reads `OvernightLeg(schedule, estr).with_notional(1e6)
// .with_averaging(RateAveraging::Simple).build()`.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "cashflows/cashflow.hpp"
#include "cashflows/cashflowvectors.hpp"
#include "cashflows/overnightindexedcoupon.hpp"
#include "cashflows/rateaveraging.hpp"
#include "indexes/iborindex.hpp"
#include "time/calendar.hpp"
#include "time/daycounter.hpp"
#include "time/schedule.hpp"

namespace kestrone {

class OvernightLeg {
  public:
    // Payments on the schedule's calendar, Following, no lag; the index's day
    // counter; compounded daily rates, the spread added to the compounded
    // rate.
    OvernightLeg(Schedule schedule, std::shared_ptr<OvernightIndex> index);

    OvernightLeg& with_notionals(std::vector<double> notionals);
    OvernightLeg& with_notional(double notional) { return with_notionals({notional}); }
    OvernightLeg& with_gearings(std::vector<double> gearings);
    OvernightLeg& with_gearing(double gearing) { return with_gearings({gearing}); }
    OvernightLeg& with_spreads(std::vector<double> spreads);
    OvernightLeg& with_spread(double spread) { return with_spreads({spread}); }
    // The coupons' accrual day counter in place of the index's.
    OvernightLeg& with_payment_day_counter(DayCounter day_counter);
    OvernightLeg& with_payment_calendar(Calendar calendar);
    // Rolls payment dates and the ends of stub reference periods.
    OvernightLeg& with_payment_adjustment(BusinessDayConvention convention);
    // Business days of the payment calendar from the accrual end.
    OvernightLeg& with_payment_lag(std::int32_t days);
    OvernightLeg& with_averaging(RateAveraging averaging);
    // Compounds the spread with every daily fixing (compounded coupons only).
    OvernightLeg& with_include_spread(bool include_spread);

    // The coupons in schedule order. Checks, in this order: "no notional
    // given", "schedule with {} date(s) spans no period", then "too many
    // notionals ({}), only {} required" and its gearings and spreads variants
    // (the list's length, then the number of periods). A coupon's own
    // failure ends the build.
    std::vector<std::shared_ptr<OvernightIndexedCoupon>> build() const;
    // The coupons shared as cash flows, order kept.
    static Leg into_leg(const std::vector<std::shared_ptr<OvernightIndexedCoupon>>& coupons);

  private:
    Schedule schedule_;
    std::shared_ptr<OvernightIndex> index_;
    std::vector<double> notionals_;
    std::vector<double> gearings_;
    std::vector<double> spreads_;
    LegPaymentRules payment_;
    std::optional<DayCounter> payment_day_counter_;
    RateAveraging averaging_ = RateAveraging::Compound;
    bool include_spread_ = false;
};

}  // namespace kestrone
