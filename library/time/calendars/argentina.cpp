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

// The national holidays on which the exchange closes, with the first year of
// the law or decree that fixed each, and its own year-end closings. The
// Monday of 15-21 June stood for Flag Day moved to a Monday before 2011; since
// 2016 it mostly stands for Guemes Day (17 June), moved by decree each year.
bool buenos_aires_holiday(const DayFields& d) {
    return is_date(d, 1, January)
        || (d.year >= 2011 && (is_easter_day(d, -49) || is_easter_day(d, -48)))  // Carnival
        || (d.year >= 2006 && is_date(d, 24, March))       // Day of Remembrance for Truth and Justice
        || (d.year >= 2006 && is_date(d, 2, April))        // Malvinas Veterans' Day
        || is_maundy_thursday(d)
        || is_good_friday(d)
        || is_date(d, 1, May)                              // Labour Day
        || is_date(d, 25, May)                             // May Revolution
        || is_weekday_between(d, Monday, June, 15, 21)
        || (d.year >= 2011 && is_date(d, 20, June))        // Flag Day
        || is_date(d, 9, July)                             // Independence Day
        || is_weekday_between(d, Monday, August, 15, 21)   // San Martin Day
        || columbus_day(d)
        || is_date(d, 8, December)                         // Immaculate Conception
        || is_date(d, 24, December)
        || is_date(d, 25, December)
        || is_date(d, 31, December)
        || is_date_on(d, 30, December, Friday);
}

}  // namespace

Calendar argentina() { return rule_set_calendar<"Buenos Aires stock exchange", buenos_aires_holiday>(); }

}  // namespace kestrone::calendars
