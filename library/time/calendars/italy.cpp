#include "time/calendars/italy.hpp"

#include "time/calendars/ruleset.hpp"

namespace kestrone::calendars {

namespace {

using enum Month;

// Good Friday is a business day for settlement. Republic Day closes from
// 2001, when Law 336 of 2000 restored 2 June; from 1977 to 2000 it was kept on
// the first Sunday of June.
bool settlement_holiday(const DayFields& d) {
    return is_date(d, 1, January)
        || is_date(d, 6, January)
        || is_easter_monday(d)
        || is_date(d, 25, April)
        || is_date(d, 1, May)
        || (d.year >= 2001 && is_date(d, 2, June))
        || is_date(d, 15, August)
        || (d.year >= 2026 && is_date(d, 4, October))  // St Francis of Assisi
        || is_date(d, 1, November)
        || is_date(d, 8, December)
        || is_date(d, 25, December)
        || is_date(d, 26, December)
        || (d.year == 1999 && is_date(d, 31, December));
}

bool exchange_holiday(const DayFields& d) {
    return is_date(d, 1, January)
        || is_good_friday(d)
        || is_easter_monday(d)
        || is_date(d, 1, May)
        || is_date(d, 15, August)
        || is_date(d, 24, December)
        || is_date(d, 25, December)
        || is_date(d, 26, December)
        || is_date(d, 31, December);
}

}  // namespace

Calendar italy(ItalyMarket market) {
    if (market == ItalyMarket::Settlement) return rule_set_calendar<"Italian settlement", settlement_holiday>();
    return rule_set_calendar<"Milan stock exchange", exchange_holiday>();
}

}  // namespace kestrone::calendars
