#include "time/calendars/argentina.hpp"

#include "time/calendars/ruleset.hpp"

namespace kestrone::calendars {

namespace {

using enum Month;
using enum Weekday;

// Observed on a Monday near 12 October; a Monday on the 13th or 14th is a
// working day, so in those years the holiday is not observed at all.
bool columbus_day(const DayFields& d) {
    return d.weekday == Monday && d.month == October &&
           (d.day == 10 || d.day == 11 || d.day == 12 || d.day == 15 || d.day == 16);
}

// The exchange stays open on Christmas Day.
bool buenos_aires_holiday(const DayFields& d) {
    return is_date(d, 1, January)
        || is_maundy_thursday(d)
        || is_good_friday(d)
        || is_date(d, 1, May)                              // Labour Day
        || is_date(d, 25, May)                             // May Revolution
        || is_weekday_between(d, Monday, June, 15, 21)     // Flag Day
        || is_date(d, 9, July)                             // Independence Day
        || is_weekday_between(d, Monday, August, 15, 21)   // San Martin Day
        || columbus_day(d)
        || is_date(d, 8, December)                         // Immaculate Conception
        || is_date(d, 24, December)
        || is_date(d, 31, December)
        || is_date_on(d, 30, December, Friday);
}

}  // namespace

Calendar argentina() { return rule_set_calendar<"Buenos Aires stock exchange", buenos_aires_holiday>(); }

}  // namespace kestrone::calendars
