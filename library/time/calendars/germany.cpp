#include "time/calendars/germany.hpp"

#include "time/calendars/ruleset.hpp"

namespace kestrone::calendars {

namespace {

using enum Month;

bool settlement_holiday(const DayFields& d) {
    return is_date(d, 1, January)
        || is_good_friday(d)
        || is_easter_monday(d)
        || is_ascension_thursday(d)
        || is_whit_monday(d)
        || is_corpus_christi(d)
        || is_date(d, 1, May)
        || is_date(d, 3, October)
        || is_date(d, 24, December)
        || is_date(d, 25, December)
        || is_date(d, 26, December);
}

// The rows every exchange shares.
bool exchange_holiday(const DayFields& d) {
    return is_date(d, 1, January)
        || is_good_friday(d)
        || is_easter_monday(d)
        || is_date(d, 1, May)
        || is_date(d, 24, December)
        || is_date(d, 25, December)
        || is_date(d, 26, December);
}

// Frankfurt stock exchange and Xetra, by their published trading calendars:
// closed on New Year's Eve, and in 2016-2021 on Whit Monday and in 2016-2019
// on German Unity Day, on which they trade again from 2022.
bool frankfurt_holiday(const DayFields& d) {
    return exchange_holiday(d)
        || is_date(d, 31, December)
        || (in_years(d, 2016, 2021) && is_whit_monday(d))
        || (in_years(d, 2016, 2019) && is_date(d, 3, October))
        || (d.year == 2017 && is_date(d, 31, October));  // Reformation Day, quincentenary
}

bool eurex_holiday(const DayFields& d) {
    return exchange_holiday(d)
        || is_date(d, 31, December);
}

bool euwax_holiday(const DayFields& d) {
    return exchange_holiday(d)
        || is_whit_monday(d);
}

}  // namespace

Calendar germany(GermanyMarket market) {
    switch (market) {
        case GermanyMarket::Settlement:
            return rule_set_calendar<"German settlement", settlement_holiday>();
        case GermanyMarket::FrankfurtStockExchange:
            return rule_set_calendar<"Frankfurt stock exchange", frankfurt_holiday>();
        case GermanyMarket::Xetra:
            return rule_set_calendar<"Xetra", frankfurt_holiday>();
        case GermanyMarket::Eurex:
            return rule_set_calendar<"Eurex", eurex_holiday>();
        case GermanyMarket::Euwax:
            return rule_set_calendar<"Euwax", euwax_holiday>();
    }
    KS_FAIL("unknown Germany market {}", static_cast<unsigned>(market));
}

}  // namespace kestrone::calendars
