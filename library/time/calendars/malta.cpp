#include "time/calendars/malta.hpp"

#include "time/calendars/ruleset.hpp"

namespace kestrone::calendars {

namespace {

using enum Month;

// The public holidays and the exchange's own closings (Easter Monday and 24,
// 26 and 31 December). A fixed holiday on a Saturday or a Sunday is lost.
bool malta_holiday(const DayFields& d) {
    return is_date(d, 1, January)
        || is_date(d, 10, February)  // St. Paul's Shipwreck
        || is_date(d, 19, March)     // St. Joseph
        || is_date(d, 31, March)     // Freedom Day
        || is_good_friday(d)
        || is_easter_monday(d)
        || is_date(d, 1, May)
        || (d.year >= 1989 && is_date(d, 7, June))  // Sette Giugno, a national holiday since 1989
        || is_date(d, 29, June)      // St. Peter and St. Paul
        || is_date(d, 15, August)
        || is_date(d, 8, September)  // Victory Day
        || is_date(d, 21, September) // Independence Day
        || is_date(d, 8, December)
        || is_date(d, 13, December)  // Republic Day
        || is_date(d, 24, December)
        || is_date(d, 25, December)
        || is_date(d, 26, December)
        || is_date(d, 31, December);
}

}  // namespace

Calendar malta() { return rule_set_calendar<"Malta Stock Exchange", malta_holiday>(); }

}  // namespace kestrone::calendars
