#include "cashflows/arithmeticaveragedovernightindexedcouponpricer.hpp"

#include <optional>
#include <span>
#include <utility>

#include "errors.hpp"

namespace kestrone {

ArithmeticAveragedOvernightIndexedCouponPricer::ArithmeticAveragedOvernightIndexedCouponPricer(
    std::shared_ptr<const OvernightIndex> index, std::shared_ptr<const OvernightFixingSchedule> schedule,
    double gearing, double spread, double accrual)
    : OvernightIndexedCouponPricer(std::move(index), std::move(schedule), gearing, spread), accrual_(accrual) {}

double ArithmeticAveragedOvernightIndexedCouponPricer::swaplet_rate() const {
    return averaged_rate(schedule()->last_interest_date(), accrual_);
}

double ArithmeticAveragedOvernightIndexedCouponPricer::swaplet_rate_for(const FixingResult&) const {
    KS_FAIL("swaplet_rate_for not applicable: the overnight arithmetic pricer reads the whole daily schedule");
}

double ArithmeticAveragedOvernightIndexedCouponPricer::caplet_rate(double, const FixingResult&) const {
    KS_FAIL("caplet rate is not supported for overnight coupons");
}

double ArithmeticAveragedOvernightIndexedCouponPricer::floorlet_rate(double, const FixingResult&) const {
    KS_FAIL("floorlet rate is not supported for overnight coupons");
}

double ArithmeticAveragedOvernightIndexedCouponPricer::averaged_rate(Date d, double divisor) const {
    const OvernightIndex& index = *this->index();
    const std::optional<Date> today = index.settings()->evaluation_date();
    KS_REQUIRE(today.has_value(), "no evaluation date set: an overnight coupon needs a reference date");
    const OvernightFixingSchedule& schedule = *this->schedule();
    // Up to the accrual start nothing is averaged.
    const Date accrual_start = schedule.interest_dates().front();
    KS_REQUIRE(d > accrual_start, "no accrual up to {}: the overnight coupon accrues from {}", d.diagnostic(),
               accrual_start.diagnostic());

    const std::span<const Date> fixing = schedule.fixing_dates();
    const DayCounter& dc = index.day_counter();
    const std::size_t n = schedule.n(d);
    double sum = 0.0;
    std::size_t i = 0;
    for (; i < n; ++i) {
        const std::optional<double> stored = fixed_overnight_rate(index, fixing[i], *today);
        if (!stored) break;
        sum += *stored * schedule.span(i, d, dc);
    }
    // A forecast day weighs its accrual up to d like a fixed one, also the
    // day that d cuts short: a rate at a date inside a multi-day span (a
    // Friday's rate on the Saturday) credits only the days accrued.
    for (; i < n; ++i) {
        const double rate = index.fixing(fixing[i], false);
        sum += (rate * schedule.span(i, d, dc) + 1.0) - 1.0;
    }
    return sum / divisor * gearing() + spread();
}

}  // namespace kestrone
