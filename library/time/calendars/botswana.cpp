#include "time/calendars/botswana.hpp"

#include "time/calendars/observance_blocks.hpp"

namespace kestrone::calendars {

namespace {

using enum Month;
using enum Weekday;

// The Public Holidays Act makes the days after New Year's Day, President's
// Day and Botswana Day holidays too. A Sunday 1 January moves to Tuesday
// 3 January (Monday 2 January being the day after) and a Sunday 2 January to
// Monday 3 January; Botswana Day and 1 October on the weekend close Monday 2
// and Tuesday 3 October.
bool botswana_holiday(const DayFields& d) {
    return is_date(d, 1, January)
        || is_date(d, 2, January)
        || is_date_on_monday_or_tuesday(d, 3, January)
        || is_good_friday(d)
        || is_easter_monday(d)
        || is_date_or_monday_after(d, 1, May)
        || is_ascension_thursday(d)
        || is_date_or_monday_after(d, 1, July)  // Sir Seretse Khama Day
        || is_weekday_between(d, Monday, July, 15, 21)  // President's Day
        || is_weekday_between(d, Tuesday, July, 16, 22)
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
