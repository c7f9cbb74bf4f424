#include "time/calendars/canada.hpp"

#include "time/calendars/observance_blocks.hpp"

namespace kestrone::calendars {

namespace {

using enum Month;
using enum Weekday;

// The exchange keeps the two holidays that only the settlement calendar
// observes: Truth and Reconciliation Day and Remembrance Day.
bool tsx_holiday(const DayFields& d) {
    return is_date_or_monday_substitute(d, 1, January)
        || (d.year >= 2008 && is_weekday_between(d, Monday, February, 15, 21))  // Family Day
        || is_good_friday(d)
        || is_weekday_between(d, Monday, May, 18, 24)        // Victoria Day
        || is_date_or_monday_substitute(d, 1, July)          // Canada Day
        || is_weekday_between(d, Monday, August, 1, 7)       // provincial holiday
        || is_weekday_between(d, Monday, September, 1, 7)    // Labour Day
        || is_weekday_between(d, Monday, October, 8, 14)     // Thanksgiving
        || is_date(d, 25, December)
        || is_date(d, 26, December)
        || is_date_on_monday_or_tuesday(d, 27, December)     // Christmas on a weekend
        || is_date_on_monday_or_tuesday(d, 28, December);    // Boxing Day on a weekend
}

bool settlement_holiday(const DayFields& d) {
    return tsx_holiday(d)
        || (d.year >= 2021 && is_date_or_monday_substitute(d, 30, September))  // Truth and Reconciliation
        || is_date_or_monday_substitute(d, 11, November);                       // Remembrance Day
}

}  // namespace

Calendar canada(CanadaMarket market) {
    if (market == CanadaMarket::Settlement) return rule_set_calendar<"Canada", settlement_holiday>();
    return rule_set_calendar<"TSX", tsx_holiday>();
}

}  // namespace kestrone::calendars
