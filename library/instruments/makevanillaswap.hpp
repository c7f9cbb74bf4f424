#pragma once
// The market-convention builder of vanilla swaps.
//
// From a swap tenor and an IBOR index it derives the start date (the spot
// date of the evaluation date, moved by a forward start), the end date, both
// schedules (generated backward), the fixed leg's tenor and day counter by the
// index's currency, and builds a payer swap at the given fixed rate or, with
// none, at its par rate, with a discounting swap engine attached: on the
// builder's discounting curve, else on the index's forwarding curve.
//
// Currency defaults of the fixed leg: EUR annual on 30/360 (Bond Basis), USD
// annual on Actual/360; other currencies need both set.
//
// The builder is a value: setters replace one field and return the builder,
// and `build` leaves it usable again. Dates are derived when building, so a
// later move of the evaluation date does not move a built swap.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "cashflows/iborcoupon.hpp"
#include "handle.hpp"
#include "indexes/iborindex.hpp"
#include "instruments/vanillaswap.hpp"
#include "settings.hpp"
#include "termstructures/yieldtermstructure.hpp"
#include "time/calendar.hpp"
#include "time/date.hpp"
#include "time/daycounter.hpp"
#include "time/period.hpp"

namespace kestrone {

// The date rules that the swap builders share. Spot is `settlement_days`
// business days of `calendar` after the evaluation date rolled Following.
Date swap_spot_date(const Calendar& calendar, Date evaluation_date, std::int32_t settlement_days);
// `forward_start` after spot by plain date arithmetic, rolled Preceding when
// it goes back and Following when it goes forward; spot itself for a zero
// forward start.
Date swap_forward_start_date(const Calendar& calendar, Date spot, Period forward_start);
// `start` plus `tenor` by plain date arithmetic; with `end_of_month`, a start
// at its month's end on `calendar` and a positive tenor in months or years,
// the end is moved to its month's last business day.
Date swap_end_date(const Calendar& calendar, Date start, Period tenor, bool end_of_month);

class MakeVanillaSwap {
  public:
    // Nominal 1; both calendars the index's fixing calendar; the fixed leg
    // rolled ModifiedFollowing, the floating leg by the index's convention;
    // no end-of-month rule on either schedule.
    MakeVanillaSwap(Period swap_tenor, std::shared_ptr<IborIndex> index, std::optional<double> fixed_rate,
                    Period forward_start, std::shared_ptr<Settings> settings);

    // Business days from the evaluation date to spot, on the floating
    // calendar; without, the index's value date of the evaluation date.
    MakeVanillaSwap& with_settlement_days(std::uint32_t days);
    // The start date itself, unadjusted, in place of spot and forward start.
    MakeVanillaSwap& with_effective_date(Date date);
    // The end date itself, in place of start plus tenor.
    MakeVanillaSwap& with_termination_date(Date date);
    MakeVanillaSwap& with_nominal(double nominal);
    MakeVanillaSwap& with_fixed_leg_tenor(Period tenor);
    MakeVanillaSwap& with_fixed_leg_calendar(Calendar calendar);
    MakeVanillaSwap& with_fixed_leg_convention(BusinessDayConvention convention);
    MakeVanillaSwap& with_fixed_leg_termination_convention(BusinessDayConvention convention);
    MakeVanillaSwap& with_fixed_leg_end_of_month(bool flag);
    MakeVanillaSwap& with_fixed_leg_day_count(DayCounter day_counter);
    // Also the calendar of the start and end date rules.
    MakeVanillaSwap& with_floating_leg_calendar(Calendar calendar);
    MakeVanillaSwap& with_floating_leg_convention(BusinessDayConvention convention);
    MakeVanillaSwap& with_floating_leg_termination_convention(BusinessDayConvention convention);
    // Also moves the end date to its month's end when the start is at its
    // month's end and the tenor is a positive number of months or years.
    MakeVanillaSwap& with_floating_leg_end_of_month(bool flag);
    MakeVanillaSwap& with_discounting_term_structure(Handle<YieldTermStructure> discount);
    // Indexed coupons are the opposite of the settings' at-par coupons; the
    // coupon mode cannot be chosen per swap, so the builder accepts only the
    // flag that agrees with the settings, and then it changes nothing.
    MakeVanillaSwap& with_indexed_coupons(bool flag);

    // Checks, in this order: "cannot set both an explicit effective date and
    // settlement days; use one or the other"; the coupon-mode conflict; "no
    // evaluation date set: MakeVanillaSwap needs a reference date to derive
    // the start date" when the start date needs one; "unknown fixed leg
    // default tenor for {}", then "unknown fixed leg day counter for {}".
    // Errors of the index's value date, the legs and, at par, the valuation
    // of the swap at rate 0 pass through.
    VanillaSwap build() const;
    // The floating leg of the swap that `build` would make, without its
    // checks on settlement days and coupon mode.
    std::vector<std::shared_ptr<IborCoupon>> build_floating_leg() const;

  private:
    Date start_date() const;
    Date end_date(Date start) const;
    Schedule floating_schedule(Date start, Date end) const;
    VanillaSwap swap_at(double rate, Schedule fixed_schedule, Schedule float_schedule,
                        const DayCounter& fixed_day_count) const;

    Period swap_tenor_;
    Period forward_start_;
    std::shared_ptr<IborIndex> index_;
    std::shared_ptr<Settings> settings_;
    std::optional<double> fixed_rate_;
    std::optional<std::uint32_t> settlement_days_;
    std::optional<Date> effective_date_;
    std::optional<Date> termination_date_;
    std::optional<Period> fixed_leg_tenor_;
    std::optional<DayCounter> fixed_leg_day_count_;
    std::optional<Handle<YieldTermStructure>> discounting_term_structure_;
    std::optional<bool> indexed_coupons_;
    Calendar fixed_calendar_;
    Calendar floating_calendar_;
    double nominal_ = 1.0;
    BusinessDayConvention fixed_convention_ = BusinessDayConvention::ModifiedFollowing;
    BusinessDayConvention fixed_termination_convention_ = BusinessDayConvention::ModifiedFollowing;
    BusinessDayConvention floating_convention_;
    BusinessDayConvention floating_termination_convention_;
    bool fixed_end_of_month_ = false;
    bool floating_end_of_month_ = false;
};

}  // namespace kestrone
