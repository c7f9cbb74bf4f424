#pragma once
// What the leg builders share: the per-period lists (notionals, rates,
// gearings, spreads, fixing days), where period i takes entry i and a period
// past the end of a list takes its last entry; the dating of payments and
// ex-coupon dates; and the notional regular period of a stub.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <source_location>
#include <string_view>
#include <utility>
#include <vector>

#include "errors.hpp"
#include "time/calendar.hpp"
#include "time/date.hpp"
#include "time/period.hpp"
#include "time/schedule.hpp"

namespace kestrone {

// The builders check that a list is not empty before asking.
template <class T>
const T& per_period_entry(const std::vector<T>& list, std::size_t period) {
    KS_STOP_UNLESS(!list.empty(), "non-empty by precondition");
    return list[std::min(period, list.size() - 1)];
}

// Each coupon is paid `payment_lag` business days of the payment calendar
// after its accrual end, rolled by `payment_adjustment` (a lag of 0 merely
// rolls). With an ex-coupon period it goes ex-coupon that period before its
// payment date, counted on the ex-coupon calendar.
struct LegPaymentRules {
    Calendar payment_calendar;
    Calendar ex_coupon_calendar = Calendar::null_calendar();
    std::optional<Period> ex_coupon_period = std::nullopt;
    std::int32_t payment_lag = 0;
    bool ex_coupon_end_of_month = false;
    BusinessDayConvention payment_adjustment = BusinessDayConvention::Following;
    BusinessDayConvention ex_coupon_adjustment = BusinessDayConvention::Following;

    Date payment_date(Date accrual_end) const;
    // None without an ex-coupon period.
    std::optional<Date> ex_coupon_date(Date payment_date) const;
};

// The far end of a stub's notional regular period: one schedule tenor from
// `from`, backwards for `direction` -1 and forwards for +1, on the schedule's
// calendar with its convention and the given end-of-month rule.
Date stub_reference_date(const Schedule& schedule, Date from, std::int32_t direction, bool end_of_month);
// The same rolled by `convention` in place of the schedule's.
Date stub_reference_date(const Schedule& schedule, Date from, std::int32_t direction,
                         BusinessDayConvention convention, bool end_of_month);

// The reference period of period `i` (from 0) of a leg over the schedule's
// dates: the period itself, except that an irregular first period starts one
// tenor before its end and an irregular last period ends one tenor after its
// start, rolled by `convention` on the schedule's calendar without the
// end-of-month rule (a one-period leg applies both). A schedule without a
// tenor or without regularity flags has no stubs.
std::pair<Date, Date> stub_reference_period(const Schedule& schedule, std::size_t i,
                                            BusinessDayConvention convention);

// A per-period list of a leg builder: its name in the messages and length.
struct PerPeriodList {
    std::string_view name;
    std::size_t size;
};
// Refuses, in the order given, a list longer than the leg's `periods`: "too
// many {} ({}), only {} required", located at `where`.
void check_per_period_lists(std::size_t periods, std::initializer_list<PerPeriodList> lists,
                            std::source_location where = std::source_location::current());

}  // namespace kestrone
