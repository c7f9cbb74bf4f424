/*
 * Builds a floating coupon whose rate comes from its pricer. rate hands the coupon to the pricer
 * through initialize, then asks for swaplet_rate, and amount and accrued_amount build on rate. One
 * forwarding observer relays notifications from the index, the evaluation date and the current
 * pricer to the coupon's own observable. Construction rejects a zero gearing and a null index.
 */
#include "cashflows/floatingratecoupon.hpp"

#include <utility>

#include "errors.hpp"

namespace kestrone {

namespace {

CouponBase floating_base(Date payment_date, double nominal, Date start_date, Date end_date,
                         std::optional<Date> reference_period_start, std::optional<Date> reference_period_end,
                         std::optional<Date> ex_coupon_date) {
    // Missing reference dates fall back to the accrual dates, so a regular period is its own
    // reference.
    return CouponBase{.ex_coupon_date = ex_coupon_date,
                      .nominal = nominal,
                      .payment_date = payment_date,
                      .accrual_start_date = start_date,
                      .accrual_end_date = end_date,
                      .reference_period_start = reference_period_start.value_or(start_date),
                      .reference_period_end = reference_period_end.value_or(end_date)};
}

double non_null_gearing(double gearing) {
    KS_REQUIRE(gearing != 0.0, "Null gearing not allowed");
    return gearing;
}

std::shared_ptr<InterestRateIndex> non_null_index(std::shared_ptr<InterestRateIndex> index) {
    KS_STOP_UNLESS(index != nullptr, "a floating-rate coupon needs an index");
    return index;
}

}  // namespace

FloatingRateCoupon::FloatingRateCoupon(Date payment_date, double nominal, Date start_date, Date end_date,
                                       std::optional<std::uint32_t> fixing_days,
                                       std::shared_ptr<InterestRateIndex> index, double gearing, double spread,
                                       std::optional<Date> reference_period_start,
                                       std::optional<Date> reference_period_end,
                                       std::optional<DayCounter> day_counter, bool is_in_arrears,
                                       std::optional<Date> ex_coupon_date,
                                       BusinessDayConvention fixing_convention)
    : Coupon(floating_base(payment_date, nominal, start_date, end_date, reference_period_start,
                           reference_period_end, ex_coupon_date)),
      gearing_(non_null_gearing(gearing)),
      spread_(spread),
      index_(non_null_index(std::move(index))),
      day_counter_(day_counter ? std::move(*day_counter) : index_->day_counter()),
      fixing_calendar_(index_->fixing_calendar()),
      observable_(std::make_shared<Observable>()),
      index_observer_(CallbackObserver::forwarding(observable_)),
      fixing_days_(fixing_days.value_or(static_cast<std::uint32_t>(index_->fixing_days()))),
      is_in_arrears_(is_in_arrears),
      fixing_convention_(fixing_convention) {
    // The index first, then the evaluation date.
    index_->observable().register_observer(index_observer_);
    index_->settings()->evaluation_date_observable().register_observer(index_observer_);
}

Date FloatingRateCoupon::fixing_date_from(const Calendar& calendar, Date anchor, std::uint32_t fixing_days,
                                          BusinessDayConvention convention) {
    // Counts fixing_days business days back from the anchor on the calendar. For example, two days
    // back from a Monday with no holidays lands on the previous Thursday.
    return calendar.advance(anchor, -static_cast<std::int32_t>(fixing_days), TimeUnit::Days, convention, false);
}

double FloatingRateCoupon::rate() const {
    KS_REQUIRE(pricer_ != nullptr, "pricer not set");
    // initialize must come right before swaplet_rate; otherwise a pricer shared with another
    // coupon would answer for whichever coupon it captured last.
    pricer_->initialize(*this);
    return pricer_->swaplet_rate();
}

// Uses the whole accrual period's year fraction; for example, 3% x 0.5 x 1,000,000 = 15,000.
double FloatingRateCoupon::amount() const { return rate() * accrual_period() * nominal(); }

double FloatingRateCoupon::accrued_amount(Date date) const {
    if (!accrues_at(date)) return 0.0;
    // accrued_period carries the ex-coupon sign, so the accrued amount turns negative from the
    // ex-coupon date on.
    return accrued_period(date) * (nominal() * rate());
}

void FloatingRateCoupon::set_pricer(std::shared_ptr<FloatingRateCouponPricer> pricer) {
    // The same observer leaves the old pricer before joining the new one, so the coupon follows
    // only its current pricer. The notify below then reports the possible rate change.
    if (pricer_) pricer_->observable().unregister_observer(*index_observer_);
    if (pricer) pricer->observable().register_observer(index_observer_);
    pricer_ = std::move(pricer);
    observable_->notify();
}

}  // namespace kestrone
