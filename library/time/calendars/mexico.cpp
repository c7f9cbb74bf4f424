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

// The president takes office every six years (2000, 2006, ...): on
// 1 December up to 2018, a rest day under the Federal Labour Law, and on
// 1 October since the constitutional reform of 2014 moved it, from 2024.
bool inauguration_day(const DayFields& d) {
    if (d.day != 1 || d.year % 6 != 2) return false;
    return d.year >= 2024 ? d.month == October : d.year >= 2000 && d.month == December;
}

// The exchange traded on All Souls' Day up to 2005.
bool mexico_holiday(const DayFields& d) {
    return is_date(d, 1, January)
        || constitution_day(d)
        || juarez_birthday(d)
        || is_maundy_thursday(d)
        || is_good_friday(d)
        || is_date(d, 1, May)
        || is_date(d, 16, September)
        || inauguration_day(d)
        || (d.year >= 2006 && is_date(d, 2, November))  // All Souls' Day
        || revolution_day(d)
        || is_date(d, 12, December)
        || is_date(d, 25, December);
}

}  // namespace

Calendar mexico() { return rule_set_calendar<"Mexican stock exchange", mexico_holiday>(); }

}  // namespace kestrone::calendars
