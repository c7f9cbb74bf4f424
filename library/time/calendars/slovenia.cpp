#include "time/calendars/slovenia.hpp"

#include "time/calendars/ruleset.hpp"

namespace kestrone::calendars {

namespace {

using enum Month;

// 2 January was a working day from 2013 to 2016 (the public finance act of
// 2012 removed it; it was restored in 2017).
bool ljubljana_holiday(const DayFields& d) {
    return is_date(d, 1, January)
        || (!in_years(d, 2013, 2016) && is_date(d, 2, January))
        || is_date(d, 8, February)   // Preseren Day
        || is_good_friday(d)
        || is_easter_monday(d)
        || is_date(d, 27, April)     // Day of Uprising Against Occupation
        || is_date(d, 1, May)
        || is_date(d, 2, May)
        || is_date(d, 25, June)      // National Day
        || is_date(d, 15, August)
        || is_date(d, 31, October)   // Reformation Day
        || is_date(d, 1, November)   // Remembrance Day
        || is_date(d, 24, December)
        || is_date(d, 25, December)
        || is_date(d, 26, December)
        || is_date(d, 31, December);
}

}  // namespace

Calendar slovenia() { return rule_set_calendar<"Ljubljana stock exchange", ljubljana_holiday>(); }

}  // namespace kestrone::calendars
