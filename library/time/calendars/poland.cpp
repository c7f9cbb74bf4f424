#include "time/calendars/poland.hpp"

#include "time/calendars/ruleset.hpp"

namespace kestrone::calendars {

namespace {

using enum Month;

constexpr OneOffDate one_off_holidays[] = {
    {2018, November, 12},  // centenary of independence
};

bool settlement_holiday(const DayFields& d) {
    return is_date(d, 1, January)
        || (d.year >= 2011 && is_date(d, 6, January))  // Epiphany
        || is_easter_monday(d)
        || is_date(d, 1, May)         // Labour Day
        || is_date(d, 3, May)         // Constitution Day
        || is_corpus_christi(d)
        || is_date(d, 15, August)     // Assumption
        || is_date(d, 1, November)    // All Saints
        || is_date(d, 11, November)   // Independence Day
        || (d.year >= 2025 && is_date(d, 24, December))  // Christmas Eve, a non-working day from 2025
        || is_date(d, 25, December)
        || is_date(d, 26, December)
        || is_one_off(d, one_off_holidays);
}

// The exchange also closes on Good Friday, Christmas Eve and New Year's Eve.
bool exchange_holiday(const DayFields& d) {
    return is_good_friday(d)
        || is_date(d, 24, December)
        || is_date(d, 31, December)
        || settlement_holiday(d);
}

}  // namespace

Calendar poland(PolandMarket market) {
    if (market == PolandMarket::Settlement) return rule_set_calendar<"Poland Settlement", settlement_holiday>();
    return rule_set_calendar<"Warsaw stock exchange", exchange_holiday>();
}

}  // namespace kestrone::calendars
