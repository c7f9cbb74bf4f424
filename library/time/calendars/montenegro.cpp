#include "time/calendars/montenegro.hpp"

#include "time/calendars/ruleset.hpp"

namespace kestrone::calendars {

namespace {

using enum Month;

// Two-day holidays only, none of them tied to Easter.
bool montenegro_holiday(const DayFields& d) {
    return is_date(d, 1, January)
        || is_date(d, 2, January)
        || is_date(d, 1, May)
        || is_date(d, 2, May)
        || is_date(d, 21, May)  // Independence Day
        || is_date(d, 22, May)
        || is_date(d, 13, July)  // Statehood Day
        || is_date(d, 14, July)
        || is_date(d, 13, November)
        || is_date(d, 14, November);
}

}  // namespace

Calendar montenegro() { return rule_set_calendar<"Montenegro Stock Exchange", montenegro_holiday>(); }

}  // namespace kestrone::calendars
