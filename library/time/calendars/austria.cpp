/*
 * Builds Austria's settlement and Vienna exchange holiday rules as two predicates over a day, each
 * wrapped by rule_set_calendar and chosen by austria(). The lists overlap only in part, and both
 * use national_day and republic_day so they keep the same year limits.
 */
#include "time/calendars/austria.hpp"

#include "time/calendars/ruleset.hpp"

namespace kestrone::calendars {

namespace {

using enum Month;

// Only from 1967 on; 26 October of any earlier year is an ordinary day.
bool national_day(const DayFields& d) { return d.year >= 1967 && is_date(d, 26, October); }

// The First Republic's day, kept from 1919 to 1934.
bool republic_day(const DayFields& d) { return in_years(d, 1919, 1934) && is_date(d, 12, November); }

// Holds the church feasts that settlement keeps and the exchange does not: Epiphany, Ascension,
// Corpus Christi, 15 August, 1 November and 8 December.
bool settlement_holiday(const DayFields& d) {
    return is_date(d, 1, January)
        || is_date(d, 6, January)
        || is_easter_monday(d)
        || is_date(d, 1, May)
        || is_ascension_thursday(d)
        || is_whit_monday(d)
        || is_corpus_christi(d)
        || is_date(d, 15, August)
        || national_day(d)
        || is_date(d, 1, November)
        || republic_day(d)
        || is_date(d, 8, December)
        || is_date(d, 25, December)
        || is_date(d, 26, December);
}

// Adds Good Friday and 24 and 31 December, which settlement does not close. Neither list moves a
// date off a weekend.
bool exchange_holiday(const DayFields& d) {
    return is_date(d, 1, January)
        || is_good_friday(d)
        || is_easter_monday(d)
        || is_date(d, 1, May)
        || is_whit_monday(d)
        || national_day(d)
        || republic_day(d)
        || is_date(d, 24, December)
        || is_date(d, 25, December)
        || is_date(d, 26, December)
        || is_date(d, 31, December);
}

}  // namespace

Calendar austria(AustriaMarket market) {
    if (market == AustriaMarket::Settlement) return rule_set_calendar<"Austrian settlement", settlement_holiday>();
    return rule_set_calendar<"Vienna stock exchange", exchange_holiday>();
}

}  // namespace kestrone::calendars
