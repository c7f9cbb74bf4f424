#include "time/calendars/slovakia.hpp"

#include "time/calendars/ruleset.hpp"

namespace kestrone::calendars {

namespace {

using enum Month;

// A one-time public holiday: the centenary of the Declaration of the Slovak
// Nation.
constexpr OneOffDate one_off_holidays[] = {{2018, October, 30}};

bool bratislava_holiday(const DayFields& d) {
    return is_date(d, 1, January)
        || is_date(d, 6, January)     // Epiphany
        || is_good_friday(d)
        || is_easter_monday(d)
        || is_date(d, 1, May)         // Labour Day
        || is_date(d, 8, May)         // Liberation Day
        || is_date(d, 5, July)        // Saints Cyril and Methodius
        || is_date(d, 29, August)     // National Uprising Day
        || (d.year <= 2024 && is_date(d, 1, September))  // Constitution Day, a working day from 2025
        || is_date(d, 15, September)  // Our Lady of Sorrows
        || is_date(d, 1, November)    // All Saints
        || is_date(d, 17, November)   // Freedom and Democracy Day
        || is_date(d, 24, December)
        || is_date(d, 25, December)
        || is_date(d, 26, December)
        || (in_years(d, 2004, 2005) && d.month == December && d.day >= 24)  // year-end closing
        || is_one_off(d, one_off_holidays);
}

}  // namespace

Calendar slovakia() { return rule_set_calendar<"Bratislava stock exchange", bratislava_holiday>(); }

}  // namespace kestrone::calendars
