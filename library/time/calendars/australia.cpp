#include "time/calendars/australia.hpp"

#include "time/calendars/observance_blocks.hpp"
#include "time/calendars/ruleset.hpp"

namespace kestrone::calendars {

namespace {

using enum Month;
using enum Weekday;

// A holiday on a Saturday or a Sunday moves to the Monday two days or one day
// later.
bool with_monday_substitute(const DayFields& d, int day, Month month) {
    return is_date_or_monday_substitute(d, day, month);
}

// Christmas and Boxing Day on a weekend move on by two days, to the Monday
// and Tuesday after.
bool moved_to_monday_or_tuesday(const DayFields& d, int day, Month month) {
    return is_date_on(d, day, month, Monday) || is_date_on(d, day, month, Tuesday);
}

constexpr OneOffDate national_day_of_mourning[] = {{2022, September, 22}};

// Rows shared by settlement and the exchange; ANZAC Day is not moved.
bool common_holiday(const DayFields& d) {
    return with_monday_substitute(d, 1, January)    // New Year's Day
        || with_monday_substitute(d, 26, January)   // Australia Day
        || is_good_friday(d)
        || is_easter_monday(d)
        || is_date(d, 25, April)                    // ANZAC Day
        || is_nth_weekday(d, 2, Monday, June)       // Queen's Birthday
        || is_date(d, 25, December) || moved_to_monday_or_tuesday(d, 27, December)  // Christmas
        || is_date(d, 26, December) || moved_to_monday_or_tuesday(d, 28, December)  // Boxing Day
        || is_one_off(d, national_day_of_mourning);
}

bool settlement_holiday(const DayFields& d) {
    return is_nth_weekday(d, 1, Monday, August)     // Bank Holiday
        || is_nth_weekday(d, 1, Monday, October)    // Labour Day
        || common_holiday(d);
}

// The exchange closed on the day after ANZAC Day in two years: in 2010 when
// ANZAC Day fell on a Sunday and in 2011 when it fell on Easter Monday.
constexpr OneOffDate exchange_closings[] = {{2010, April, 26}, {2011, April, 26}};

bool exchange_holiday(const DayFields& d) {
    return common_holiday(d)
        || is_one_off(d, exchange_closings);
}

}  // namespace

Calendar australia(AustraliaMarket market) {
    if (market == AustraliaMarket::Settlement) return rule_set_calendar<"Australia settlement", settlement_holiday>();
    return rule_set_calendar<"Australia exchange", exchange_holiday>();
}

}  // namespace kestrone::calendars
