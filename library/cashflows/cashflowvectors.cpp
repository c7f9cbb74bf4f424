/*
 * Dates a leg's payments, ex-coupon dates and stub reference periods from its schedule and payment
 * rules, and checks per-period list lengths before a builder indexes them.
 */
#include "cashflows/cashflowvectors.hpp"

#include "errors.hpp"

namespace kestrone {

Date LegPaymentRules::payment_date(Date accrual_end) const {
    // The final false keeps the end-of-month rule off for payment dates.
    return payment_calendar.advance(accrual_end, payment_lag, TimeUnit::Days, payment_adjustment, false);
}

std::optional<Date> LegPaymentRules::ex_coupon_date(Date payment_date) const {
    if (!ex_coupon_period) return std::nullopt;
    // The negated length counts back from the payment date: for a 7-day period, the advance is -7
    // days.
    return ex_coupon_calendar.advance(payment_date, -ex_coupon_period->length(), ex_coupon_period->unit(),
                                      ex_coupon_adjustment, ex_coupon_end_of_month);
}

Date stub_reference_date(const Schedule& schedule, Date from, std::int32_t direction, bool end_of_month) {
    return stub_reference_date(schedule, from, direction, schedule.business_day_convention(), end_of_month);
}

Date stub_reference_date(const Schedule& schedule, Date from, std::int32_t direction,
                         BusinessDayConvention convention, bool end_of_month) {
    const Period tenor = schedule.tenor();
    // For a 6-month tenor, direction -1 advances by -6 months.
    return schedule.calendar().advance(from, direction * tenor.length(), tenor.unit(), convention, end_of_month);
}

std::pair<Date, Date> stub_reference_period(const Schedule& schedule, std::size_t i,
                                            BusinessDayConvention convention) {
    const std::vector<Date>& dates = schedule.dates();
    // The count of periods, one less than the dates, so the schedule needs at least two dates.
    const std::size_t n = dates.size() - 1;
    const Date start = dates[i];
    const Date end = dates[i + 1];
    if (!schedule.has_tenor() || schedule.regularity().empty()) return {start, end};
    // Flags are numbered from 1 by period.
    const Date reference_start =
        i == 0 && !schedule.is_regular(1) ? stub_reference_date(schedule, end, -1, convention, false) : start;
    const Date reference_end =
        i == n - 1 && !schedule.is_regular(n) ? stub_reference_date(schedule, start, 1, convention, false) : end;
    return {reference_start, reference_end};
}

void check_per_period_lists(std::size_t periods, std::initializer_list<PerPeriodList> lists,
                            std::source_location where) {
    // A list no longer than `periods` passes; the first list found too long, in the order given,
    // is the one reported.
    for (const PerPeriodList& list : lists)
        if (list.size > periods) fail_at(where, "too many {} ({}), only {} required", list.name, list.size, periods);
}

}  // namespace kestrone
