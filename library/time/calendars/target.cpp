#include "time/calendars/target.hpp"

#include "time/calendars/ruleset.hpp"

namespace kestrone::calendars {

namespace {

using enum Month;

// Before 2000 only New Year's Day and Christmas closed the system, besides
// the year-end closings around the millennium.
bool target_holiday(const DayFields& d) {
    return is_date(d, 1, January)
        || (d.year >= 2000 && is_good_friday(d))
        || (d.year >= 2000 && is_easter_monday(d))
        || (d.year >= 2000 && is_date(d, 1, May))
        || is_date(d, 25, December)
        || (d.year >= 2000 && is_date(d, 26, December))
        || (is_date(d, 31, December) && (d.year == 1998 || d.year == 1999 || d.year == 2001));
}

}  // namespace

Calendar target() { return rule_set_calendar<"TARGET", target_holiday>(); }

}  // namespace kestrone::calendars
