#include "time/calendars/ukraine.hpp"

#include "time/calendars/observance_blocks.hpp"

namespace kestrone::calendars {

namespace {

using enum Month;
using enum Weekday;

// Most holidays close the Monday after when they fall on a weekend;
// Constitution Day, Independence Day and Defender's Day do not.
bool ukraine_holiday(const DayFields& d) {
    return is_date_or_monday_substitute(d, 1, January)
        || is_date_or_monday_substitute(d, 7, January)  // Orthodox Christmas
        || is_date_or_monday_substitute(d, 8, March)    // Women's Day
        || is_orthodox_easter_day(d, 0)
        || is_orthodox_easter_day(d, 49)  // Orthodox Whit Monday
        || is_date(d, 1, May)
        || is_date(d, 2, May)
        || is_date_on(d, 3, May, Monday)
        || is_date_or_monday_substitute(d, 9, May)  // Victory Day
        || is_date(d, 28, June)    // Constitution Day
        || is_date(d, 24, August)  // Independence Day
        || (d.year >= 2015 && is_date(d, 14, October));  // Defender's Day
}

}  // namespace

Calendar ukraine() { return rule_set_calendar<"Ukrainian stock exchange", ukraine_holiday>(); }

}  // namespace kestrone::calendars
