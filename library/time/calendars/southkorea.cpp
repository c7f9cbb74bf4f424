/*
 * Builds two South Korean calendars from one set of rules. settlement_holiday matches fixed dates,
 * Monday substitutes from the year each rule began, and a table of lunar and one-time weekday
 * closings. exchange_holiday takes every settlement closing and adds the year-end closing and two
 * exchange-only dates. south_korea picks which predicate to wrap and pairs either one with a
 * Saturday–Sunday weekend and require_tabulated_year. The table and the horizon share one limit:
 * no closing after 2050 is listed, so the year check is what keeps a later date from being
 * answered without its lunar holidays.
 */
#include "time/calendars/southkorea.hpp"

#include "time/calendars/ruleset.hpp"
#include "time/calendars/workingdays_blocks.hpp"

namespace kestrone::calendars {

namespace {

using enum Month;
using enum Weekday;

// Last year covered by tabulated_closings. Raising it without adding that year's rows would let
// Lunar New Year, Chuseok and the other listed days pass as working days.
constexpr int horizon = 2050;

// The closings from Monday to Friday that move with the lunar calendar or
// were set one year at a time: lunar New Year, Buddha's Birthday, Chuseok,
// their substitute days, election days and other closings. 3 May 2039 is
// Labour Day's substitute: 1 May 2039 is also Buddha's Birthday, whose
// substitute takes Monday 2 May.
constexpr OneOffDate tabulated_closings[] = {
    {2004, January, 21}, {2004, January, 22}, {2004, January, 23}, {2004, April, 15}, {2004, May, 26},
    {2004, September, 27}, {2004, September, 28}, {2004, September, 29},
    {2005, February, 8}, {2005, February, 9}, {2005, February, 10}, {2005, September, 19},
    {2006, January, 30}, {2006, May, 31}, {2006, October, 5}, {2006, October, 6},
    {2007, February, 19}, {2007, May, 24}, {2007, September, 24}, {2007, September, 25}, {2007, September, 26},
    {2007, December, 19},
    {2008, February, 6}, {2008, February, 7}, {2008, February, 8}, {2008, April, 9}, {2008, May, 12},
    {2008, September, 15},
    {2009, January, 26}, {2009, January, 27}, {2009, October, 2},
    {2010, February, 15}, {2010, May, 21}, {2010, June, 2}, {2010, September, 21}, {2010, September, 22},
    {2010, September, 23},
    {2011, February, 2}, {2011, February, 3}, {2011, February, 4}, {2011, May, 10}, {2011, September, 12},
    {2011, September, 13},
    {2012, January, 23}, {2012, January, 24}, {2012, April, 11}, {2012, May, 28}, {2012, October, 1},
    {2012, December, 19},
    {2013, February, 11}, {2013, May, 17}, {2013, September, 18}, {2013, September, 19}, {2013, September, 20},
    {2014, January, 30}, {2014, January, 31}, {2014, May, 6}, {2014, June, 4}, {2014, September, 8},
    {2014, September, 9}, {2014, September, 10},
    {2015, February, 18}, {2015, February, 19}, {2015, February, 20}, {2015, May, 25}, {2015, August, 14},
    {2015, September, 28}, {2015, September, 29},
    {2016, February, 8}, {2016, February, 9}, {2016, February, 10}, {2016, April, 13}, {2016, September, 14},
    {2016, September, 15}, {2016, September, 16},
    {2017, January, 27}, {2017, January, 30}, {2017, May, 3}, {2017, May, 9}, {2017, October, 4},
    {2017, October, 5}, {2017, October, 6},
    {2018, February, 15}, {2018, February, 16}, {2018, May, 22}, {2018, June, 13}, {2018, September, 24},
    {2018, September, 25}, {2018, September, 26},
    {2019, February, 4}, {2019, February, 5}, {2019, February, 6}, {2019, September, 12}, {2019, September, 13},
    {2020, January, 24}, {2020, January, 27}, {2020, April, 15}, {2020, April, 30}, {2020, August, 17},
    {2020, September, 30}, {2020, October, 1}, {2020, October, 2},
    {2021, February, 11}, {2021, February, 12}, {2021, May, 19}, {2021, September, 20}, {2021, September, 21},
    {2021, September, 22},
    {2022, January, 31}, {2022, February, 1}, {2022, February, 2}, {2022, March, 9}, {2022, June, 1},
    {2022, September, 9}, {2022, September, 12},
    {2023, January, 23}, {2023, January, 24}, {2023, May, 29}, {2023, September, 28}, {2023, September, 29},
    {2023, October, 2},
    {2024, February, 9}, {2024, February, 12}, {2024, April, 10}, {2024, May, 15}, {2024, September, 16},
    {2024, September, 17}, {2024, September, 18}, {2024, October, 1},
    {2025, January, 27}, {2025, January, 28}, {2025, January, 29}, {2025, January, 30}, {2025, May, 6},
    {2025, June, 3}, {2025, October, 6}, {2025, October, 7}, {2025, October, 8},
    {2026, February, 16}, {2026, February, 17}, {2026, February, 18}, {2026, May, 25}, {2026, June, 3},
    {2026, September, 24}, {2026, September, 25},
    {2027, February, 8}, {2027, February, 9}, {2027, May, 13}, {2027, September, 14}, {2027, September, 15},
    {2027, September, 16},
    {2028, January, 26}, {2028, January, 27}, {2028, January, 28}, {2028, May, 2}, {2028, October, 2},
    {2028, October, 4}, {2028, October, 5},
    {2029, February, 12}, {2029, February, 13}, {2029, February, 14}, {2029, May, 21}, {2029, September, 21},
    {2029, September, 24},
    {2030, February, 4}, {2030, February, 5}, {2030, May, 9}, {2030, September, 11}, {2030, September, 12},
    {2030, September, 13},
    {2031, January, 22}, {2031, January, 23}, {2031, January, 24}, {2031, May, 28}, {2031, September, 30},
    {2031, October, 1}, {2031, October, 2},
    {2032, February, 10}, {2032, February, 11}, {2032, February, 12}, {2032, May, 17}, {2032, September, 20},
    {2032, September, 21},
    {2033, January, 31}, {2033, February, 1}, {2033, February, 2}, {2033, May, 6}, {2033, September, 7},
    {2033, September, 8}, {2033, September, 9},
    {2034, February, 20}, {2034, February, 21}, {2034, May, 25}, {2034, September, 26}, {2034, September, 27},
    {2034, September, 28},
    {2035, February, 7}, {2035, February, 8}, {2035, February, 9}, {2035, May, 15}, {2035, September, 17},
    {2035, September, 18},
    {2036, January, 28}, {2036, January, 29}, {2036, January, 30}, {2036, May, 6}, {2036, October, 6},
    {2036, October, 7},
    {2037, February, 16}, {2037, February, 17}, {2037, May, 22}, {2037, September, 23}, {2037, September, 24},
    {2037, September, 25},
    {2038, February, 3}, {2038, February, 4}, {2038, February, 5}, {2038, May, 11}, {2038, September, 13},
    {2038, September, 14}, {2038, September, 15},
    {2039, January, 24}, {2039, January, 25}, {2039, January, 26}, {2039, May, 2}, {2039, May, 3},
    {2039, October, 4}, {2039, October, 5},
    {2040, February, 13}, {2040, February, 14}, {2040, May, 18}, {2040, September, 20}, {2040, September, 21},
    {2041, January, 31}, {2041, February, 1}, {2041, May, 7}, {2041, September, 9}, {2041, September, 10},
    {2041, September, 11},
    {2042, January, 21}, {2042, January, 22}, {2042, January, 23}, {2042, May, 26}, {2042, September, 29},
    {2042, September, 30},
    {2043, February, 9}, {2043, February, 10}, {2043, February, 11}, {2043, May, 18}, {2043, September, 16},
    {2043, September, 17}, {2043, September, 18},
    {2044, January, 29}, {2044, February, 1}, {2044, May, 6}, {2044, October, 4}, {2044, October, 5},
    {2044, October, 6},
    {2045, February, 16}, {2045, February, 17}, {2045, May, 24}, {2045, September, 25}, {2045, September, 26},
    {2045, September, 27},
    {2046, February, 5}, {2046, February, 6}, {2046, February, 7}, {2046, May, 14}, {2046, September, 14},
    {2046, September, 17},
    {2047, January, 25}, {2047, January, 28}, {2047, May, 2}, {2047, October, 4}, {2047, October, 7},
    {2048, February, 13}, {2048, February, 14}, {2048, May, 20}, {2048, September, 21}, {2048, September, 22},
    {2048, September, 23},
    {2049, February, 1}, {2049, February, 2}, {2049, February, 3}, {2049, May, 10}, {2049, September, 10},
    {2049, September, 13},
    {2050, January, 24}, {2050, January, 25}, {2050, May, 30}, {2050, September, 29}, {2050, September, 30},
};
// Checked when compiling: every entry is a real date and the entries run in ascending order, so a
// row added out of place stops the build.
static_assert(table_dates_are_valid(tabulated_closings) && dates_are_sorted(tabulated_closings));
// Only Monday to Friday dates may be listed. A weekend day is already closed, and a substitute
// always falls on a weekday.
static_assert(dates_on_weekdays(tabulated_closings));

// The Monday that stands in for a holiday on the Sunday or Saturday before.
bool monday_substitute(const DayFields& d, int day, Month month) {
    // A Monday one day after the holiday means it fell on a Sunday, and a Monday two days after
    // means a Saturday. For example, 1 March 2026 is a Sunday, so 2 March matches day + 1, and 1
    // March 2025 was a Saturday, so 3 March matches day + 2. Every day passed in is at most 25, so
    // day + 2 stays inside the month.
    return is_date_on(d, day + 1, month, Monday) || is_date_on(d, day + 2, month, Monday);
}

// Each year gate marks when a rule starts or stops. Arbor Day closes only through 2005,
// Constitution Day only through 2007 and Hangul Day only from 2013, and each Monday substitute
// applies only from the year beside it. For example, 9 October 2022 was a Sunday, so Monday 10
// October 2022 closes through the 2021 gate, while Monday 10 October 2016 stays open.
bool settlement_holiday(const DayFields& d) {
    // Where two holidays share a day, these rules still yield only one Monday. Any further
    // substitute, such as Tuesday 3 May 2039, has to come from the table.
    return is_date(d, 1, January)
        || is_date(d, 1, March)                                      // Independence Movement Day
        || (d.year >= 2022 && monday_substitute(d, 1, March))
        || (d.year <= 2005 && is_date(d, 5, April))                  // Arbor Day
        || is_date(d, 1, May)                                        // Labour Day
        || (d.year >= 2026 && monday_substitute(d, 1, May))
        || is_date(d, 5, May)                                        // Children's Day
        || (d.year >= 2014 && monday_substitute(d, 5, May))
        || is_date(d, 6, June)                                       // Memorial Day
        || (d.year <= 2007 && is_date(d, 17, July))                  // Constitution Day
        || is_date(d, 15, August)                                    // Liberation Day
        || (d.year >= 2021 && monday_substitute(d, 15, August))
        || is_date(d, 3, October)                                    // National Foundation Day
        || (d.year >= 2021 && monday_substitute(d, 3, October))
        || (d.year >= 2013 && is_date(d, 9, October))                // Hangul Day
        || (d.year >= 2021 && monday_substitute(d, 9, October))
        || is_date(d, 25, December)
        || (d.year >= 2023 && monday_substitute(d, 25, December))
        || is_tabulated(d, tabulated_closings);
}

// Closings of the exchange alone, kept out of tabulated_closings so that settlement stays open on
// them.
constexpr OneOffDate exchange_closings[] = {{2016, May, 6}, {2017, October, 2}};

// The exchange also closes on the last weekday of the year.
bool exchange_holiday(const DayFields& d) {
    // When 31 December falls on a weekend, the Friday before is the last weekday. That Friday is
    // 30 December if the 31st is a Saturday, as in 2022, or 29 December if it is a Sunday.
    return settlement_holiday(d)
        || is_date(d, 31, December)
        || is_date_on(d, 29, December, Friday)
        || is_date_on(d, 30, December, Friday)
        || is_one_off(d, exchange_closings);
}

// Passed to both calendars as their year check, with a label naming the table that the horizon
// guards.
void require_tabulated_year(int year) { require_within_horizon("South Korea public/lunar", horizon, year); }

}  // namespace

// Only Settlement selects the settlement rules. KRX and any other value of the enum reach the
// exchange calendar.
Calendar south_korea(SouthKoreaMarket market) {
    if (market == SouthKoreaMarket::Settlement)
        return rule_set_calendar<"South-Korean settlement", settlement_holiday, Weekend::SaturdaySunday,
                                 require_tabulated_year>();
    return rule_set_calendar<"South-Korea exchange", exchange_holiday, Weekend::SaturdaySunday,
                             require_tabulated_year>();
}

}  // namespace kestrone::calendars
