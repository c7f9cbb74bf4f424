/*
 * Answers whether a day is closed for the Shanghai exchange or the Chinese inter-bank market,
 * mostly from hand-kept tables rather than rules, because the dates are set year by year. Both
 * calendars share shanghai_holiday, which joins a few fixed dates for the early years with a
 * sorted table of weekday closings. The inter-bank calendar also takes a table of days on which it
 * works. Compile-time checks keep both tables valid and sorted, and both calendars pass
 * require_tabulated_year so that each year is checked against horizon, the last year the tables
 * cover.
 */
#include "time/calendars/china.hpp"

#include <iterator>

#include "time/calendars/ruleset.hpp"
#include "time/calendars/workingdays_blocks.hpp"

namespace kestrone::calendars {

namespace {

using enum Month;

// The last year both tables cover, and the limit given to require_within_horizon. After 2026,
// shanghai_holiday finds only 1 January and the inter-bank list finds nothing, so a new year of
// rows belongs in both tables and in this value together.
constexpr int horizon = 2026;

// The exchange's closings from Monday to Friday, year by year: the Spring
// Festival weeks and the other holidays as they were set each year.
constexpr OneOffDate shanghai_closings[] = {
    {2004, January, 19}, {2004, January, 20}, {2004, January, 21}, {2004, January, 22}, {2004, January, 23},
    {2004, January, 26}, {2004, January, 27}, {2004, January, 28},
    {2005, January, 3}, {2005, February, 7}, {2005, February, 8}, {2005, February, 9}, {2005, February, 10},
    {2005, February, 11}, {2005, February, 14}, {2005, February, 15},
    {2006, January, 2}, {2006, January, 3}, {2006, January, 26}, {2006, January, 27}, {2006, January, 30},
    {2006, January, 31}, {2006, February, 1}, {2006, February, 2}, {2006, February, 3},
    {2007, January, 2}, {2007, January, 3}, {2007, February, 19}, {2007, February, 20}, {2007, February, 21},
    {2007, February, 22}, {2007, February, 23}, {2007, December, 31},
    {2008, February, 6}, {2008, February, 7}, {2008, February, 8}, {2008, February, 11}, {2008, February, 12},
    {2008, May, 1}, {2008, May, 2}, {2008, September, 29}, {2008, September, 30}, {2008, October, 1},
    {2008, October, 2}, {2008, October, 3},
    {2009, January, 2}, {2009, January, 26}, {2009, January, 27}, {2009, January, 28}, {2009, January, 29},
    {2009, January, 30}, {2009, April, 6}, {2009, May, 1}, {2009, May, 28}, {2009, May, 29}, {2009, October, 1},
    {2009, October, 2}, {2009, October, 5}, {2009, October, 6}, {2009, October, 7}, {2009, October, 8},
    {2010, February, 15}, {2010, February, 16}, {2010, February, 17}, {2010, February, 18},
    {2010, February, 19}, {2010, April, 5}, {2010, May, 3}, {2010, June, 14}, {2010, June, 15},
    {2010, June, 16}, {2010, September, 22}, {2010, September, 23}, {2010, September, 24}, {2010, October, 1},
    {2010, October, 4}, {2010, October, 5}, {2010, October, 6}, {2010, October, 7},
    {2011, January, 3}, {2011, February, 2}, {2011, February, 3}, {2011, February, 4}, {2011, February, 7},
    {2011, February, 8}, {2011, April, 4}, {2011, April, 5}, {2011, May, 2}, {2011, June, 6},
    {2011, September, 12}, {2011, October, 3}, {2011, October, 4}, {2011, October, 5}, {2011, October, 6},
    {2011, October, 7},
    {2012, January, 2}, {2012, January, 3}, {2012, January, 23}, {2012, January, 24}, {2012, January, 25},
    {2012, January, 26}, {2012, January, 27}, {2012, April, 2}, {2012, April, 3}, {2012, April, 4},
    {2012, April, 30}, {2012, May, 1}, {2012, June, 22}, {2012, October, 1}, {2012, October, 2},
    {2012, October, 3}, {2012, October, 4}, {2012, October, 5},
    {2013, January, 2}, {2013, January, 3}, {2013, February, 11}, {2013, February, 12}, {2013, February, 13},
    {2013, February, 14}, {2013, February, 15}, {2013, April, 4}, {2013, April, 5}, {2013, April, 29},
    {2013, April, 30}, {2013, May, 1}, {2013, June, 10}, {2013, June, 11}, {2013, June, 12},
    {2013, September, 19}, {2013, September, 20}, {2013, October, 1}, {2013, October, 2}, {2013, October, 3},
    {2013, October, 4}, {2013, October, 7},
    {2014, January, 31}, {2014, February, 3}, {2014, February, 4}, {2014, February, 5}, {2014, February, 6},
    {2014, April, 7}, {2014, May, 1}, {2014, May, 2}, {2014, June, 2}, {2014, September, 8}, {2014, October, 1},
    {2014, October, 2}, {2014, October, 3}, {2014, October, 6}, {2014, October, 7},
    {2015, January, 2}, {2015, February, 18}, {2015, February, 19}, {2015, February, 20}, {2015, February, 23},
    {2015, February, 24}, {2015, April, 6}, {2015, May, 1}, {2015, June, 22}, {2015, September, 3},
    {2015, September, 4}, {2015, October, 1}, {2015, October, 2}, {2015, October, 5}, {2015, October, 6},
    {2015, October, 7},
    {2016, February, 8}, {2016, February, 9}, {2016, February, 10}, {2016, February, 11}, {2016, February, 12},
    {2016, April, 4}, {2016, May, 2}, {2016, June, 9}, {2016, June, 10}, {2016, September, 15},
    {2016, September, 16}, {2016, October, 3}, {2016, October, 4}, {2016, October, 5}, {2016, October, 6},
    {2016, October, 7},
    {2017, January, 2}, {2017, January, 27}, {2017, January, 30}, {2017, January, 31}, {2017, February, 1},
    {2017, February, 2}, {2017, April, 3}, {2017, April, 4}, {2017, May, 1}, {2017, May, 29}, {2017, May, 30},
    {2017, October, 2}, {2017, October, 3}, {2017, October, 4}, {2017, October, 5}, {2017, October, 6},
    {2018, February, 15}, {2018, February, 16}, {2018, February, 19}, {2018, February, 20},
    {2018, February, 21}, {2018, April, 5}, {2018, April, 6}, {2018, April, 30}, {2018, May, 1},
    {2018, June, 18}, {2018, September, 24}, {2018, October, 1}, {2018, October, 2}, {2018, October, 3},
    {2018, October, 4}, {2018, October, 5}, {2018, December, 31},
    {2019, February, 4}, {2019, February, 5}, {2019, February, 6}, {2019, February, 7}, {2019, February, 8},
    {2019, April, 5}, {2019, May, 1}, {2019, May, 2}, {2019, May, 3}, {2019, June, 7}, {2019, September, 13},
    {2019, October, 1}, {2019, October, 2}, {2019, October, 3}, {2019, October, 4}, {2019, October, 7},
    {2020, January, 24}, {2020, January, 27}, {2020, January, 28}, {2020, January, 29}, {2020, January, 30},
    {2020, January, 31}, {2020, April, 6}, {2020, May, 1}, {2020, May, 4}, {2020, May, 5}, {2020, June, 25},
    {2020, June, 26}, {2020, October, 1}, {2020, October, 2}, {2020, October, 5}, {2020, October, 6},
    {2020, October, 7}, {2020, October, 8},
    {2021, February, 11}, {2021, February, 12}, {2021, February, 15}, {2021, February, 16},
    {2021, February, 17}, {2021, April, 5}, {2021, May, 3}, {2021, May, 4}, {2021, May, 5}, {2021, June, 14},
    {2021, September, 20}, {2021, September, 21}, {2021, October, 1}, {2021, October, 4}, {2021, October, 5},
    {2021, October, 6}, {2021, October, 7},
    {2022, January, 3}, {2022, January, 31}, {2022, February, 1}, {2022, February, 2}, {2022, February, 3},
    {2022, February, 4}, {2022, April, 4}, {2022, April, 5}, {2022, May, 2}, {2022, May, 3}, {2022, May, 4},
    {2022, June, 3}, {2022, September, 12}, {2022, October, 3}, {2022, October, 4}, {2022, October, 5},
    {2022, October, 6}, {2022, October, 7},
    {2023, January, 2}, {2023, January, 23}, {2023, January, 24}, {2023, January, 25}, {2023, January, 26},
    {2023, January, 27}, {2023, April, 5}, {2023, May, 1}, {2023, May, 2}, {2023, May, 3}, {2023, June, 22},
    {2023, June, 23}, {2023, September, 29}, {2023, October, 2}, {2023, October, 3}, {2023, October, 4},
    {2023, October, 5}, {2023, October, 6},
    {2024, February, 9}, {2024, February, 12}, {2024, February, 13}, {2024, February, 14}, {2024, February, 15},
    {2024, February, 16}, {2024, April, 4}, {2024, April, 5}, {2024, May, 1}, {2024, May, 2}, {2024, May, 3},
    {2024, June, 10}, {2024, September, 16}, {2024, September, 17}, {2024, October, 1}, {2024, October, 2},
    {2024, October, 3}, {2024, October, 4}, {2024, October, 7},
    {2025, January, 28}, {2025, January, 29}, {2025, January, 30}, {2025, January, 31}, {2025, February, 3},
    {2025, February, 4}, {2025, April, 4}, {2025, May, 1}, {2025, May, 2}, {2025, May, 5}, {2025, June, 2},
    {2025, October, 1}, {2025, October, 2}, {2025, October, 3}, {2025, October, 6}, {2025, October, 7},
    {2025, October, 8},
    {2026, January, 2}, {2026, February, 16}, {2026, February, 17}, {2026, February, 18}, {2026, February, 19},
    {2026, February, 20}, {2026, February, 23}, {2026, April, 6}, {2026, May, 1}, {2026, May, 4},
    {2026, May, 5}, {2026, June, 19}, {2026, September, 25}, {2026, October, 1}, {2026, October, 2},
    {2026, October, 5}, {2026, October, 6}, {2026, October, 7},
};
// Checked at compile time: each row must be a real date and the rows must stay in ascending order.
// A new year is therefore appended at the end, and a mistyped day such as 30 February stops the
// build.
static_assert(table_dates_are_valid(shanghai_closings) && dates_are_sorted(shanghai_closings));
// Each row must fall on Monday to Friday, because Saturdays and Sundays already close under the
// exchange's Saturday-Sunday weekend. For example, the 2004 Spring Festival week lists 19 to 23
// and 26 to 28 January and skips Saturday 24 and Sunday 25.
static_assert(dates_on_weekdays(shanghai_closings));

// The weekend days on which the inter-bank market works to make up for the
// holiday weeks, and one Friday (9 February 2024) on which it worked while
// the exchange closed.
constexpr OneOffDate inter_bank_working_days[] = {
    {2005, February, 5}, {2005, February, 6}, {2005, April, 30}, {2005, May, 8}, {2005, October, 8},
    {2005, October, 9}, {2005, December, 31},
    {2006, January, 28}, {2006, February, 5}, {2006, April, 29}, {2006, April, 30}, {2006, September, 30},
    {2006, October, 8}, {2006, December, 30}, {2006, December, 31},
    {2007, February, 17}, {2007, February, 25}, {2007, April, 28}, {2007, April, 29}, {2007, September, 29},
    {2007, September, 30}, {2007, December, 29},
    {2008, February, 2}, {2008, February, 3}, {2008, May, 4}, {2008, September, 27}, {2008, September, 28},
    {2009, January, 4}, {2009, January, 24}, {2009, February, 1}, {2009, May, 31}, {2009, September, 27},
    {2009, October, 10},
    {2010, February, 20}, {2010, February, 21}, {2010, June, 12}, {2010, June, 13}, {2010, September, 19},
    {2010, September, 25}, {2010, September, 26}, {2010, October, 9},
    {2011, January, 30}, {2011, February, 12}, {2011, April, 2}, {2011, October, 8}, {2011, October, 9},
    {2011, December, 31},
    {2012, January, 21}, {2012, January, 29}, {2012, March, 31}, {2012, April, 1}, {2012, April, 28},
    {2012, September, 29},
    {2013, January, 5}, {2013, January, 6}, {2013, February, 16}, {2013, February, 17}, {2013, April, 7},
    {2013, April, 27}, {2013, April, 28}, {2013, June, 8}, {2013, June, 9}, {2013, September, 22},
    {2013, September, 29}, {2013, October, 12},
    {2014, January, 26}, {2014, February, 8}, {2014, May, 4}, {2014, September, 28}, {2014, October, 11},
    {2015, January, 4}, {2015, February, 15}, {2015, February, 28}, {2015, September, 6}, {2015, October, 10},
    {2016, February, 6}, {2016, February, 14}, {2016, June, 12}, {2016, September, 18}, {2016, October, 8},
    {2016, October, 9},
    {2017, January, 22}, {2017, February, 4}, {2017, April, 1}, {2017, May, 27}, {2017, September, 30},
    {2018, February, 11}, {2018, February, 24}, {2018, April, 8}, {2018, April, 28}, {2018, September, 29},
    {2018, September, 30}, {2018, December, 29},
    {2019, February, 2}, {2019, February, 3}, {2019, April, 28}, {2019, May, 5}, {2019, September, 29},
    {2019, October, 12},
    {2020, January, 19}, {2020, April, 26}, {2020, May, 9}, {2020, June, 28}, {2020, September, 27},
    {2020, October, 10},
    {2021, February, 7}, {2021, February, 20}, {2021, April, 25}, {2021, May, 8}, {2021, September, 18},
    {2021, September, 26}, {2021, October, 9},
    {2022, January, 29}, {2022, January, 30}, {2022, April, 2}, {2022, April, 24}, {2022, May, 7},
    {2022, October, 8}, {2022, October, 9},
    {2023, January, 28}, {2023, January, 29}, {2023, April, 23}, {2023, May, 6}, {2023, June, 25},
    {2023, October, 7}, {2023, October, 8},
    {2024, February, 4}, {2024, February, 9}, {2024, February, 18}, {2024, April, 7}, {2024, April, 28},
    {2024, May, 11}, {2024, September, 14}, {2024, September, 29}, {2024, October, 12},
    {2025, January, 26}, {2025, February, 8}, {2025, April, 27}, {2025, September, 28}, {2025, October, 11},
    {2026, January, 4}, {2026, February, 14}, {2026, February, 28}, {2026, May, 9}, {2026, September, 20},
    {2026, October, 10},
};
// Pins the row count, so a row lost or added by mistake while editing fails the build, and the
// count must be changed with every new row. Unlike the closings, these rows are not checked to
// fall on weekdays, since the list mixes weekend days with Friday 9 February 2024.
static_assert(std::size(inter_bank_working_days) == 146);
// Same validity and ordering checks as the closings, since both tables are read through
// is_tabulated.
static_assert(table_dates_are_valid(inter_bank_working_days) && dates_are_sorted(inter_bank_working_days));

// Up to 2008 some holidays had fixed dates; from 2009 the table holds all but
// New Year's Day. Qingming, Dragon Boat and Mid-Autumn became public holidays
// in 2008 (they were working days before), so their rows are that year's
// dates and hold in 2008 only.
bool shanghai_holiday(const DayFields& d) {
    // 1 January closes in every year, including years with no table rows. Through 2007, the first
    // seven days of May and of October close as whole weeks without rows. For example, 3 May 2006
    // gives year 2006 ≤ 2007, May, day 3 ≤ 7, so it closes. From 2008 those weeks come only from
    // the table, so 1 October 2008 closes through its row. Days in lieu such as 2 and 3 January
    // 2006 are rows too. Any year before 2004 has no Spring Festival closing at all, because the
    // table starts in 2004.
    return is_date(d, 1, January)
        || (d.year == 2008 && is_date(d, 4, April))                      // Qingming
        || (d.year <= 2007 && d.month == May && d.day <= 7)              // Labour Day week
        || (d.year == 2008 && is_date(d, 9, June))                       // Dragon Boat
        || (d.year == 2008 && is_date(d, 15, September))                 // Mid-Autumn
        || (d.year <= 2007 && d.month == October && d.day <= 7)          // National Day week
        || is_tabulated(d, shanghai_closings);
}

// A plain lookup in the working-day table, given to the inter-bank calendar only. 9 February 2024
// appears both here and among the closings, so for that day this predicate and shanghai_holiday
// both answer true.
bool inter_bank_working_day(const DayFields& d) { return is_tabulated(d, inter_bank_working_days); }

// Passes horizon and a label to require_within_horizon. It is attached to both calendars because
// past 2026 the tables are empty and shanghai_holiday would report only 1 January as closed.
void require_tabulated_year(int year) { require_within_horizon("China public/lunar", horizon, year); }

}  // namespace

// Any market value other than SSE, not only the inter-bank one, falls through to the inter-bank
// calendar.
Calendar china(ChinaMarket market) {
    // The exchange takes the shared holiday predicate with an explicit Saturday-Sunday weekend and
    // the year check. It never consults the working-day table, so 9 February 2024 stays closed
    // here.
    if (market == ChinaMarket::SSE)
        return rule_set_calendar<"Shanghai stock exchange", shanghai_holiday, Weekend::SaturdaySunday,
                                 require_tabulated_year>();
    // Same holiday predicate and year check, plus inter_bank_working_day. No weekend argument is
    // passed here, unlike the exchange.
    return rule_set_with_working_days_calendar<"China inter bank market", shanghai_holiday, inter_bank_working_day,
                                               require_tabulated_year>();
}

}  // namespace kestrone::calendars
