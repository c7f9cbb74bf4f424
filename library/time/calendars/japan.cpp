#include "time/calendars/japan.hpp"

#include "time/calendars/ruleset.hpp"

namespace kestrone::calendars {

namespace {

using enum Month;
using enum Weekday;

constexpr int floor_div(int a, int b) noexcept {
    const int q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// The days of March and September of the two equinoxes: the mean equinox of
// 2000 drifts by a quarter day a year and steps back one day for every leap
// day inserted since (or forward for every one removed before). The leap days
// are counted with floor division and the Gregorian rule, so that years
// before 2000 and after 2099 keep the equinox on its day.
int leap_days_since_2000(int year) noexcept {
    const int o = year - 2000;
    return floor_div(o, 4) - floor_div(o, 100) + floor_div(o, 400);
}

// The results lie within 18 to 24 for every year of the date range, so the
// conversion truncates a small positive value.
int vernal_equinox_day(int year) noexcept {
    const double drift = (year - 2000) * 0.242194;
    return static_cast<int>(20.69115 + drift - leap_days_since_2000(year));
}

int autumnal_equinox_day(int year) noexcept {
    const double drift = (year - 2000) * 0.242194;
    return static_cast<int>((drift + 23.09) - leap_days_since_2000(year));
}

// Most holidays also close the Monday after when they fall on a Sunday.
bool with_substitute(const DayFields& d, int day, Month month) { return is_date_or_monday_after(d, day, month); }

bool vernal_equinox(const DayFields& d) {
    return d.month == March && with_substitute(d, vernal_equinox_day(d.year), March);
}

// The equinox and, from 2003, the Tuesday squeezed between Respect for the
// Aged Day and an equinox on the Wednesday.
bool autumnal_equinox(const DayFields& d) {
    if (d.month != September) return false;
    const int equinox = autumnal_equinox_day(d.year);
    return with_substitute(d, equinox, September) ||
           (d.year >= 2003 && is_weekday_between(d, Tuesday, September, 16, 22) && d.day + 1 == equinox);
}

bool marine_day(const DayFields& d) {
    if (in_years(d, 1996, 2002)) return with_substitute(d, 20, July);
    return (in_years(d, 2003, 2019) || d.year >= 2022) && is_weekday_between(d, Monday, July, 15, 21);
}

bool mountain_day(const DayFields& d) {
    return (in_years(d, 2016, 2019) || d.year >= 2022) && with_substitute(d, 11, August);
}

bool respect_for_the_aged_day(const DayFields& d) {
    return d.year <= 2002 ? with_substitute(d, 15, September) : is_weekday_between(d, Monday, September, 15, 21);
}

bool sports_day(const DayFields& d) {
    if (d.year <= 1999) return with_substitute(d, 10, October);
    return (in_years(d, 2000, 2019) || d.year >= 2022) && is_weekday_between(d, Monday, October, 8, 14);
}

// 6 May closes as the substitute for a Golden Week holiday on a Sunday: as
// the Monday after Children's Day in every year, and from 2007, when a
// substitute became the next day that is not a holiday, as the Tuesday or
// Wednesday after Constitution Day or Greenery Day.
bool golden_week_substitute(const DayFields& d) {
    return is_date(d, 6, May) &&
           (d.weekday == Monday || (d.year >= 2007 && (d.weekday == Tuesday || d.weekday == Wednesday)));
}

bool coming_of_age_day(const DayFields& d) {
    return d.year <= 1999 ? with_substitute(d, 15, January) : is_weekday_between(d, Monday, January, 8, 14);
}

// Imperial events, and the days that stood in for Marine Day, Sports Day and
// Mountain Day around the 2020 Games (held in 2021).
constexpr OneOffDate one_off_holidays[] = {
    {1959, April, 10},  {1989, February, 24}, {1990, November, 12}, {1993, June, 9},
    {2019, April, 30},  {2019, May, 1},       {2019, May, 2},       {2019, October, 22},
    {2020, July, 23},   {2020, July, 24},     {2020, August, 10},
    {2021, July, 22},   {2021, July, 23},     {2021, August, 9},
};

bool japan_holiday(const DayFields& d) {
    return is_date(d, 1, January)
        || is_date(d, 2, January)
        || is_date(d, 3, January)
        || coming_of_age_day(d)
        || with_substitute(d, 11, February)  // National Foundation Day
        || (d.year >= 2020 && with_substitute(d, 23, February))  // Emperor's Birthday
        || vernal_equinox(d)
        || with_substitute(d, 29, April)
        || is_date(d, 3, May)  // Constitution Day
        || is_date(d, 4, May)  // Greenery Day
        || is_date(d, 5, May)  // Children's Day
        || golden_week_substitute(d)
        || marine_day(d)
        || mountain_day(d)
        || respect_for_the_aged_day(d)
        || autumnal_equinox(d)
        || sports_day(d)
        || with_substitute(d, 3, November)   // Culture Day
        || with_substitute(d, 23, November)  // Labour Thanksgiving Day
        || (in_years(d, 1989, 2018) && with_substitute(d, 23, December))  // Emperor's Birthday
        || is_date(d, 31, December)  // bank holiday
        || is_one_off(d, one_off_holidays);
}

}  // namespace

Calendar japan() { return rule_set_calendar<"Japan", japan_holiday>(); }

}  // namespace kestrone::calendars
