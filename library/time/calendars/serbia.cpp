#include "time/calendars/serbia.hpp"

#include "time/calendars/ruleset.hpp"

namespace kestrone::calendars {

namespace {

using enum Month;
using enum Weekday;

// Statehood Day covers 15 and 16 February; only when both fall on the weekend
// (15 February a Saturday) does 17 February close in their place.
bool belgrade_holiday(const DayFields& d) {
    return is_date(d, 1, January)
        || is_date(d, 2, January)
        || is_date(d, 7, January)  // Orthodox Christmas
        || is_date(d, 15, February)
        || is_date(d, 16, February)
        || is_date_on(d, 17, February, Monday)
        || (d.year >= 2016 && is_good_friday(d))
        || is_easter_monday(d)
        || is_date(d, 1, May)
        || is_date(d, 11, November)  // Armistice Day
        || is_date(d, 31, December);
}

}  // namespace

Calendar serbia() { return rule_set_calendar<"Belgrade stock exchange", belgrade_holiday>(); }

}  // namespace kestrone::calendars
