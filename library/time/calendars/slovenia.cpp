#include "time/calendars/slovenia.hpp"

#include "time/calendars/ruleset.hpp"

namespace kestrone::calendars {

namespace {

using enum Month;

bool ljubljana_holiday(const DayFields& d) {
    return is_date(d, 1, January)
        || is_date(d, 2, January)
        || is_good_friday(d)
        || is_easter_monday(d)
        || is_date(d, 1, May)
        || is_date(d, 2, May)
        || is_date(d, 25, June)     // National Day
        || is_date(d, 15, August)
        || is_date(d, 31, October)  // Reformation Day
        || is_date(d, 24, December)
        || is_date(d, 25, December)
        || is_date(d, 26, December)
        || is_date(d, 31, December);
}

}  // namespace

Calendar slovenia() { return rule_set_calendar<"Ljubljana stock exchange", ljubljana_holiday>(); }

}  // namespace kestrone::calendars
