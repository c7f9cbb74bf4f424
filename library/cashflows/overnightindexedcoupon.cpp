/*
 * Builds overnight-indexed coupons in two stages. The public constructor validates its arguments
 * and builds the day-by-day fixing schedule before delegating, so those checks fail before the
 * floating base is constructed. The private constructor then builds the base and installs one
 * pricer, chosen by the averaging. That pricer lives in two places: the base's pricer slot, which
 * gives `rate`, and a typed member, which `average_rate` and `accrued_amount` use to get the rate
 * up to an arbitrary date.
 */
#include "cashflows/overnightindexedcoupon.hpp"

#include <algorithm>
#include <utility>

#include "errors.hpp"

namespace kestrone {

namespace {

// The checks that come before anything is built, then the schedule.
std::shared_ptr<const OvernightFixingSchedule> checked_schedule(Date payment_date, Date start_date, Date end_date,
                                                                const OvernightIndex* index,
                                                                RateAveraging averaging,
                                                                std::optional<Date> ex_coupon_date) {
    KS_STOP_UNLESS(index != nullptr, "an overnight coupon needs an index");
    KS_REQUIRE(start_date < end_date, "startDate must be less than endDate");
    KS_REQUIRE(payment_date >= end_date, "Payment date cannot be earlier than accrual end date");
    // An average is divided by the accrued period, which is negative or zero
    // from the ex-coupon date on.
    KS_REQUIRE(averaging != RateAveraging::Simple || !ex_coupon_date.has_value(),
               "ex-coupon date not supported with arithmetic averaging");
    // Building the schedule can raise "degenerate schedule", so that error comes after the three
    // checks above and before the base's gearing check.
    return OvernightFixingSchedule::build(start_date, end_date, index->fixing_calendar(), index->day_counter());
}

}  // namespace

// `checked_schedule` is evaluated as an argument of the delegated constructor, so its checks
// precede every base and member initializer.
OvernightIndexedCoupon::OvernightIndexedCoupon(Date payment_date, double nominal, Date start_date, Date end_date,
                                               std::shared_ptr<OvernightIndex> index, double gearing, double spread,
                                               std::optional<Date> reference_period_start,
                                               std::optional<Date> reference_period_end,
                                               std::optional<DayCounter> day_counter, RateAveraging averaging,
                                               bool include_spread, std::optional<Date> ex_coupon_date)
    : OvernightIndexedCoupon(
          checked_schedule(payment_date, start_date, end_date, index.get(), averaging, ex_coupon_date),
          payment_date, nominal, start_date, end_date, index, gearing, spread, reference_period_start,
          reference_period_end, std::move(day_counter), averaging, include_spread, ex_coupon_date) {}

OvernightIndexedCoupon::OvernightIndexedCoupon(std::shared_ptr<const OvernightFixingSchedule> schedule,
                                               Date payment_date, double nominal, Date start_date, Date end_date,
                                               const std::shared_ptr<OvernightIndex>& index, double gearing,
                                               double spread,
                                               std::optional<Date> reference_period_start,
                                               std::optional<Date> reference_period_end,
                                               std::optional<DayCounter> day_counter, RateAveraging averaging,
                                               bool include_spread, std::optional<Date> ex_coupon_date)
    : FloatingRateCoupon(payment_date, nominal, start_date, end_date, std::nullopt, index, gearing, spread,
                         reference_period_start, reference_period_end, std::move(day_counter), false,
                         ex_coupon_date),
      overnight_index_(index),
      schedule_(std::move(schedule)),
      averaging_(averaging),
      include_spread_(include_spread) {
    // The pricer is built in the body because it reads the base's gearing, spread and accrued
    // period, which exist only once the base is constructed.
    std::shared_ptr<FloatingRateCouponPricer> pricer;
    // Only `Compound` takes this branch; every other averaging value gets the arithmetic pricer.
    if (averaging_ == RateAveraging::Compound) {
        auto compounding = std::make_shared<CompoundingOvernightIndexedCouponPricer>(
            overnight_index_, schedule_, this->gearing(), this->spread(), include_spread_);
        // Exactly one of `compounding_` and `arithmetic_` ends up non-null, and `average_rate`
        // relies on that.
        compounding_ = compounding;
        pricer = std::move(compounding);
    } else {
        // The accrual at the accrual end: the whole accrual period, as an
        // arithmetic coupon has no ex-coupon date.
        auto arithmetic = std::make_shared<ArithmeticAveragedOvernightIndexedCouponPricer>(
            overnight_index_, schedule_, this->gearing(), this->spread(), accrued_period(accrual_end_date()));
        arithmetic_ = arithmetic;
        pricer = std::move(arithmetic);
    }
    // `set_pricer` also makes the coupon observe this pricer, so the pricer's notifications reach
    // the coupon's observers.
    set_pricer(std::move(pricer));
}

double OvernightIndexedCoupon::average_rate(Date date) const {
    // The compounded rate is taken up to the date itself, with no cap at the accrual end.
    if (compounding_) return compounding_->compounded_rate(date).swaplet_rate;
    // The accrued period is nothing after the payment date, while the
    // average there is the whole period's: an averaged coupon has no
    // ex-coupon date, so its accrual up to the accrual end is that average's
    // divisor.
    return arithmetic_->averaged_rate(date, accrued_period(std::min(date, accrual_end_date())));
}

double OvernightIndexedCoupon::accrued_amount(Date date) const {
    if (!accrues_at(date)) return 0.0;
    // With accrual end 10 June, a date of 12 June gives a rate up to 10 June, or up to 12 June if
    // the coupon is ex-coupon by then. Only compounded coupons can be ex-coupon.
    const Date rate_date = is_ex_coupon(date) ? date : std::min(date, accrual_end_date());
    // The accrued period is taken at the uncapped date, while the rate date may be capped.
    return accrued_period(date) * (nominal() * average_rate(rate_date));
}

}  // namespace kestrone
