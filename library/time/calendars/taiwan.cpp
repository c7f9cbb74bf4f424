/*
 * Decides Taiwan exchange closings from four fixed dates plus a year-by-year table of lunar,
 * movable, bridging and substitute days, and wraps the test in a calendar with a Saturday–Sunday
 * weekend. The table stops at 2026. require_tabulated hands that same horizon to
 * require_within_horizon, so a later year is refused instead of being treated as if only the fixed
 * holidays applied. Extending the calendar means adding a year's rows and raising horizon
 * together.
 */
#include "time/calendars/taiwan.hpp"

#include "time/calendars/observance_blocks.hpp"

namespace kestrone::calendars {

namespace {

using enum Month;

// Matches the last year that has rows in tabulated_holidays. Raising it alone would let later
// lunar closings go unreported.
constexpr int horizon = 2026;

// Given to the calendar as its year check, with a label naming the table that the horizon guards.
void require_tabulated(int year) { require_within_horizon("Taiwan public/lunar", horizon, year); }

// The lunar and movable closings of 2002 onward (Lunar New Year, Tomb
// Sweeping Day, Dragon Boat and Mid-Autumn Festivals, and the bridging days
// the exchange declared). From 2025 Teachers' Day (28 September), Taiwan
// Retrocession Day (25 October) and Constitution Day (25 December) are
// national holidays again, with a weekday in lieu of a weekend one; they are
// listed here year by year with the substitutes.
constexpr OneOffDate tabulated_holidays[] = {
    {2002, February, 11}, {2002, February, 12}, {2002, February, 13}, {2002, February, 14},
        {2002, February, 15}, {2002, April, 5},
    {2003, January, 31}, {2003, February, 3}, {2003, February, 4}, {2003, February, 5}, {2003, June, 4},
        {2003, September, 11},
    {2004, January, 21}, {2004, January, 22}, {2004, January, 23}, {2004, January, 26}, {2004, June, 22},
        {2004, September, 28},
    {2005, February, 7}, {2005, February, 8}, {2005, February, 9}, {2005, February, 10}, {2005, February, 11},
        {2005, April, 5}, {2005, May, 2},
    {2006, January, 30}, {2006, January, 31}, {2006, February, 1}, {2006, February, 2}, {2006, February, 3},
        {2006, April, 5}, {2006, May, 31}, {2006, October, 6}, {2006, October, 9},
    {2007, February, 19}, {2007, February, 20}, {2007, February, 21}, {2007, February, 22},
        {2007, February, 23}, {2007, April, 5}, {2007, April, 6}, {2007, June, 18}, {2007, June, 19},
        {2007, September, 24}, {2007, September, 25},
    {2008, February, 4}, {2008, February, 5}, {2008, February, 6}, {2008, February, 7}, {2008, February, 8},
        {2008, February, 11}, {2008, April, 4},
    {2009, January, 2}, {2009, January, 26}, {2009, January, 27}, {2009, January, 28}, {2009, January, 29},
        {2009, January, 30}, {2009, May, 28}, {2009, May, 29},
    {2010, February, 15}, {2010, February, 16}, {2010, February, 17}, {2010, February, 18},
        {2010, February, 19}, {2010, April, 5}, {2010, June, 16}, {2010, September, 22},
    {2011, February, 2}, {2011, February, 3}, {2011, February, 4}, {2011, February, 7}, {2011, April, 4},
        {2011, April, 5}, {2011, May, 2}, {2011, June, 6}, {2011, September, 12},
    {2012, January, 23}, {2012, January, 24}, {2012, January, 25}, {2012, January, 26}, {2012, January, 27},
        {2012, February, 27}, {2012, April, 4}, {2012, December, 31},
    {2013, February, 11}, {2013, February, 12}, {2013, February, 13}, {2013, February, 14},
        {2013, February, 15}, {2013, April, 4}, {2013, April, 5}, {2013, June, 12}, {2013, September, 19},
        {2013, September, 20},
    {2014, January, 28}, {2014, January, 29}, {2014, January, 30}, {2014, January, 31}, {2014, February, 3},
        {2014, February, 4}, {2014, April, 4}, {2014, June, 2}, {2014, September, 8},
    {2015, January, 2}, {2015, February, 18}, {2015, February, 19}, {2015, February, 20}, {2015, February, 23},
        {2015, February, 27}, {2015, April, 3}, {2015, April, 6}, {2015, June, 19}, {2015, September, 28},
        {2015, October, 9},
    {2016, February, 8}, {2016, February, 9}, {2016, February, 10}, {2016, February, 11}, {2016, February, 12},
        {2016, February, 29}, {2016, April, 4}, {2016, April, 5}, {2016, May, 2}, {2016, June, 9},
        {2016, June, 10}, {2016, September, 15}, {2016, September, 16},
    {2017, January, 2}, {2017, January, 27}, {2017, January, 30}, {2017, January, 31}, {2017, February, 1},
        {2017, February, 27}, {2017, April, 3}, {2017, April, 4}, {2017, May, 29}, {2017, May, 30},
        {2017, October, 4}, {2017, October, 9},
    {2018, February, 15}, {2018, February, 16}, {2018, February, 19}, {2018, February, 20}, {2018, April, 4},
        {2018, April, 5}, {2018, April, 6}, {2018, June, 18}, {2018, September, 24}, {2018, December, 31},
    {2019, February, 4}, {2019, February, 5}, {2019, February, 6}, {2019, February, 7}, {2019, February, 8},
        {2019, March, 1}, {2019, April, 4}, {2019, April, 5}, {2019, June, 7}, {2019, September, 13},
        {2019, October, 11},
    {2020, January, 23}, {2020, January, 24}, {2020, January, 27}, {2020, January, 28}, {2020, January, 29},
        {2020, April, 2}, {2020, April, 3}, {2020, June, 25}, {2020, June, 26}, {2020, October, 1},
        {2020, October, 2}, {2020, October, 9},
    {2021, February, 10}, {2021, February, 11}, {2021, February, 12}, {2021, February, 15},
        {2021, February, 16}, {2021, March, 1}, {2021, April, 2}, {2021, April, 5}, {2021, April, 30},
        {2021, June, 14}, {2021, September, 20}, {2021, September, 21}, {2021, October, 11},
        {2021, December, 31},
    {2022, January, 31}, {2022, February, 1}, {2022, February, 2}, {2022, February, 3}, {2022, February, 4},
        {2022, April, 4}, {2022, April, 5}, {2022, May, 2}, {2022, June, 3}, {2022, September, 9},
    {2023, January, 2}, {2023, January, 20}, {2023, January, 23}, {2023, January, 24}, {2023, January, 25},
        {2023, January, 26}, {2023, January, 27}, {2023, February, 27}, {2023, April, 3}, {2023, April, 4},
        {2023, April, 5}, {2023, June, 22}, {2023, June, 23}, {2023, September, 29}, {2023, October, 9},
    {2024, February, 8}, {2024, February, 9}, {2024, February, 12}, {2024, February, 13}, {2024, February, 14},
        {2024, April, 4}, {2024, April, 5}, {2024, June, 10}, {2024, September, 17},
    {2025, January, 23}, {2025, January, 24}, {2025, January, 27}, {2025, January, 28}, {2025, January, 29},
        {2025, January, 30}, {2025, January, 31}, {2025, April, 3}, {2025, April, 4}, {2025, May, 30},
        {2025, September, 29}, {2025, October, 6}, {2025, October, 24}, {2025, December, 25},
    {2026, February, 12}, {2026, February, 13}, {2026, February, 16}, {2026, February, 17},
        {2026, February, 18}, {2026, February, 19}, {2026, February, 20}, {2026, February, 27},
        {2026, April, 3}, {2026, April, 6}, {2026, June, 19}, {2026, September, 25}, {2026, September, 28},
        {2026, October, 9}, {2026, October, 26}, {2026, December, 25},
};
// Checked when compiling, so a row inserted out of order stops the build.
static_assert(dates_are_sorted(tabulated_holidays));
// Only Monday to Friday dates may be listed, since the weekend already closes the rest.
static_assert(dates_on_weekdays(tabulated_holidays));

// None of the fixed holidays moves off a weekend.
bool taiwan_holiday(const DayFields& d) {
    // A fixed holiday on a weekend adds no closing here. Any weekday taken in its place is listed
    // in the table instead. For example, 10 October 2026 is a Saturday, and the Friday before, 9
    // October, is a table entry. Likewise 28 February 2026 is a Saturday, and 27 February is
    // listed.
    return is_date(d, 1, January)
        || is_date(d, 28, February)  // Peace Memorial Day
        || is_date(d, 1, May)
        || is_date(d, 10, October)   // National Day
        || is_tabulated(d, tabulated_holidays);
}

}  // namespace

// The year check runs as part of the calendar, so dates past 2026 never reach taiwan_holiday with
// an incomplete table.
Calendar taiwan() {
    return rule_set_calendar<"Taiwan stock exchange", taiwan_holiday, Weekend::SaturdaySunday, require_tabulated>();
}

}  // namespace kestrone::calendars
