#pragma once
// The market-convention builder of overnight-indexed swaps.
//
// From a swap tenor and an overnight index it derives the start date (the
// spot date of the evaluation date, moved by a forward start, on the index's
// fixing calendar), the end date, one schedule for both legs (annual and
// generated backward by default), and builds a payer swap at the given fixed
// rate or, with none, at its par rate, with a discounting swap engine
// attached: on the builder's discounting curve, else on the index's
// forwarding curve. The engine counts flows paid on its settlement date as
// paid, unless the settings' `include_todays_cash_flows` decides otherwise on
// the evaluation date.
//
// Spot is the evaluation date rolled Following and advanced by the settlement
// days: by default 0 for a SONIA index, 1 for CORRA (whole family names,
// ASCII case ignored), 2 for any other. The end-of-month rule, unless set,
// holds when the start is at its month's end on the calendar.
//
// Lookback, lockout, observation shift and telescopic value dates are
// recognised but not supported: any value other than the default is refused.
//
// The builder is a value: setters replace one field and return the builder,
// and `build` leaves it usable again. Dates are derived when building, so a
// later move of the evaluation date does not move a built swap.

#include <cstdint>
#include <memory>
#include <optional>

#include "cashflows/rateaveraging.hpp"
#include "handle.hpp"
#include "indexes/iborindex.hpp"
#include "instruments/fixedvsfloatingswap.hpp"
#include "instruments/overnightindexedswap.hpp"
#include "settings.hpp"
#include "termstructures/yieldtermstructure.hpp"
#include "time/calendar.hpp"
#include "time/date.hpp"
#include "time/dategeneration.hpp"
#include "time/daycounter.hpp"
#include "time/period.hpp"

namespace kestrone {

class MakeOIS {
  public:
    // Nominal 1, no spread, annual payments without lag, compounded
    // coupons; schedules ModifiedFollowing and backward, payments
    // Following.
    MakeOIS(Period swap_tenor, std::shared_ptr<OvernightIndex> overnight_index, std::optional<double> fixed_rate,
            Period forward_start, std::shared_ptr<Settings> settings);

    // The start date itself, unadjusted, in place of spot and forward start.
    MakeOIS& with_effective_date(Date date);
    // Business days of the fixing calendar from the evaluation date to spot.
    MakeOIS& with_settlement_days(std::int32_t days);
    // The end date itself, in place of start plus tenor.
    MakeOIS& with_termination_date(Date date);
    // Refused when building.
    MakeOIS& with_lookback_days(std::int32_t days);
    // Both legs' one nominal.
    MakeOIS& with_nominal(double nominal);
    MakeOIS& with_overnight_leg_spread(double spread);
    MakeOIS& with_fixed_leg_day_count(DayCounter day_counter);
    MakeOIS& with_discounting_term_structure(Handle<YieldTermStructure> discount);
    // Of both legs' payments, in place of the fixing calendar.
    MakeOIS& with_payment_calendar(Calendar calendar);
    // Business days of the payment calendar after each accrual end.
    MakeOIS& with_payment_lag(std::int32_t days);
    // Refused, unless 0, when building.
    MakeOIS& with_lockout_days(std::int32_t days);
    // The tenor of both schedules.
    MakeOIS& with_payment_frequency(Frequency frequency);
    MakeOIS& with_averaging_method(RateAveraging averaging);
    // Refused, unless false, when building.
    MakeOIS& with_telescopic_value_dates(bool flag);
    MakeOIS& with_observation_shift(bool flag);
    MakeOIS& with_type(SwapType type);
    MakeOIS& with_end_of_month(bool flag);
    // Rolls the overnight coupons' payment dates.
    MakeOIS& with_payment_adjustment(BusinessDayConvention convention);
    // Rolls the schedules' dates, and the fixed coupons' payment dates.
    MakeOIS& with_convention(BusinessDayConvention convention);
    MakeOIS& with_termination_date_convention(BusinessDayConvention convention);
    MakeOIS& with_rule(DateGeneration rule);

    // Refuses, in this order, telescopic value dates, lookback days, lockout
    // days and the observation shift ("MakeOIS: ... are not supported; only
    // the default ... is accepted"); then, when the start date needs one, "no
    // evaluation date set: MakeOIS needs a reference date to derive the
    // start date". Errors of the schedule, the legs and, at par, of the
    // valuation of the swap at rate 0 pass through.
    std::shared_ptr<OvernightIndexedSwap> build() const;

  private:
    Date start_date(const Calendar& calendar) const;
    std::int32_t spot_settlement_days() const;
    std::shared_ptr<OvernightIndexedSwap> swap_at(double rate, const Schedule& schedule,
                                                  const DayCounter& fixed_day_count) const;

    Period swap_tenor_;
    Period forward_start_;
    std::shared_ptr<OvernightIndex> overnight_index_;
    std::shared_ptr<Settings> settings_;
    std::optional<double> fixed_rate_;
    std::optional<Date> effective_date_;
    std::optional<std::int32_t> settlement_days_;
    std::optional<Date> termination_date_;
    std::optional<std::int32_t> lookback_days_;
    std::optional<DayCounter> fixed_leg_day_count_;
    std::optional<Handle<YieldTermStructure>> discounting_term_structure_;
    std::optional<Calendar> payment_calendar_;
    std::optional<bool> end_of_month_;
    double nominal_ = 1.0;
    double overnight_spread_ = 0.0;
    std::int32_t payment_lag_ = 0;
    std::int32_t lockout_days_ = 0;
    Frequency payment_frequency_ = Frequency::Annual;
    RateAveraging averaging_ = RateAveraging::Compound;
    SwapType type_ = SwapType::Payer;
    BusinessDayConvention payment_adjustment_ = BusinessDayConvention::Following;
    BusinessDayConvention convention_ = BusinessDayConvention::ModifiedFollowing;
    BusinessDayConvention termination_date_convention_ = BusinessDayConvention::ModifiedFollowing;
    DateGeneration rule_ = DateGeneration::Backward;
    bool telescopic_value_dates_ = false;
    bool apply_observation_shift_ = false;
};

}  // namespace kestrone
