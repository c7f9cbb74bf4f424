#include "time/calendars/croatia.hpp"

#include "time/calendars/ruleset.hpp"

namespace kestrone::calendars {

namespace {

using enum Month;

// The exchange trades on All Saints (1 November) and on the former Statehood
// Day (25 June).
bool zagreb_holiday(const DayFields& d) {
    return is_date(d, 1, January)
        || is_date(d, 6, January)     // Epiphany
        || (d.year >= 2016 && is_good_friday(d))
        || is_easter_monday(d)
        || is_date(d, 1, May)         // Labour Day
        || is_date(d, 30, May)        // Statehood Day
        || is_corpus_christi(d)
        || is_date(d, 22, June)       // Anti-Fascist Struggle Day
        || is_date(d, 5, August)      // Victory Day
        || is_date(d, 15, August)     // Assumption
        || is_date(d, 18, November)   // Remembrance Day
        || is_date(d, 24, December)
        || is_date(d, 25, December)
        || is_date(d, 26, December)
        || is_date(d, 31, December);
}

}  // namespace

Calendar croatia() { return rule_set_calendar<"Zagreb stock exchange", zagreb_holiday>(); }

}  // namespace kestrone::calendars
