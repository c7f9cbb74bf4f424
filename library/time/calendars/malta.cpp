#include "time/calendars/malta.hpp"

#include "time/calendars/ruleset.hpp"

namespace kestrone::calendars {

namespace {

using enum Month;

// Sunday is a working day, so a holiday on a Sunday closes the exchange; one
// on a Friday or Saturday is lost, and Good Friday is always a weekend day.
bool malta_holiday(const DayFields& d) {
    return is_date(d, 1, January)
        || is_date(d, 10, February)  // St. Paul's Shipwreck
        || is_date(d, 19, March)     // St. Joseph
        || is_date(d, 31, March)     // Freedom Day
        || is_easter_monday(d)
        || is_date(d, 1, May)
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

Calendar malta() { return rule_set_calendar<"Malta Stock Exchange", malta_holiday, Weekend::FridaySaturday>(); }

}  // namespace kestrone::calendars
