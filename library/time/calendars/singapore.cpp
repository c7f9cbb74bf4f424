/*
 * Builds the Singapore exchange calendar from fixed holidays, Good Friday and a sorted table of
 * movable closings, on the Saturday-Sunday weekend. For every date the rule set first passes the
 * year to `require_tabulated`, so any year after the table's last is refused rather than answered
 * without its movable holidays. A date that passes is tested against the weekend first, and
 * `singapore_holiday` then decides the rest, searching the table by binary search.
 */
#include "time/calendars/singapore.hpp"

#include "time/calendars/observance_blocks.hpp"

namespace kestrone::calendars {

namespace {

using enum Month;

// The last year the table covers. `require_within_horizon` throws only for a year above it, so
// every date of 2026 is still answered and 1 January 2027 is refused.
constexpr int horizon = 2026;

// Passed as the rule set's year check. The default source location is taken at this call, so the
// error points here rather than at the code that asked the calendar.
void require_tabulated(int year) { require_within_horizon("Singapore public/lunar", horizon, year); }

// The lunar, religious and other movable closings (Chinese New Year, the two
// Hari Raya feasts, Vesak Day, Deepavali, polling days and substitutes) of
// 2004 onward; earlier years have none on record.
constexpr OneOffDate tabulated_holidays[] = {
    {2004, January, 22}, {2004, January, 23}, {2004, February, 2}, {2004, June, 2}, {2004, November, 11},
        {2004, November, 15},
    {2005, January, 21}, {2005, February, 9}, {2005, February, 10}, {2005, May, 23}, {2005, November, 1},
        {2005, November, 3},
    {2006, January, 10}, {2006, January, 30}, {2006, January, 31}, {2006, May, 12}, {2006, October, 24},
    {2007, January, 2}, {2007, February, 19}, {2007, February, 20}, {2007, May, 31}, {2007, November, 8},
        {2007, December, 20},
    {2008, February, 7}, {2008, February, 8}, {2008, May, 19}, {2008, October, 1}, {2008, October, 27},
        {2008, December, 8},
    {2009, January, 26}, {2009, January, 27}, {2009, September, 21}, {2009, November, 16}, {2009, November, 27},
    {2010, February, 15}, {2010, February, 16}, {2010, May, 28}, {2010, September, 10}, {2010, November, 5},
        {2010, November, 17},
    {2011, February, 3}, {2011, February, 4}, {2011, May, 17}, {2011, August, 30}, {2011, October, 26},
        {2011, November, 7},
    {2012, January, 23}, {2012, January, 24}, {2012, August, 20}, {2012, October, 26}, {2012, November, 13},
    {2013, February, 11}, {2013, February, 12}, {2013, May, 24}, {2013, August, 8}, {2013, October, 15},
    {2014, January, 31}, {2014, May, 13}, {2014, July, 28}, {2014, October, 6}, {2014, October, 22},
    {2015, February, 19}, {2015, February, 20}, {2015, June, 1}, {2015, July, 17}, {2015, August, 7},
        {2015, September, 11}, {2015, September, 24}, {2015, November, 10},
    {2016, February, 8}, {2016, February, 9}, {2016, July, 6}, {2016, September, 12},
    {2017, January, 30}, {2017, May, 10}, {2017, June, 26}, {2017, September, 1}, {2017, October, 18},
    {2018, February, 16}, {2018, May, 29}, {2018, June, 15}, {2018, August, 22}, {2018, November, 6},
    {2019, February, 5}, {2019, February, 6}, {2019, May, 20}, {2019, June, 5}, {2019, August, 12},
        {2019, October, 28},
    {2020, January, 27}, {2020, May, 7}, {2020, May, 25}, {2020, July, 10}, {2020, July, 31},
    {2021, February, 12}, {2021, May, 13}, {2021, May, 26}, {2021, July, 20}, {2021, November, 4},
    {2022, February, 1}, {2022, February, 2}, {2022, May, 2}, {2022, May, 3}, {2022, May, 16}, {2022, July, 11},
        {2022, October, 24}, {2022, December, 26},
    {2023, January, 23}, {2023, January, 24}, {2023, June, 2}, {2023, June, 29}, {2023, September, 1},
        {2023, November, 13},
    {2024, February, 12}, {2024, April, 10}, {2024, May, 22}, {2024, June, 17}, {2024, October, 31},
    {2025, January, 29}, {2025, January, 30}, {2025, March, 31}, {2025, May, 12}, {2025, October, 20},
    {2026, February, 17}, {2026, February, 18}, {2026, May, 27}, {2026, June, 1}, {2026, November, 9},
};
// `is_tabulated` binary-searches this table, so a row out of order could make a listed date read
// as a business day. `dates_are_sorted` also rejects equal neighbours, so a duplicated row fails
// the build too.
static_assert(dates_are_sorted(tabulated_holidays));
static_assert(dates_on_weekdays(tabulated_holidays));

// A fixed holiday on a Sunday gives the Monday off.
bool singapore_holiday(const DayFields& d) {
    // Each fixed date also closes the following Monday when it falls on a Sunday. For example, 9
    // August 2015 was a Sunday, so both the 9th and Monday the 10th match. A Saturday holiday
    // gives no extra day here.
    return is_date_or_monday_after(d, 1, January)
        || is_good_friday(d)
        || is_date_or_monday_after(d, 1, May)
        || is_date_or_monday_after(d, 9, August)  // National Day
        || is_date_or_monday_after(d, 25, December)
        || is_tabulated(d, tabulated_holidays);
}

}  // namespace

// Each call makes a new shared `RuleSet`. It holds no state, so calendars from separate calls give
// the same answers.
Calendar singapore() {
    return rule_set_calendar<"Singapore exchange", singapore_holiday, Weekend::SaturdaySunday, require_tabulated>();
}

}  // namespace kestrone::calendars
