#include "time/calendars/russia.hpp"

#include "errors.hpp"
#include "time/calendars/observance_blocks.hpp"
#include "time/calendars/ruleset.hpp"
#include "time/calendars/workingdays_blocks.hpp"

namespace kestrone::calendars {

namespace {

using enum Month;

// A holiday and, when it falls on a Saturday or a Sunday, the Monday after.
bool with_monday_after(const DayFields& d, int day, Month month) { return is_date_or_monday_substitute(d, day, month); }

// Days off moved by decree from a weekend onto a working day.
constexpr OneOffDate transferred_days[] = {
    {2012, January, 6},
    {2017, February, 24}, {2017, May, 8},
    {2018, March, 9}, {2018, April, 30}, {2018, May, 2}, {2018, June, 11}, {2018, December, 31},
    {2019, May, 2}, {2019, May, 3}, {2019, May, 10},
    {2020, March, 30}, {2020, March, 31}, {2020, April, 1}, {2020, April, 2}, {2020, April, 3},
    {2020, May, 4}, {2020, May, 5},
};
static_assert(table_dates_are_valid(transferred_days) && dates_are_sorted(transferred_days));
static_assert(dates_on_weekdays(transferred_days));

// The New Year's days are never moved to a Monday. From 2013 the Labour Code
// makes 1 to 8 January holidays (Christmas on the 7th among them) and moves
// none of them off a weekend; the government moves such days off by decree,
// and only the tabulated transfers are known.
bool settlement_holiday(const DayFields& d) {
    return (d.year <= 2005 && d.month == January && d.day <= 2)                   // New Year
        || (d.year >= 2005 && d.year <= 2012 && d.month == January && d.day <= 5)  // New Year holidays
        || (d.year <= 2012 && with_monday_after(d, 7, January))                    // Orthodox Christmas
        || (d.year >= 2013 && d.month == January && d.day <= 8)                    // New Year and Christmas
        || with_monday_after(d, 23, February)                                      // Defender of the Fatherland Day
        || with_monday_after(d, 8, March)                                          // International Women's Day
        || with_monday_after(d, 1, May)                                            // Labour Day
        || with_monday_after(d, 9, May)                                            // Victory Day
        || with_monday_after(d, 12, June)                                          // Russia Day
        || with_monday_after(d, 4, November)                                       // Unity Day
        || is_tabulated(d, transferred_days);
}

// ---- Moscow exchange ----------------------------------------------------------

constexpr int first_exchange_year = 2012;

void require_exchange_year(int year) {
    KS_REQUIRE(year >= first_exchange_year, "MOEX calendar for the year {} does not exist.", year);
}

// Weekend days on which the exchange traded.
constexpr OneOffDate exchange_trading_weekend_days[] = {
    {2012, March, 11}, {2012, April, 28}, {2012, May, 5}, {2012, May, 12}, {2012, June, 9},
    {2016, February, 20},
    {2018, April, 28}, {2018, June, 9}, {2018, December, 29},
};
static_assert(table_dates_are_valid(exchange_trading_weekend_days) && dates_are_sorted(exchange_trading_weekend_days));
static_assert(table_dates_on_weekends(exchange_trading_weekend_days));

// The January closings, set year by year; there are none from 2021.
constexpr OneOffDate exchange_january_closings[] = {
    {2012, January, 2},
    {2013, January, 1}, {2013, January, 2}, {2013, January, 3}, {2013, January, 4}, {2013, January, 7},
    {2014, January, 1}, {2014, January, 2}, {2014, January, 3}, {2014, January, 7},
    {2015, January, 1}, {2015, January, 2}, {2015, January, 7},
    {2016, January, 1}, {2016, January, 7}, {2016, January, 8},
    {2017, January, 2},
    {2018, January, 1}, {2018, January, 2}, {2018, January, 8},
    {2019, January, 1}, {2019, January, 2}, {2019, January, 7},
    {2020, January, 1}, {2020, January, 2}, {2020, January, 7},
};
static_assert(table_dates_are_valid(exchange_january_closings) && dates_are_sorted(exchange_january_closings));
static_assert(dates_on_weekdays(exchange_january_closings));

constexpr OneOffDate exchange_other_closings[] = {
    {2012, March, 9}, {2012, April, 30}, {2012, June, 11},
    {2016, May, 2}, {2016, May, 3}, {2016, June, 13}, {2016, December, 30},
    {2017, May, 8},
    {2020, February, 24}, {2020, June, 24}, {2020, July, 1},
};
static_assert(table_dates_are_valid(exchange_other_closings) && dates_are_sorted(exchange_other_closings));
static_assert(dates_on_weekdays(exchange_other_closings));

bool exchange_holiday(const DayFields& d) {
    return is_date(d, 23, February)                // Defender of the Fatherland Day
        || with_monday_after(d, 8, March)          // International Women's Day
        || is_date(d, 1, May)                      // Labour Day
        || with_monday_after(d, 9, May)            // Victory Day
        || is_date(d, 12, June)                    // Russia Day
        || with_monday_after(d, 4, November)       // Unity Day
        || is_date(d, 31, December)
        || is_tabulated(d, exchange_january_closings)
        || is_tabulated(d, exchange_other_closings);
}

bool exchange_trading_weekend_day(const DayFields& d) { return is_tabulated(d, exchange_trading_weekend_days); }

}  // namespace

Calendar russia(RussiaMarket market) {
    if (market == RussiaMarket::Settlement) return rule_set_calendar<"Russian settlement", settlement_holiday>();
    return rule_set_with_working_days_calendar<"Moscow exchange", exchange_holiday, exchange_trading_weekend_day,
                                               require_exchange_year>();
}

}  // namespace kestrone::calendars
