#include "time/calendars/brazil.hpp"

#include "time/calendars/ruleset.hpp"

namespace kestrone::calendars {

namespace {

using enum Month;
using enum Weekday;

// The national holidays shared by both markets; Black Consciousness Day,
// whose years differ between them, is left to each.
bool national_holiday(const DayFields& d) {
    return is_date(d, 1, January)
        || is_easter_day(d, -49)  // Carnival Monday
        || is_easter_day(d, -48)  // Carnival Tuesday
        || is_good_friday(d)
        || is_date(d, 21, April)  // Tiradentes
        || is_date(d, 1, May)
        || is_corpus_christi(d)
        || is_date(d, 7, September)
        || is_date(d, 12, October)
        || is_date(d, 2, November)
        || is_date(d, 15, November)
        || is_date(d, 25, December);
}

bool settlement_holiday(const DayFields& d) {
    return national_holiday(d)
        || (d.year >= 2024 && is_date(d, 20, November));  // Black Consciousness Day
}

// The exchange closed on Black Consciousness Day from 2007, opened on it in
// 2022 and 2023, and follows the national holiday from 2024.
bool exchange_holiday(const DayFields& d) {
    return national_holiday(d)
        || ((in_years(d, 2007, 2021) || d.year >= 2024) && is_date(d, 20, November))
        || (d.year <= 2021 && is_date(d, 25, January))  // Sao Paulo anniversary
        || (d.year <= 2021 && is_date(d, 9, July))      // Revolution Day
        || is_date(d, 24, December)
        || is_date(d, 31, December)
        || is_date_on(d, 29, December, Friday)  // last trading day before a weekend 31 December
        || is_date_on(d, 30, December, Friday);
}

}  // namespace

Calendar brazil(BrazilMarket market) {
    if (market == BrazilMarket::Settlement) return rule_set_calendar<"Brazil", settlement_holiday>();
    return rule_set_calendar<"BOVESPA", exchange_holiday>();
}

}  // namespace kestrone::calendars
