#include "time/calendars/mexico.hpp"

#include "time/calendars/ruleset.hpp"

namespace kestrone::calendars {

namespace {

using enum Month;
using enum Weekday;

// Three national holidays moved to Mondays: February's and November's from
// 2006, March's from 2007 (the bicentenary of Juarez's birth kept 21 March in
// 2006).
bool constitution_day(const DayFields& d) {
    return d.year <= 2005 ? is_date(d, 5, February) : is_nth_weekday(d, 1, Monday, February);
}

bool juarez_birthday(const DayFields& d) {
    return d.year <= 2006 ? is_date(d, 21, March) : is_weekday_between(d, Monday, March, 15, 21);
}

bool revolution_day(const DayFields& d) {
    return d.year <= 2005 ? is_date(d, 20, November) : is_weekday_between(d, Monday, November, 15, 21);
}

bool mexico_holiday(const DayFields& d) {
    return is_date(d, 1, January)
        || constitution_day(d)
        || juarez_birthday(d)
        || is_maundy_thursday(d)
        || is_good_friday(d)
        || is_date(d, 1, May)
        || is_date(d, 16, September)
        || (d.year >= 2024 && d.year % 6 == 2 && is_date(d, 1, October))  // presidential inauguration
        || is_date(d, 2, November)
        || revolution_day(d)
        || is_date(d, 12, December)
        || is_date(d, 25, December);
}

}  // namespace

Calendar mexico() { return rule_set_calendar<"Mexican stock exchange", mexico_holiday>(); }

}  // namespace kestrone::calendars
