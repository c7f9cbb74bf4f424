/*
 * Hungarian market holidays come from a single rule predicate with no table and no year check, so
 * every year is answered from the same rules.
 */
#include "time/calendars/hungary.hpp"

#include "time/calendars/ruleset.hpp"

namespace kestrone::calendars {

namespace {

using enum Month;

// Good Friday counts only from 2017; every other row holds in all years.
bool hungary_holiday(const DayFields& d) {
    return is_date(d, 1, January)
        || is_date(d, 15, March)  // National Day
        || (d.year >= 2017 && is_good_friday(d))
        || is_easter_monday(d)
        || is_date(d, 1, May)
        || is_whit_monday(d)
        || is_date(d, 20, August)   // State Foundation Day
        || is_date(d, 23, October)  // Republic Day
        || is_date(d, 1, November)
        || is_date(d, 25, December)
        || is_date(d, 26, December);
}

}  // namespace

Calendar hungary() { return rule_set_calendar<"Hungary", hungary_holiday>(); }

}  // namespace kestrone::calendars
