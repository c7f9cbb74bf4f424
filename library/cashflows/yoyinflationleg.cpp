/*
 * Builds the year-on-year coupons of a leg from a schedule. The with_ setters only store settings
 * and return the builder for chaining, while plain_coupons runs every check and then creates one
 * coupon per period. coupons, capped_floored_coupons and build all start from plain_coupons, so
 * each call makes new coupons and fails on the same checks. coupons gives each a fresh default
 * pricer only when neither caps nor floors are set, capped_floored_coupons wraps each with its
 * period's cap and floor instead, and build picks between the two.
 */
#include "cashflows/yoyinflationleg.hpp"

#include <utility>

#include "cashflows/cashflowvectors.hpp"
#include "errors.hpp"

namespace kestrone {

YoYInflationLeg::YoYInflationLeg(Schedule schedule, Calendar payment_calendar,
                                 std::shared_ptr<YoYInflationIndex> index, Period observation_lag,
                                 CpiInterpolationType interpolation)
    : schedule_(std::move(schedule)),
      observation_lag_(observation_lag),
      payment_calendar_(std::move(payment_calendar)),
      index_(std::move(index)),
      interpolation_(interpolation) {
    KS_STOP_UNLESS(index_ != nullptr, "a year-on-year inflation leg needs an index");
}

// Replaces any earlier list rather than appending to it; an empty list later fails with "no
// notional given".
YoYInflationLeg& YoYInflationLeg::with_notionals(std::vector<double> notionals) {
    notionals_ = std::move(notionals);
    return *this;
}

YoYInflationLeg& YoYInflationLeg::with_fixing_days(std::int32_t fixing_days) {
    fixing_days_ = fixing_days;
    return *this;
}

YoYInflationLeg& YoYInflationLeg::with_gearings(std::vector<double> gearings) {
    gearings_ = std::move(gearings);
    return *this;
}

YoYInflationLeg& YoYInflationLeg::with_spreads(std::vector<double> spreads) {
    spreads_ = std::move(spreads);
    return *this;
}

YoYInflationLeg& YoYInflationLeg::with_caps(std::vector<double> caps) {
    caps_ = std::move(caps);
    return *this;
}

YoYInflationLeg& YoYInflationLeg::with_floors(std::vector<double> floors) {
    floors_ = std::move(floors);
    return *this;
}

YoYInflationLeg& YoYInflationLeg::with_payment_day_counter(DayCounter day_counter) {
    payment_day_counter_ = std::move(day_counter);
    return *this;
}

YoYInflationLeg& YoYInflationLeg::with_payment_adjustment(BusinessDayConvention convention) {
    payment_adjustment_ = convention;
    return *this;
}

std::vector<std::shared_ptr<YoYInflationCoupon>> YoYInflationLeg::plain_coupons() const {
    KS_REQUIRE(payment_day_counter_.has_value(), "no payment daycounter given");
    KS_REQUIRE(!notionals_.empty(), "no notional given");
    const std::vector<Date>& dates = schedule_.dates();
    // A schedule of k dates spans k − 1 periods, so 5 dates give 4 coupons and a single date gives
    // none.
    KS_REQUIRE(dates.size() >= 2, "schedule with {} date(s) spans no period", dates.size());
    const std::size_t n = dates.size() - 1;
    check_per_period_lists(n, {{"notionals", notionals_.size()},
                               {"gearings", gearings_.size()},
                               {"spreads", spreads_.size()},
                               {"caps", caps_.size()},
                               {"floors", floors_.size()}});

    const BusinessDayConvention stub_roll = schedule_.business_day_convention();
    std::vector<std::shared_ptr<YoYInflationCoupon>> coupons;
    coupons.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        const Date start = dates[i];
        const Date end = dates[i + 1];
        // Reference dates are passed explicitly, so the coupon never falls back to its accrual
        // dates for them.
        const auto [reference_start, reference_end] = stub_reference_period(schedule_, i, stub_roll);
        // The payment date is the accrual end rolled on the payment calendar; empty gearing and
        // spread lists give 1 and 0 without indexing, and the day counter dereference is guarded
        // by the first check.
        coupons.push_back(std::make_shared<YoYInflationCoupon>(
            payment_calendar_.adjust(end, payment_adjustment_), per_period_entry(notionals_, i), start, end,
            fixing_days_, index_, observation_lag_, interpolation_, *payment_day_counter_,
            gearings_.empty() ? 1.0 : per_period_entry(gearings_, i),
            spreads_.empty() ? 0.0 : per_period_entry(spreads_, i), reference_start, reference_end));
    }
    return coupons;
}

std::vector<std::shared_ptr<YoYInflationCoupon>> YoYInflationLeg::coupons() const {
    std::vector<std::shared_ptr<YoYInflationCoupon>> coupons = plain_coupons();
    // Each coupon gets its own pricer instance, so no captured state is shared between coupons.
    if (caps_.empty() && floors_.empty())
        for (const std::shared_ptr<YoYInflationCoupon>& coupon : coupons)
            coupon->set_pricer(std::make_shared<DefaultYoYSwapletPricer>());
    return coupons;
}

std::vector<std::shared_ptr<CappedFlooredYoYInflationCoupon>> YoYInflationLeg::capped_floored_coupons() const {
    const std::vector<std::shared_ptr<YoYInflationCoupon>> coupons = plain_coupons();
    std::vector<std::shared_ptr<CappedFlooredYoYInflationCoupon>> wrapped;
    wrapped.reserve(coupons.size());
    for (std::size_t i = 0; i < coupons.size(); ++i) {
        // An empty list gives no cap at all, not a cap of 0; otherwise the entry for period i is
        // taken.
        const std::optional<double> cap = caps_.empty() ? std::nullopt : std::optional(per_period_entry(caps_, i));
        const std::optional<double> floor =
            floors_.empty() ? std::nullopt : std::optional(per_period_entry(floors_, i));
        // Wrapping runs in period order, so the first failing period stops the loop and the
        // coupons built so far are dropped.
        wrapped.push_back(std::make_shared<CappedFlooredYoYInflationCoupon>(coupons[i], cap, floor));
    }
    return wrapped;
}

Leg YoYInflationLeg::build() const {
    // Same test as in coupons(), so the plain branch always carries default pricers and the
    // wrapped one never does.
    if (caps_.empty() && floors_.empty()) {
        const std::vector<std::shared_ptr<YoYInflationCoupon>> plain = coupons();
        return Leg(plain.begin(), plain.end());
    }
    const std::vector<std::shared_ptr<CappedFlooredYoYInflationCoupon>> wrapped = capped_floored_coupons();
    return Leg(wrapped.begin(), wrapped.end());
}

}  // namespace kestrone
