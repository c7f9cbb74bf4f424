/*
 * Icelandic exchange holidays are fixed dates and rules keyed to Easter or to weekdays, tested by
 * one predicate that rule_set_calendar wraps.
 */
#include "time/calendars/iceland.hpp"

#include "time/calendars/ruleset.hpp"

namespace kestrone::calendars {

namespace {

using enum Month;
using enum Weekday;

bool iceland_holiday(const DayFields& d) {
    // The Thursday in 19 to 25 April is, for example, 25 April in 2024; Commerce Day is the first
    // Monday of August, 5 August in 2024.
    return is_date(d, 1, January)
        || is_maundy_thursday(d)
        || is_good_friday(d)
        || is_easter_monday(d)
        || is_weekday_between(d, Thursday, April, 19, 25)  // First Day of Summer
        || is_date(d, 1, May)
        || is_ascension_thursday(d)
        || is_whit_monday(d)
        || is_date(d, 17, June)  // National Day
        || is_nth_weekday(d, 1, Monday, August)  // Commerce Day
        || is_date(d, 25, December)
        || is_date(d, 26, December);
}

}  // namespace

Calendar iceland() { return rule_set_calendar<"Iceland stock exchange", iceland_holiday>(); }

}  // namespace kestrone::calendars
