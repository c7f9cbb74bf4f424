#include "cashflows/cashflowvectors.hpp"

namespace kestrone {

Date LegPaymentRules::payment_date(Date accrual_end) const {
    return payment_calendar.advance(accrual_end, payment_lag, TimeUnit::Days, payment_adjustment, false);
}

std::optional<Date> LegPaymentRules::ex_coupon_date(Date payment_date) const {
    if (!ex_coupon_period) return std::nullopt;
    return ex_coupon_calendar.advance(payment_date, -ex_coupon_period->length(), ex_coupon_period->unit(),
                                      ex_coupon_adjustment, ex_coupon_end_of_month);
}

Date stub_reference_date(const Schedule& schedule, Date from, std::int32_t direction, bool end_of_month) {
    return stub_reference_date(schedule, from, direction, schedule.business_day_convention(), end_of_month);
}

Date stub_reference_date(const Schedule& schedule, Date from, std::int32_t direction,
                         BusinessDayConvention convention, bool end_of_month) {
    const Period tenor = schedule.tenor();
    return schedule.calendar().advance(from, direction * tenor.length(), tenor.unit(), convention, end_of_month);
}

}  // namespace kestrone
