/*
 * Builds one overnight coupon per schedule period. Setters move one value into the builder and
 * return it for chaining, and `build` reads all of them without changing the builder. Each coupon
 * takes its period's entries from the per-period lists, a payment date from the payment rules
 * applied to the accrual end, and a reference period from the schedule, rolled like payments.
 */
#include "cashflows/overnightleg.hpp"

#include <utility>

#include "errors.hpp"

namespace kestrone {

// Payments default to the schedule's calendar until `with_payment_calendar` replaces it.
OvernightLeg::OvernightLeg(Schedule schedule, std::shared_ptr<OvernightIndex> index)
    : schedule_(std::move(schedule)),
      index_(std::move(index)),
      payment_{.payment_calendar = schedule_.calendar()} {}

OvernightLeg& OvernightLeg::with_notionals(std::vector<double> notionals) {
    notionals_ = std::move(notionals);
    return *this;
}

OvernightLeg& OvernightLeg::with_gearings(std::vector<double> gearings) {
    gearings_ = std::move(gearings);
    return *this;
}

OvernightLeg& OvernightLeg::with_spreads(std::vector<double> spreads) {
    spreads_ = std::move(spreads);
    return *this;
}

OvernightLeg& OvernightLeg::with_payment_day_counter(DayCounter day_counter) {
    payment_day_counter_ = std::move(day_counter);
    return *this;
}

OvernightLeg& OvernightLeg::with_payment_calendar(Calendar calendar) {
    payment_.payment_calendar = std::move(calendar);
    return *this;
}

OvernightLeg& OvernightLeg::with_payment_adjustment(BusinessDayConvention convention) {
    payment_.payment_adjustment = convention;
    return *this;
}

OvernightLeg& OvernightLeg::with_payment_lag(std::int32_t days) {
    payment_.payment_lag = days;
    return *this;
}

OvernightLeg& OvernightLeg::with_averaging(RateAveraging averaging) {
    averaging_ = averaging;
    return *this;
}

OvernightLeg& OvernightLeg::with_include_spread(bool include_spread) {
    include_spread_ = include_spread;
    return *this;
}

std::vector<std::shared_ptr<OvernightIndexedCoupon>> OvernightLeg::build() const {
    // The notional list is required, while empty gearing and spread lists fall back to defaults
    // below.
    KS_REQUIRE(!notionals_.empty(), "no notional given");
    const std::vector<Date>& dates = schedule_.dates();
    KS_REQUIRE(dates.size() >= 2, "schedule with {} date(s) spans no period", dates.size());
    const std::size_t n = dates.size() - 1;
    check_per_period_lists(
        n, {{"notionals", notionals_.size()}, {"gearings", gearings_.size()}, {"spreads", spreads_.size()}});

    // Stub reference periods roll with the payment adjustment, not with a convention of their own.
    const BusinessDayConvention stub_roll = payment_.payment_adjustment;
    std::vector<std::shared_ptr<OvernightIndexedCoupon>> coupons;
    coupons.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        const Date start = dates[i];
        const Date end = dates[i + 1];
        const auto [reference_start, reference_end] = stub_reference_period(schedule_, i, stub_roll);
        // An empty gearing list means 1 and an empty spread list means 0; notionals are never
        // empty here.
        coupons.push_back(std::make_shared<OvernightIndexedCoupon>(
            payment_.payment_date(end), per_period_entry(notionals_, i), start, end, index_,
            gearings_.empty() ? 1.0 : per_period_entry(gearings_, i),
            spreads_.empty() ? 0.0 : per_period_entry(spreads_, i), reference_start, reference_end,
            payment_day_counter_, averaging_, include_spread_));
    }
    return coupons;
}

Leg OvernightLeg::into_leg(const std::vector<std::shared_ptr<OvernightIndexedCoupon>>& coupons) {
    // Copies the shared pointers into a `Leg`, keeping schedule order.
    return Leg(coupons.begin(), coupons.end());
}

}  // namespace kestrone
