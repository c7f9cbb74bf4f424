#include "time/calendars/argentina.hpp"

#include "time/calendars/observance_blocks.hpp"

namespace kestrone::calendars {

namespace {

using enum Month;
using enum Weekday;

// A holiday under the law of movable holidays: on a Monday it stays, on a
// Tuesday or a Wednesday it moves to the Monday before, on a Thursday or a
// Friday to the Monday after, and on a weekend it is not observed. So only a
// Monday from two days before to four days after the date closes, never one
// or two days after it. Counted by day of year, so that 2 April may move to
// Monday 31 March.
constexpr bool is_moved_to_monday(const DayFields& d, int day, Month month) noexcept {
    if (d.weekday != Monday) return false;
    const int offset = d.day_of_year - day_of_year_in(d, day, month);
    return (offset >= -2 && offset <= 0) || offset == 3 || offset == 4;
}

// The national holidays on which the exchange closes, with the first year of
// the law or decree that fixed each, and its own year-end closings. Columbus
// Day moves in every year, so a 12 October on a weekend closes nothing;
// Malvinas Day moved in 2001 to 2005 and has been fixed on 2 April since 2006.
// The Monday of 15-21 June stood for Flag Day moved to a Monday before 2011;
// since 2016 it mostly stands for Guemes Day (17 June), moved by decree each
// year.
bool buenos_aires_holiday(const DayFields& d) {
    return is_date(d, 1, January)
        || (d.year >= 2011 && (is_easter_day(d, -49) || is_easter_day(d, -48)))  // Carnival
        || (d.year >= 2006 && is_date(d, 24, March))       // Day of Remembrance for Truth and Justice
        || (d.year >= 2006 && is_date(d, 2, April))        // Malvinas Veterans' Day
        || (in_years(d, 2001, 2005) && is_moved_to_monday(d, 2, April))
        || is_maundy_thursday(d)
        || is_good_friday(d)
        || is_date(d, 1, May)                              // Labour Day
        || is_date(d, 25, May)                             // May Revolution
        || is_weekday_between(d, Monday, June, 15, 21)
        || (d.year >= 2011 && is_date(d, 20, June))        // Flag Day
        || is_date(d, 9, July)                             // Independence Day
        || is_weekday_between(d, Monday, August, 15, 21)   // San Martin Day
        || is_moved_to_monday(d, 12, October)              // Columbus Day
        || is_date(d, 8, December)                         // Immaculate Conception
        || is_date(d, 24, December)
        || is_date(d, 25, December)
        || is_date(d, 31, December)
        || is_date_on(d, 30, December, Friday);
}

}  // namespace

Calendar argentina() { return rule_set_calendar<"Buenos Aires stock exchange", buenos_aires_holiday>(); }

}  // namespace kestrone::calendars
