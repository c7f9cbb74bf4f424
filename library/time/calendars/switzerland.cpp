/*
 * Decides Swiss market closings by matching fixed dates and Easter-based feasts, and wraps that
 * test in a calendar.
 */
#include "time/calendars/switzerland.hpp"

#include "time/calendars/ruleset.hpp"

namespace kestrone::calendars {

namespace {

using enum Month;

// Good Friday, Easter Monday, Ascension and Whit Monday all follow the Easter date.
bool switzerland_holiday(const DayFields& d) {
    return is_date(d, 1, January)
        || is_date(d, 2, January)  // Berchtold's Day
        || is_good_friday(d)
        || is_easter_monday(d)
        || is_date(d, 1, May)
        || is_ascension_thursday(d)
        || is_whit_monday(d)
        || is_date(d, 1, August)
        || is_date(d, 25, December)
        || is_date(d, 26, December);
}

}  // namespace

Calendar switzerland() { return rule_set_calendar<"Switzerland", switzerland_holiday>(); }

}  // namespace kestrone::calendars
