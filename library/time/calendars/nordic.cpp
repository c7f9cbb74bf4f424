/*
 * Holds the holiday rules for Denmark, Norway, Sweden and Finland. Each one is a single predicate
 * that ORs fixed dates with Easter-based days, and a few of them are limited by year. Each
 * predicate becomes a calendar through rule_set_calendar. The other template arguments keep their
 * defaults, and no year is checked against a horizon.
 */
#include "time/calendars/nordic.hpp"

#include "time/calendars/ruleset.hpp"

namespace kestrone::calendars {

namespace {

using enum Month;
using enum Weekday;

// General Prayer Day closes only up to 2023, and the Easter-based day 39 only from 2009.
bool denmark_holiday(const DayFields& d) {
    return is_date(d, 1, January)
        || is_maundy_thursday(d)
        || is_good_friday(d)
        || is_easter_monday(d)
        || (d.year <= 2023 && is_general_prayer_day(d))
        || is_ascension_thursday(d)
        || (d.year >= 2009 && is_easter_day(d, 39))  // day after Ascension
        || is_whit_monday(d)
        || is_date(d, 5, June)  // Constitution Day
        || is_date(d, 24, December)
        || is_date(d, 25, December)
        || is_date(d, 26, December)
        || is_date(d, 31, December);
}

// Christmas Eve closes only from 2002. Unlike Denmark and Sweden, 31 December stays a business
// day.
bool norway_holiday(const DayFields& d) {
    return is_date(d, 1, January)
        || is_maundy_thursday(d)
        || is_good_friday(d)
        || is_easter_monday(d)
        || is_date(d, 1, May)
        || is_date(d, 17, May)  // Constitution Day
        || is_ascension_thursday(d)
        || is_whit_monday(d)
        || (d.year >= 2002 && is_date(d, 24, December))
        || is_date(d, 25, December)
        || is_date(d, 26, December);
}

// National Day replaced Whit Monday as a holiday from 2005.
bool sweden_holiday(const DayFields& d) {
    // For 2004 Whit Monday closes and 6 June does not, while for 2005 the reverse holds. Midsummer
    // Eve is the Friday between 19 and 25 June, for example Friday 19 June 2026.
    return is_date(d, 1, January)
        || is_date(d, 6, January)
        || is_good_friday(d)
        || is_easter_monday(d)
        || is_date(d, 1, May)
        || is_ascension_thursday(d)
        || (d.year <= 2004 && is_whit_monday(d))
        || (d.year >= 2005 && is_date(d, 6, June))
        || is_weekday_between(d, Friday, June, 19, 25)  // Midsummer Eve
        || is_date(d, 24, December)
        || is_date(d, 25, December)
        || is_date(d, 26, December)
        || is_date(d, 31, December);
}

// Whit Monday and 31 December are business days.
bool finland_holiday(const DayFields& d) {
    // Midsummer Eve uses the same 19 to 25 June Friday window as Sweden.
    return is_date(d, 1, January)
        || is_date(d, 6, January)
        || is_good_friday(d)
        || is_easter_monday(d)
        || is_date(d, 1, May)
        || is_ascension_thursday(d)
        || is_weekday_between(d, Friday, June, 19, 25)  // Midsummer Eve
        || is_date(d, 6, December)  // Independence Day
        || is_date(d, 24, December)
        || is_date(d, 25, December)
        || is_date(d, 26, December);
}

}  // namespace

// Each call builds a new Calendar, and none of them takes a market argument.
Calendar denmark() { return rule_set_calendar<"Denmark", denmark_holiday>(); }
Calendar norway() { return rule_set_calendar<"Norway", norway_holiday>(); }
Calendar sweden() { return rule_set_calendar<"Sweden", sweden_holiday>(); }
Calendar finland() { return rule_set_calendar<"Finland", finland_holiday>(); }

}  // namespace kestrone::calendars
