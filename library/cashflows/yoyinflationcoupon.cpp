/*
 * Implements the year-on-year coupon and the capture its pricers share. Each rate query hands the
 * coupon to its installed pricer, whose YoYSwapletCapture copies gearing, spread and accrual
 * period and reads the index fixing and, with a linked nominal curve, the payment discount, each
 * kept as a value or as the error it threw. Rate and price are then rebuilt from those captured
 * values, and the coupon relays notifications from its index, the evaluation date and its pricer
 * through its own observable.
 */
#include "cashflows/yoyinflationcoupon.hpp"

#include <utility>

#include "errors.hpp"

namespace kestrone {

namespace {

[[noreturn, gnu::cold]] void fail_no_pricer() { KS_FAIL("pricer not set"); }

}  // namespace

// Flat, or a date on the first day of its own period, reads only the lagged period's level, so
// asking about lagged is enough. Otherwise Linear also reads the next period, reached as the day
// after the lagged period ends: on a monthly index, lagged 15 March lies in March, so the index is
// asked about 1 April.
bool yoy_observation_reads_forecast(const YoYInflationIndex& index, Date date, Date lagged,
                                    CpiInterpolationType interpolation) {
    // The index asks about the period holding the date it is given.
    if (interpolation == CpiInterpolationType::Flat || date == inflation_period(date, index.frequency()).first)
        return index.needs_forecast(lagged);
    return index.needs_forecast(inflation_period(lagged, index.frequency()).second + 1);
}

// ---- YoYSwapletCapture

void YoYSwapletCapture::capture(const YoYInflationCoupon& coupon, const Handle<YieldTermStructure>& nominal_curve) {
    gearing_ = coupon.gearing();
    spread_ = coupon.spread();
    accrual_period_ = coupon.accrual_period();
    // The lambda runs inside FixingResult::of, which keeps either its value or its exception, so a
    // failing index does not make capture throw.
    fixing_ = FixingResult::of([&] { return coupon.index_fixing(); });
    // An empty handle also clears a discount left by an earlier coupon, so swaplet_price reports
    // the missing curve rather than a stale discount.
    if (nominal_curve.is_empty()) {
        discount_.reset();
        return;
    }
    discount_ = FixingResult::of([&] {
        const std::shared_ptr<YieldTermStructure> curve = nominal_curve.current_link();
        const Date payment = coupon.date();
        return curve->reference_date() < payment ? curve->discount_date(payment) : 1.0;
    });
}

double YoYSwapletCapture::fixing() const {
    if (!fixing_) [[unlikely]]
        KS_FAIL("pricer not initialized: no coupon captured");
    return fixing_->value();
}

double YoYSwapletCapture::swaplet_rate() const { return gearing_ * fixing() + spread_; }

double YoYSwapletCapture::swaplet_price() const {
    // Checked before the rate, so without a curve this error wins even if no coupon was captured;
    // rate 0.031, accrual 0.5 and discount 0.95 give 0.014725.
    if (!discount_) KS_FAIL("no nominal term structure provided");
    const double rate = swaplet_rate();
    return rate * accrual_period_ * discount_->value();
}

// ---- DefaultYoYSwapletPricer

DefaultYoYSwapletPricer::DefaultYoYSwapletPricer() : observable_(std::make_shared<Observable>()) {}

double DefaultYoYSwapletPricer::caplet_rate(double) const {
    KS_FAIL("this pricer needs a volatility surface to rate an optionlet");
}

double DefaultYoYSwapletPricer::floorlet_rate(double) const {
    KS_FAIL("this pricer needs a volatility surface to rate an optionlet");
}

// ---- YoYInflationCoupon

YoYInflationCoupon::YoYInflationCoupon(Date payment_date, double nominal, Date start_date, Date end_date,
                                       std::int32_t fixing_days, std::shared_ptr<YoYInflationIndex> index,
                                       Period observation_lag, CpiInterpolationType interpolation,
                                       DayCounter day_counter, double gearing, double spread,
                                       std::optional<Date> reference_period_start,
                                       std::optional<Date> reference_period_end)
    : Coupon(CouponBase{std::nullopt, nominal, payment_date, start_date, end_date,
                        reference_period_start.value_or(start_date), reference_period_end.value_or(end_date)}),
      index_(std::move(index)),
      observation_lag_(observation_lag),
      day_counter_(std::move(day_counter)),
      observable_(std::make_shared<Observable>()),
      observer_(CallbackObserver::forwarding(observable_)),
      gearing_(gearing),
      spread_(spread),
      fixing_days_(fixing_days),
      interpolation_(interpolation) {
    KS_STOP_UNLESS(index_ != nullptr, "a year-on-year inflation coupon needs an index");
    index_->observable().register_observer(observer_);
    index_->settings()->evaluation_date_observable().register_observer(observer_);
}

double YoYInflationCoupon::rate() const {
    if (!pricer_) [[unlikely]]
        fail_no_pricer();
    // Runs on every call, so a pricer shared with other coupons answers for this one.
    pricer_->initialize(*this);
    return pricer_->swaplet_rate();
}

double YoYInflationCoupon::amount() const { return rate() * accrual_period() * nominal(); }

double YoYInflationCoupon::accrued_amount(Date date) const {
    if (!accrues_at(date)) return 0.0;
    return nominal() * rate() * accrued_period(date);
}

// For example a reference end of 15 June, a 3-month lag and 2 fixing days give 15 March, then 13
// March.
Date YoYInflationCoupon::fixing_date() const {
    // Fixing days count on the null calendar, where every day is a business
    // day: calendar days, whatever the weekday.
    return (reference_period_end() - observation_lag_) - fixing_days_;
}

double YoYInflationCoupon::index_fixing() const {
    return index_->lagged_fixing(accrual_end_date(), observation_lag_, interpolation_);
}

void YoYInflationCoupon::set_pricer(std::shared_ptr<YoYCouponPricer> pricer) {
    // The old pricer is unregistered before the new one is registered, so setting the same pricer
    // again leaves it registered once; a null pricer leaves rate() failing with "pricer not set".
    if (pricer_) pricer_->observable().unregister_observer(*observer_);
    if (pricer) pricer->observable().register_observer(observer_);
    pricer_ = std::move(pricer);
    observable_->notify();
}

}  // namespace kestrone
