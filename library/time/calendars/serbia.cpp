#include "time/calendars/serbia.hpp"

#include "time/calendars/observance_blocks.hpp"
#include "time/calendars/ruleset.hpp"

namespace kestrone::calendars {

namespace {

using enum Month;
using enum Weekday;

// The Easter holidays, Good Friday to Easter Monday, follow Orthodox Easter.
// A state holiday on a Sunday gives the next working day off (Christmas and
// Easter excepted). A two-day holiday has one Sunday at most, so its
// substitute is always the day after its second day: a Monday when the
// second day is the Sunday, a Tuesday when the first day is (the Monday
// being the second day itself). Only when 3 May is the Orthodox Easter
// Monday does the Labour Day substitute move on to Tuesday 4 May.
bool belgrade_holiday(const DayFields& d) {
    return is_date(d, 1, January)
        || is_date(d, 2, January)
        || is_date_on_monday_or_tuesday(d, 3, January)
        || is_date(d, 7, January)  // Orthodox Christmas
        || is_date(d, 15, February)
        || is_date(d, 16, February)
        || is_date_on_monday_or_tuesday(d, 17, February)
        || is_orthodox_easter_day(d, -3)  // Good Friday
        || is_orthodox_easter_day(d, 0)   // Easter Monday
        || is_date(d, 1, May)
        || is_date(d, 2, May)
        || is_date_on_monday_or_tuesday(d, 3, May)
        || (is_date(d, 4, May) && is_orthodox_easter_day(d, 1))
        || is_date(d, 11, November)  // Armistice Day
        || is_date_on(d, 12, November, Monday)
        || is_date(d, 31, December);
}

}  // namespace

Calendar serbia() { return rule_set_calendar<"Belgrade stock exchange", belgrade_holiday>(); }

}  // namespace kestrone::calendars
