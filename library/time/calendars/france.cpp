/*
 * Two holiday predicates, one per French market, test a date's fields; france picks one by market
 * code and wraps it, with its display name, through rule_set_calendar.
 */
#include "time/calendars/france.hpp"

#include "time/calendars/ruleset.hpp"

namespace kestrone::calendars {

namespace {

using enum Month;

// Ascension Thursday and Whit Monday move with Easter; Good Friday is a
// business day.
bool settlement_holiday(const DayFields& d) {
    return is_date(d, 1, January)
        || is_easter_monday(d)
        || is_date(d, 1, May)
        || is_date(d, 8, May)
        || is_ascension_thursday(d)
        || is_whit_monday(d)
        || is_date(d, 14, July)
        || is_date(d, 15, August)
        || is_date(d, 1, November)
        || is_date(d, 11, November)
        || is_date(d, 25, December);
}

// The exchange keeps only Good Friday and Easter Monday among the Easter holidays and adds 24, 26
// and 31 December, none of which settlement closes.
bool exchange_holiday(const DayFields& d) {
    return is_date(d, 1, January)
        || is_good_friday(d)
        || is_easter_monday(d)
        || is_date(d, 1, May)
        || is_date(d, 24, December)
        || is_date(d, 25, December)
        || is_date(d, 26, December)
        || is_date(d, 31, December);
}

}  // namespace

Calendar france(FranceMarket market) {
    // Only Settlement is singled out; Exchange and any other code get the exchange calendar.
    if (market == FranceMarket::Settlement) return rule_set_calendar<"French settlement", settlement_holiday>();
    return rule_set_calendar<"Paris stock exchange", exchange_holiday>();
}

}  // namespace kestrone::calendars
