/*
 * Builds a fixed-rate coupon leg from a schedule and hands it to the base bond, then adds a single
 * redemption and sets the maturity to the schedule's end date. The leg is built inside the
 * base-class initializer, before the `Bond` constructor sorts it and registers its flows. The
 * redemption can only be added once that constructor has returned. The payment calendar falls back
 * on the schedule's calendar, and the same calendar serves both the bond's settlement days and the
 * coupons' payment dates.
 */
#include "instruments/bonds/fixedratebond.hpp"

#include <span>
#include <utility>

#include "cashflows/fixedrateleg.hpp"
#include "errors.hpp"

namespace kestrone {

namespace {

Leg coupon_leg(double face_amount, const Schedule& schedule, const std::vector<double>& coupons,
               const DayCounter& accrual_day_counter, BusinessDayConvention payment_convention,
               const Calendar& payment_calendar, const std::optional<Period>& ex_coupon_period,
               const Calendar& ex_coupon_calendar, BusinessDayConvention ex_coupon_convention,
               bool ex_coupon_end_of_month, const std::optional<DayCounter>& first_period_day_counter) {
    // A schedule without dates fails here, before the builder looks at it.
    static_cast<void>(schedule.end_date());
    FixedRateLeg builder(schedule);
    // Coupon rates are compounded simply; the frequency passed is annual.
    builder.with_notional(face_amount)
        .with_coupon_rates(coupons, accrual_day_counter, Compounding::Simple, Frequency::Annual)
        .with_payment_calendar(payment_calendar)
        .with_payment_adjustment(payment_convention);
    if (first_period_day_counter) builder.with_first_period_day_counter(*first_period_day_counter);
    if (ex_coupon_period)
        builder.with_ex_coupon_period(*ex_coupon_period, ex_coupon_calendar, ex_coupon_convention,
                                      ex_coupon_end_of_month);
    return FixedRateLeg::into_leg(builder.build());
}

}  // namespace

FixedRateBond::FixedRateBond(std::int32_t settlement_days, double face_amount, const Schedule& schedule,
                             const std::vector<double>& coupons, DayCounter accrual_day_counter,
                             BusinessDayConvention payment_convention, double redemption,
                             std::optional<Date> issue_date, std::optional<Calendar> payment_calendar,
                             std::optional<Period> ex_coupon_period, Calendar ex_coupon_calendar,
                             BusinessDayConvention ex_coupon_convention, bool ex_coupon_end_of_month,
                             std::optional<DayCounter> first_period_day_counter, std::shared_ptr<Settings> settings)
    : Bond(settlement_days, payment_calendar.value_or(schedule.calendar()), issue_date,
           coupon_leg(face_amount, schedule, coupons, accrual_day_counter, payment_convention,
                      payment_calendar.value_or(schedule.calendar()), ex_coupon_period, ex_coupon_calendar,
                      ex_coupon_convention, ex_coupon_end_of_month, first_period_day_counter),
           std::move(settings)),
      day_counter_(std::move(accrual_day_counter)),
      first_period_day_counter_(std::move(first_period_day_counter)),
      frequency_(schedule.has_tenor() ? Period::frequency(schedule.tenor()) : Frequency::NoFrequency) {
    const double price = redemption;
    // A one-element span over a local, so the single price is repeated for every fall of the
    // notional.
    add_redemptions(std::span<const double>(&price, 1));
    KS_REQUIRE(!cashflows().empty(), "bond with no cashflows!");
    // Every coupon carries `face_amount`, so the notional falls only once, to zero, and exactly
    // one redemption is expected.
    KS_REQUIRE(redemptions().size() == 1, "multiple redemptions created");
    // Replaces the base's maturity, which is the last flow's payment date, with the schedule's end
    // date; payment adjustment can make the two differ.
    maturity_date_ = schedule.end_date();
}

}  // namespace kestrone
