#pragma once
// The builder of year-on-year inflation legs.
//
// One `YoYInflationCoupon` per schedule period, all observing one index with
// one observation lag and interpolation, with per-period notionals, gearings,
// spreads, caps and floors (entry i for period i, the last entry for every
// later period, the default for an empty list) and one number of fixing days
// for every period. Payment dates are the accrual ends rolled on the payment
// calendar; stub periods accrue against their notional regular periods,
// rolled by the schedule's convention without the end-of-month rule.
//
// The coupons come in three forms: plain, each with its own default swaplet
// pricer (`coupons`, without caps or floors); wrapped with their caps and
// floors and without a pricer, which the caller installs (an optionlet
// pricer); or as a `Leg` of whichever applies (`build`). A leg with caps or
// floors thus fails with "pricer not set" until a pricer is installed. Every
// call builds new coupons; the builder keeps only its settings, and every
// check runs before any coupon is built.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "cashflows/capflooredyoyinflationcoupon.hpp"
#include "cashflows/cashflow.hpp"
#include "cashflows/yoyinflationcoupon.hpp"
#include "indexes/inflationindex.hpp"
#include "time/calendar.hpp"
#include "time/daycounter.hpp"
#include "time/period.hpp"
#include "time/schedule.hpp"

namespace kestrone {

class YoYInflationLeg {
  public:
    // Payments rolled ModifiedFollowing; no notional and no payment day
    // counter yet (both required), no fixing days, gearing 1, spread 0.
    YoYInflationLeg(Schedule schedule, Calendar payment_calendar, std::shared_ptr<YoYInflationIndex> index,
                    Period observation_lag, CpiInterpolationType interpolation);

    YoYInflationLeg& with_notionals(std::vector<double> notionals);
    YoYInflationLeg& with_notional(double notional) { return with_notionals({notional}); }
    YoYInflationLeg& with_fixing_days(std::int32_t fixing_days);
    YoYInflationLeg& with_gearings(std::vector<double> gearings);
    YoYInflationLeg& with_gearing(double gearing) { return with_gearings({gearing}); }
    YoYInflationLeg& with_spreads(std::vector<double> spreads);
    YoYInflationLeg& with_spread(double spread) { return with_spreads({spread}); }
    YoYInflationLeg& with_caps(std::vector<double> caps);
    YoYInflationLeg& with_floors(std::vector<double> floors);
    YoYInflationLeg& with_payment_day_counter(DayCounter day_counter);
    YoYInflationLeg& with_payment_adjustment(BusinessDayConvention convention);

    // The plain coupons, each with a fresh `DefaultYoYSwapletPricer` unless
    // caps or floors are given. Checks, in this order: "no payment daycounter
    // given", "no notional given", "schedule with {} date(s) spans no
    // period", then "too many {} ({}), only {} required" for notionals,
    // gearings, spreads, caps and floors.
    std::vector<std::shared_ptr<YoYInflationCoupon>> coupons() const;
    // The coupons wrapped with the period's cap and floor (none for an empty
    // list), without a pricer; the checks above, then the first wrapping
    // failure ("cap level ({}) less than floor level ({})").
    std::vector<std::shared_ptr<CappedFlooredYoYInflationCoupon>> capped_floored_coupons() const;
    // The wrapped coupons when caps or floors are given, else the plain
    // ones, as cash flows.
    Leg build() const;

  private:
    std::vector<std::shared_ptr<YoYInflationCoupon>> plain_coupons() const;

    Schedule schedule_;
    std::vector<double> notionals_;
    std::int32_t fixing_days_ = 0;
    std::vector<double> gearings_;
    std::vector<double> spreads_;
    std::vector<double> caps_;
    std::vector<double> floors_;
    Period observation_lag_;
    Calendar payment_calendar_;
    std::shared_ptr<YoYInflationIndex> index_;
    std::optional<DayCounter> payment_day_counter_;
    CpiInterpolationType interpolation_;
    BusinessDayConvention payment_adjustment_ = BusinessDayConvention::ModifiedFollowing;
};

}  // namespace kestrone
