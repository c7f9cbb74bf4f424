/*
 * Assembles fixed-rate coupons from a schedule. The with_ setters store notionals, rates,
 * day-counter overrides and payment rules. build walks consecutive schedule dates and chooses each
 * period's reference dates. coupon then resolves the period's notional, rate, payment date and
 * ex-coupon date through LegPaymentRules. build only reads the builder's fields, so it can be
 * called repeatedly, and into_leg shares the coupons as a Leg.
 */
#include "cashflows/fixedrateleg.hpp"

#include <utility>

#include "cashflows/cashflowvectors.hpp"
#include "errors.hpp"

namespace kestrone {

FixedRateLeg::FixedRateLeg(Schedule schedule)
    : schedule_(std::move(schedule)), payment_{.payment_calendar = schedule_.calendar()} {}

FixedRateLeg& FixedRateLeg::with_notionals(std::vector<double> notionals) {
    notionals_ = std::move(notionals);
    return *this;
}

FixedRateLeg& FixedRateLeg::with_coupon_rates(std::span<const double> rates, const DayCounter& day_counter,
                                              Compounding compounding, Frequency frequency) {
    // The rates are converted before coupon_rates_ is assigned, so a bad compounding and frequency
    // pair throws with the old rates still in place.
    coupon_rates_ = InterestRate::from_rates(rates, day_counter, compounding, frequency);
    return *this;
}

FixedRateLeg& FixedRateLeg::with_first_period_day_counter(DayCounter day_counter) {
    first_period_day_counter_ = std::move(day_counter);
    return *this;
}

FixedRateLeg& FixedRateLeg::with_last_period_day_counter(DayCounter day_counter) {
    last_period_day_counter_ = std::move(day_counter);
    return *this;
}

FixedRateLeg& FixedRateLeg::with_payment_calendar(Calendar calendar) {
    payment_.payment_calendar = std::move(calendar);
    return *this;
}

FixedRateLeg& FixedRateLeg::with_payment_adjustment(BusinessDayConvention convention) {
    payment_.payment_adjustment = convention;
    return *this;
}

FixedRateLeg& FixedRateLeg::with_payment_lag(std::int32_t days) {
    payment_.payment_lag = days;
    return *this;
}

FixedRateLeg& FixedRateLeg::with_ex_coupon_period(Period period, Calendar calendar,
                                                  BusinessDayConvention adjustment, bool end_of_month) {
    payment_.ex_coupon_period = period;
    payment_.ex_coupon_calendar = std::move(calendar);
    payment_.ex_coupon_adjustment = adjustment;
    payment_.ex_coupon_end_of_month = end_of_month;
    return *this;
}

std::vector<std::shared_ptr<FixedRateCoupon>> FixedRateLeg::build() const {
    KS_REQUIRE(!coupon_rates_.empty(), "no coupon rates given");
    KS_REQUIRE(!notionals_.empty(), "no notional given");
    const std::vector<Date>& dates = schedule_.dates();
    KS_REQUIRE(dates.size() >= 2, "schedule with {} date(s) spans no period", dates.size());
    // n periods come from n + 1 dates; for example, five dates give four coupons.
    const std::size_t n = dates.size() - 1;

    // A schedule without regularity flags treats its first period as regular and its last as a
    // stub, whenever it has a tenor.
    const bool has_flags = !schedule_.regularity().empty();
    // Rolled with the schedule's own end-of-month rule, which must be known.
    const auto stub_reference = [this](Date from, std::int32_t direction) {
        const std::optional<bool> end_of_month = schedule_.end_of_month();
        KS_REQUIRE(end_of_month.has_value(), "schedule carries no end-of-month flag, which its stub period needs");
        return stub_reference_date(schedule_, from, direction, *end_of_month);
    };

    std::vector<std::shared_ptr<FixedRateCoupon>> coupons;
    coupons.reserve(n);
    const std::optional<DayCounter> no_override;
    for (std::size_t i = 0; i < n; ++i) {
        const Date start = dates[i];
        const Date end = dates[i + 1];
        if (i == 0) {
            // is_regular takes a 1-based period number, so 1 is the first period. A one-period leg
            // only ever takes this branch.
            const bool stub = schedule_.has_tenor() && has_flags && !schedule_.is_regular(1);
            coupons.push_back(coupon(i, start, end, stub ? stub_reference(end, -1) : start, end,
                                     first_period_day_counter_));
        } else if (i == n - 1) {
            // Period n is the last one; when the schedule carries no flags, it is taken as
            // irregular whenever the schedule has a tenor.
            const bool stub = schedule_.has_tenor() && (!has_flags || !schedule_.is_regular(n));
            coupons.push_back(coupon(i, start, end, start, stub ? stub_reference(start, 1) : end,
                                     last_period_day_counter_));
        } else {
            // Middle periods are their own reference period and keep the rates' own day counter.
            coupons.push_back(coupon(i, start, end, start, end, no_override));
        }
    }
    return coupons;
}

std::shared_ptr<FixedRateCoupon> FixedRateLeg::coupon(std::size_t period, Date start, Date end,
                                                      Date reference_start, Date reference_end,
                                                      const std::optional<DayCounter>& day_counter) const {
    const Date payment = payment_.payment_date(end);
    const InterestRate& given = per_period_entry(coupon_rates_, period);
    // An override keeps the rate and compounding but swaps the day counter, passing NoFrequency
    // when the compounding takes no frequency.
    InterestRate rate = day_counter ? InterestRate(given.rate(), *day_counter, given.compounding(),
                                                   takes_frequency(given.compounding()) ? given.frequency()
                                                                                        : Frequency::NoFrequency)
                                    : given;
    // The ex-coupon date counts back from the adjusted payment date, not from the accrual end.
    const CouponBase base{
        .ex_coupon_date = payment_.ex_coupon_date(payment),
        .nominal = per_period_entry(notionals_, period),
        .payment_date = payment,
        .accrual_start_date = start,
        .accrual_end_date = end,
        .reference_period_start = reference_start,
        .reference_period_end = reference_end,
    };
    return std::make_shared<FixedRateCoupon>(base, std::move(rate));
}

Leg FixedRateLeg::into_leg(const std::vector<std::shared_ptr<FixedRateCoupon>>& coupons) {
    return Leg(coupons.begin(), coupons.end());
}

}  // namespace kestrone
