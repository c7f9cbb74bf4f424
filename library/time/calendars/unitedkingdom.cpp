/*
 * Builds the United Kingdom calendars. One holiday rule serves settlement, the stock exchange and
 * the metals exchange, which differ only in the name handed to rule_set_calendar. The rule
 * combines fixed dates, Monday or Tuesday substitutes after weekend holidays, Easter days, bank
 * holidays moved in given years and one-off closings.
 */
#include "time/calendars/unitedkingdom.hpp"

#include "time/calendars/ruleset.hpp"

namespace kestrone::calendars {

namespace {

using enum Month;
using enum Weekday;

constexpr OneOffDate spring_bank_holidays_moved[] = {
    {2002, June, 3}, {2002, June, 4},  // Golden Jubilee
    {2012, June, 4}, {2012, June, 5},  // Diamond Jubilee
    {2022, June, 2}, {2022, June, 3},  // Platinum Jubilee
};

constexpr OneOffDate special_closings[] = {
    {1999, December, 31},  // millennium
    {2011, April, 29},     // royal wedding
    {2022, September, 19}, // state funeral
    {2023, May, 8},        // coronation
};

bool early_may_bank_holiday(const DayFields& d) {
    if (d.year == 1995 || d.year == 2020) return is_date(d, 8, May);  // moved to VE Day anniversaries
    return is_nth_weekday(d, 1, Monday, May);
}

bool spring_bank_holiday(const DayFields& d) {
    // In the three jubilee years the last Monday of May is not closed; only that year's two table
    // rows count.
    if (d.year == 2002 || d.year == 2012 || d.year == 2022) return is_one_off(d, spring_bank_holidays_moved);
    return is_last_weekday(d, Monday, May);
}

// One rule for settlement, the stock exchange and the metals exchange.
bool united_kingdom_holiday(const DayFields& d) {
    // The substitute rows catch weekend holidays. 2 or 3 January on a Monday follows a New Year's
    // Day on a Sunday or Saturday. For Christmas 2021, with the 25th on a Saturday and the 26th on
    // a Sunday, the 27th (Monday) and the 28th (Tuesday) both close.
    return is_date(d, 1, January)
        || is_date_on(d, 2, January, Monday)
        || is_date_on(d, 3, January, Monday)
        || is_good_friday(d)
        || is_easter_monday(d)
        || early_may_bank_holiday(d)
        || spring_bank_holiday(d)
        || is_last_weekday(d, Monday, August)
        || is_date(d, 25, December)
        || is_date_on(d, 27, December, Monday)
        || is_date_on(d, 27, December, Tuesday)
        || is_date(d, 26, December)
        || is_date_on(d, 28, December, Monday)
        || is_date_on(d, 28, December, Tuesday)
        || is_one_off(d, special_closings);
}

}  // namespace

Calendar united_kingdom(UnitedKingdomMarket market) {
    switch (market) {
        case UnitedKingdomMarket::Settlement:
            return rule_set_calendar<"UK settlement", united_kingdom_holiday>();
        case UnitedKingdomMarket::Exchange:
            return rule_set_calendar<"London stock exchange", united_kingdom_holiday>();
        case UnitedKingdomMarket::Metals:
            // Metals breaks to the shared return below, which also serves any code outside the
            // three cases.
            break;
    }
    return rule_set_calendar<"London metals exchange", united_kingdom_holiday>();
}

}  // namespace kestrone::calendars
