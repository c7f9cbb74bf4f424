/*
 * NSE closings are the union of seven fixed dates, Good Friday, and a sorted table of religious,
 * movable and announced closings from 2005 to 2026. The calendar pairs the predicate with a
 * Saturday-Sunday weekend and a year check tied to horizon, so the table's last year bounds which
 * dates are answered. Years before 2005 have no table rows and fall back on the fixed rules and
 * Good Friday alone.
 */
#include "time/calendars/india.hpp"

#include "time/calendars/observance_blocks.hpp"

namespace kestrone::calendars {

namespace {

using enum Month;

// Must equal the last year in tabulated_holidays; adding a year means adding its rows first, or
// its religious closings would read as trading days.
constexpr int horizon = 2026;

// Passed to rule_set_calendar as the year check; it gives require_within_horizon the year and
// horizon, so a date after 2026 throws.
void require_tabulated(int year) { require_within_horizon("India religious", horizon, year); }

// The religious and movable closings from 2005 on, with the exchange's other
// announced closings (the Maharashtra assembly election of 20 November 2024);
// the years before 2005 have none on record. Diwali Laxmi Pujan, a one-hour
// evening session, is not a closing.
constexpr OneOffDate tabulated_holidays[] = {
    {2005, January, 21}, {2005, September, 7}, {2005, October, 12}, {2005, November, 1}, {2005, November, 3},
        {2005, November, 15},
    {2006, January, 11}, {2006, February, 9}, {2006, March, 15}, {2006, April, 6}, {2006, April, 11},
        {2006, October, 24}, {2006, October, 25},
    {2007, January, 1}, {2007, January, 30}, {2007, February, 16}, {2007, March, 27}, {2007, May, 2},
        {2007, November, 9}, {2007, December, 21},
    {2008, March, 6}, {2008, March, 20}, {2008, April, 18}, {2008, May, 19}, {2008, September, 3},
        {2008, October, 9}, {2008, October, 28}, {2008, October, 30}, {2008, November, 13}, {2008, December, 9},
    {2009, January, 8}, {2009, February, 23}, {2009, March, 10}, {2009, March, 11}, {2009, April, 3},
        {2009, April, 7}, {2009, September, 21}, {2009, September, 28}, {2009, October, 19},
        {2009, November, 2}, {2009, December, 28},
    {2010, January, 1}, {2010, February, 12}, {2010, March, 1}, {2010, March, 24}, {2010, September, 10},
        {2010, November, 5}, {2010, November, 17}, {2010, December, 17},
    {2011, March, 2}, {2011, April, 12}, {2011, August, 31}, {2011, September, 1}, {2011, October, 6},
        {2011, October, 26}, {2011, October, 27}, {2011, November, 7}, {2011, November, 10},
        {2011, December, 6},
    {2012, February, 20}, {2012, March, 8}, {2012, April, 5}, {2012, August, 20}, {2012, September, 19},
        {2012, October, 24}, {2012, November, 14}, {2012, November, 28},
    {2013, March, 27}, {2013, April, 19}, {2013, April, 24}, {2013, August, 9}, {2013, September, 9},
        {2013, October, 16}, {2013, November, 4}, {2013, November, 14},
    {2014, February, 27}, {2014, March, 17}, {2014, April, 8}, {2014, July, 29}, {2014, August, 29},
        {2014, October, 3}, {2014, October, 6}, {2014, October, 24}, {2014, November, 4}, {2014, November, 6},
    {2015, February, 17}, {2015, March, 6}, {2015, April, 2}, {2015, September, 17}, {2015, September, 25},
        {2015, October, 22}, {2015, November, 12}, {2015, November, 25},
    {2016, March, 7}, {2016, March, 24}, {2016, April, 15}, {2016, April, 19}, {2016, July, 6},
        {2016, September, 5}, {2016, September, 13}, {2016, October, 11}, {2016, October, 12},
        {2016, October, 31}, {2016, November, 14},
    {2017, February, 24}, {2017, March, 13}, {2017, April, 4}, {2017, June, 26}, {2017, August, 25},
        {2017, October, 20},
    {2018, February, 13}, {2018, March, 2}, {2018, March, 29}, {2018, August, 22}, {2018, September, 13},
        {2018, September, 20}, {2018, October, 18}, {2018, November, 8}, {2018, November, 23},
    {2019, February, 19}, {2019, March, 4}, {2019, March, 21}, {2019, April, 1}, {2019, April, 17},
        {2019, April, 29}, {2019, June, 5}, {2019, August, 12}, {2019, September, 2}, {2019, September, 10},
        {2019, October, 8}, {2019, October, 21}, {2019, October, 28}, {2019, November, 12},
    {2020, February, 19}, {2020, February, 21}, {2020, March, 10}, {2020, March, 25}, {2020, April, 1},
        {2020, April, 2}, {2020, April, 6}, {2020, May, 7}, {2020, May, 25}, {2020, October, 30},
        {2020, November, 16}, {2020, November, 30},
    {2021, February, 19}, {2021, March, 11}, {2021, March, 29}, {2021, April, 13}, {2021, April, 21},
        {2021, May, 13}, {2021, May, 26}, {2021, July, 21}, {2021, August, 19}, {2021, September, 10},
        {2021, October, 15}, {2021, October, 19}, {2021, November, 5}, {2021, November, 19},
    {2022, March, 1}, {2022, March, 18}, {2022, May, 3}, {2022, May, 16}, {2022, August, 9}, {2022, August, 31},
        {2022, October, 5}, {2022, October, 26}, {2022, November, 8},
    {2023, March, 7}, {2023, March, 22}, {2023, March, 30}, {2023, April, 4}, {2023, May, 5}, {2023, June, 29},
        {2023, August, 16}, {2023, September, 19}, {2023, September, 29}, {2023, October, 24},
        {2023, November, 14}, {2023, November, 27},
    {2024, January, 22}, {2024, February, 19}, {2024, March, 8}, {2024, March, 25}, {2024, April, 1},
        {2024, April, 9}, {2024, April, 11}, {2024, April, 17}, {2024, May, 20}, {2024, May, 23},
        {2024, June, 17}, {2024, July, 17}, {2024, September, 16}, {2024, November, 1}, {2024, November, 15},
        {2024, November, 20},
    {2025, February, 19}, {2025, February, 26}, {2025, March, 14}, {2025, March, 31}, {2025, April, 10},
        {2025, May, 12}, {2025, August, 27}, {2025, September, 5}, {2025, October, 22}, {2025, November, 5},
    {2026, January, 15}, {2026, February, 19}, {2026, March, 3}, {2026, March, 19}, {2026, March, 26},
        {2026, March, 31}, {2026, April, 1}, {2026, May, 28}, {2026, June, 26}, {2026, August, 26},
        {2026, September, 14}, {2026, October, 20}, {2026, November, 10}, {2026, November, 24},
};
// Rows are kept in date order, year by year, and compilation fails otherwise. A closing that is
// not annual, such as 1 January in 2007 and 2010, belongs in the table rather than in nse_holiday.
static_assert(dates_are_sorted(tabulated_holidays));
// Weekend dates are not listed: a festival on a Saturday or Sunday is already closed by the
// weekend, and this check rejects such a row.
static_assert(dates_on_weekdays(tabulated_holidays));

// None of the fixed holidays moves off a weekend.
bool nse_holiday(const DayFields& d) {
    // Republic Day 26 January 2025 fell on a Sunday, so this row matches a day the weekend had
    // already closed and no Monday closes for it; the same holds for every fixed date here.
    return is_date(d, 26, January)  // Republic Day
        || is_good_friday(d)
        || is_date(d, 14, April)    // Ambedkar Jayanti
        || is_date(d, 1, May)       // Maharashtra Day
        || is_date(d, 15, August)   // Independence Day
        || is_date(d, 2, October)   // Gandhi Jayanti
        || is_date(d, 25, December)
        || is_tabulated(d, tabulated_holidays);
}

}  // namespace

// A date before 2005 is answered from the fixed rows and Good Friday alone, because the table has
// no rows for it.
Calendar india() {
    return rule_set_calendar<"National Stock Exchange of India", nse_holiday, Weekend::SaturdaySunday,
                             require_tabulated>();
}

}  // namespace kestrone::calendars
