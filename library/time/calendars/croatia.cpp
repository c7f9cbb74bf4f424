#include "time/calendars/croatia.hpp"

#include "time/calendars/ruleset.hpp"

namespace kestrone::calendars {

namespace {

using enum Month;

// The holidays follow the law of each period: Statehood Day was 30 May up to
// 2001, 25 June from 2002 to 2019 (with Independence Day, 8 October) and is 30
// May again from 2020, when Remembrance Day (18 November) was added; Corpus
// Christi is a holiday from 2002.
bool zagreb_holiday(const DayFields& d) {
    return is_date(d, 1, January)
        || is_date(d, 6, January)     // Epiphany
        || (d.year >= 2016 && is_good_friday(d))
        || is_easter_monday(d)
        || is_date(d, 1, May)         // Labour Day
        || ((d.year <= 2001 || d.year >= 2020) && is_date(d, 30, May))  // Statehood Day
        || (in_years(d, 2002, 2019) && is_date(d, 25, June))            // Statehood Day
        || (d.year >= 2002 && is_corpus_christi(d))
        || is_date(d, 22, June)       // Anti-Fascist Struggle Day
        || is_date(d, 5, August)      // Victory Day
        || is_date(d, 15, August)     // Assumption
        || (in_years(d, 2002, 2019) && is_date(d, 8, October))          // Independence Day
        || is_date(d, 1, November)    // All Saints
        || (d.year >= 2020 && is_date(d, 18, November))                 // Remembrance Day
        || is_date(d, 24, December)
        || is_date(d, 25, December)
        || is_date(d, 26, December)
        || is_date(d, 31, December);
}

}  // namespace

Calendar croatia() { return rule_set_calendar<"Zagreb stock exchange", zagreb_holiday>(); }

}  // namespace kestrone::calendars
