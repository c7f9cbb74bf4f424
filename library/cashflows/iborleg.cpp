/*
 * Builds IBOR legs from a schedule and an index, one `IborCoupon` per schedule period. Each
 * `with_` setter replaces one stored field and returns the builder, so calls chain and a later
 * call overrides an earlier one. `build` is const and reads every field at the time it is called,
 * so one builder can build several legs. Payment and ex-coupon dates come from the stored
 * `LegPaymentRules`, and the presence of cap or floor strikes decides whether coupons get a
 * pricer.
 */
#include "cashflows/iborleg.hpp"

#include <utility>

#include "cashflows/couponpricer.hpp"
#include "errors.hpp"

namespace kestrone {

// `payment_` may read `schedule_` here because members are initialized in declaration order and
// `schedule_` is declared first. Moving the schedule into `schedule_` before this point is why the
// calendar is read from the member and not from the parameter.
IborLeg::IborLeg(Schedule schedule, std::shared_ptr<IborIndex> index)
    : schedule_(std::move(schedule)),
      index_(std::move(index)),
      payment_{.payment_calendar = schedule_.calendar()} {}

IborLeg& IborLeg::with_notionals(std::vector<double> notionals) {
    notionals_ = std::move(notionals);
    return *this;
}

// Unlike the other lists, `build` never checks this list's length against the number of periods.
IborLeg& IborLeg::with_fixing_days(std::vector<std::uint32_t> fixing_days) {
    fixing_days_ = std::move(fixing_days);
    return *this;
}

IborLeg& IborLeg::with_gearings(std::vector<double> gearings) {
    gearings_ = std::move(gearings);
    return *this;
}

IborLeg& IborLeg::with_spreads(std::vector<double> spreads) {
    spreads_ = std::move(spreads);
    return *this;
}

// Strikes only count here: a non-empty list of either kind makes `build` leave every coupon
// without a pricer.
IborLeg& IborLeg::with_caps(std::vector<double> strikes) {
    caps_ = std::move(strikes);
    return *this;
}

IborLeg& IborLeg::with_floors(std::vector<double> strikes) {
    floors_ = std::move(strikes);
    return *this;
}

IborLeg& IborLeg::with_payment_day_counter(DayCounter day_counter) {
    payment_day_counter_ = std::move(day_counter);
    return *this;
}

IborLeg& IborLeg::with_payment_calendar(Calendar calendar) {
    payment_.payment_calendar = std::move(calendar);
    return *this;
}

IborLeg& IborLeg::with_payment_adjustment(BusinessDayConvention convention) {
    payment_.payment_adjustment = convention;
    return *this;
}

IborLeg& IborLeg::with_payment_lag(std::int32_t days) {
    payment_.payment_lag = days;
    return *this;
}

IborLeg& IborLeg::with_fixing_convention(BusinessDayConvention convention) {
    fixing_convention_ = convention;
    return *this;
}

// All four ex-coupon settings are replaced together, so a second call leaves nothing from the
// first.
IborLeg& IborLeg::with_ex_coupon_period(Period period, Calendar calendar, BusinessDayConvention adjustment,
                                        bool end_of_month) {
    payment_.ex_coupon_period = period;
    payment_.ex_coupon_calendar = std::move(calendar);
    payment_.ex_coupon_adjustment = adjustment;
    payment_.ex_coupon_end_of_month = end_of_month;
    return *this;
}

std::vector<std::shared_ptr<IborCoupon>> IborLeg::build() const {
    KS_REQUIRE(!notionals_.empty(), "no notional given");
    const std::vector<Date>& dates = schedule_.dates();
    KS_REQUIRE(dates.size() >= 2, "schedule with {} date(s) spans no period", dates.size());
    // A schedule of n + 1 dates gives n periods: for example, five dates give four coupons.
    const std::size_t n = dates.size() - 1;
    check_per_period_lists(n, {{"notionals", notionals_.size()},
                               {"gearings", gearings_.size()},
                               {"spreads", spreads_.size()},
                               {"caps", caps_.size()},
                               {"floors", floors_.size()}});

    // Stub reference periods are not rolled to the end of month.
    const BusinessDayConvention stub_roll = schedule_.business_day_convention();
    const bool with_pricers = caps_.empty() && floors_.empty();
    std::vector<std::shared_ptr<IborCoupon>> coupons;
    coupons.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        const Date start = dates[i];
        const Date end = dates[i + 1];
        // Uses the schedule's own convention, with no end-of-month rule, for rolling stub
        // reference periods.
        const auto [reference_start, reference_end] = stub_reference_period(schedule_, i, stub_roll);
        const Date payment = payment_.payment_date(end);
        // An empty list gives nullopt, so the coupon falls back to the index's fixing days rather
        // than to zero.
        const std::optional<std::uint32_t> fixing_days =
            fixing_days_.empty() ? std::nullopt : std::optional(per_period_entry(fixing_days_, i));
        // Coupons are never in arrears here, and a day counter left unset reaches the coupon as
        // nullopt, which gives the index's day counter.
        auto coupon = std::make_shared<IborCoupon>(
            payment, per_period_entry(notionals_, i), start, end, fixing_days, index_,
            gearings_.empty() ? 1.0 : per_period_entry(gearings_, i),
            spreads_.empty() ? 0.0 : per_period_entry(spreads_, i), reference_start, reference_end,
            payment_day_counter_, false, payment_.ex_coupon_date(payment), fixing_convention_);
        // Each coupon gets a separate pricer instance, so coupons never share pricer state.
        if (with_pricers) coupon->set_pricer(std::make_shared<IborCouponPricer>());
        coupons.push_back(std::move(coupon));
    }
    return coupons;
}

// The result holds the same coupon objects, shared and not copied.
Leg IborLeg::into_leg(const std::vector<std::shared_ptr<IborCoupon>>& coupons) {
    return Leg(coupons.begin(), coupons.end());
}

}  // namespace kestrone
