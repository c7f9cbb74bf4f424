#include "time/calendars/czechrepublic.hpp"

#include "time/calendars/ruleset.hpp"

namespace kestrone::calendars {

namespace {

using enum Month;

constexpr OneOffDate special_closings[] = {{2004, January, 2}, {2004, December, 31}};

// Good Friday became a public holiday in 2016.
bool prague_holiday(const DayFields& d) {
    return is_date(d, 1, January)
        || (d.year >= 2016 && is_good_friday(d))
        || is_easter_monday(d)
        || is_date(d, 1, May)        // Labour Day
        || is_date(d, 8, May)        // Liberation Day
        || is_date(d, 5, July)       // Saints Cyril and Methodius
        || is_date(d, 6, July)       // Jan Hus Day
        || is_date(d, 28, September) // Statehood Day
        || is_date(d, 28, October)   // Independence Day
        || is_date(d, 17, November)  // Freedom and Democracy Day
        || is_date(d, 24, December)
        || is_date(d, 25, December)
        || is_date(d, 26, December)
        || is_one_off(d, special_closings);
}

}  // namespace

Calendar czech_republic() { return rule_set_calendar<"Prague stock exchange", prague_holiday>(); }

}  // namespace kestrone::calendars
