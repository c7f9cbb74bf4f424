#include "time/calendars/botswana.hpp"

#include "time/calendars/ruleset.hpp"

namespace kestrone::calendars {

namespace {

using enum Month;
using enum Weekday;

// The two-day holidays (New Year, Botswana Day) push their second day to the
// Tuesday when the first falls on a Sunday.
bool botswana_holiday(const DayFields& d) {
    return is_date(d, 1, January)
        || is_date_on(d, 2, January, Monday)
        || is_date_on(d, 3, January, Tuesday)
        || is_good_friday(d)
        || is_easter_monday(d)
        || is_date_or_monday_after(d, 1, May)
        || is_ascension_thursday(d)
        || is_date_or_monday_after(d, 1, July)  // Sir Seretse Khama Day
        || is_weekday_between(d, Monday, July, 15, 21)  // President's Day
        || is_date(d, 30, September)  // Botswana Day
        || is_date(d, 1, October)
        || is_date_on(d, 2, October, Monday)
        || is_date_on(d, 3, October, Tuesday)
        || is_date(d, 25, December)
        || is_date_or_monday_after(d, 26, December);
}

}  // namespace

Calendar botswana() { return rule_set_calendar<"Botswana", botswana_holiday>(); }

}  // namespace kestrone::calendars
