/*
 * Builds the Turkish market calendar as a rule set. turkey_holiday decides each date from
 * fixed-date tests plus a table of feast closings, and Saturday and Sunday form the weekend.
 * require_tabulated is passed in as the year check, tying the calendar to the table's horizon of
 * 2034. The table and the horizon must be extended together: a row after 2034 would be covered by
 * the table but fall outside the checked years.
 */
#include "time/calendars/turkey.hpp"

#include "time/calendars/observance_blocks.hpp"

namespace kestrone::calendars {

namespace {

using enum Month;

// The last year of tabulated_holidays; its final rows fall in 2034.
constexpr int horizon = 2034;

// Passes the fixed horizon to require_within_horizon with each year the rule set checks. The label
// names the Islamic table as the part that limits the calendar.
void require_tabulated(int year) { require_within_horizon("Turkey Islamic", horizon, year); }

// The weekdays of the Ramadan and Sacrifice feasts, with their eves, the
// bridging days and a few other closings, of 2004 onward.
constexpr OneOffDate tabulated_holidays[] = {
    {2004, February, 2}, {2004, February, 3}, {2004, February, 4}, {2004, November, 15}, {2004, November, 16},
    {2005, January, 19}, {2005, January, 20}, {2005, January, 21}, {2005, November, 2}, {2005, November, 3},
        {2005, November, 4},
    {2006, January, 10}, {2006, January, 11}, {2006, January, 12}, {2006, January, 13}, {2006, October, 23},
        {2006, October, 24}, {2006, October, 25},
    {2007, January, 2}, {2007, January, 3}, {2007, October, 12}, {2007, December, 20}, {2007, December, 21},
    {2008, September, 30}, {2008, October, 1}, {2008, October, 2}, {2008, December, 8}, {2008, December, 9},
        {2008, December, 10}, {2008, December, 11},
    {2009, September, 21}, {2009, September, 22}, {2009, November, 27}, {2009, November, 30},
    {2010, September, 9}, {2010, September, 10}, {2010, November, 16}, {2010, November, 17},
        {2010, November, 18}, {2010, November, 19},
    {2011, August, 31}, {2011, September, 1}, {2011, November, 7}, {2011, November, 8}, {2011, November, 9},
    {2012, August, 20}, {2012, August, 21}, {2012, October, 24}, {2012, October, 25}, {2012, October, 26},
    {2013, August, 7}, {2013, August, 8}, {2013, August, 9}, {2013, October, 14}, {2013, October, 15},
        {2013, October, 16}, {2013, October, 17}, {2013, October, 18}, {2013, October, 28},
    {2014, July, 28}, {2014, July, 29}, {2014, July, 30}, {2014, October, 6}, {2014, October, 7},
    {2015, July, 17}, {2015, September, 24}, {2015, September, 25},
    {2016, July, 5}, {2016, July, 6}, {2016, July, 7}, {2016, September, 12}, {2016, September, 13},
        {2016, September, 14}, {2016, September, 15},
    {2017, June, 26}, {2017, June, 27}, {2017, September, 1}, {2017, September, 4},
    {2018, June, 15}, {2018, August, 21}, {2018, August, 22}, {2018, August, 23}, {2018, August, 24},
    {2019, June, 4}, {2019, June, 5}, {2019, June, 6}, {2019, August, 12}, {2019, August, 13},
        {2019, August, 14},
    {2020, May, 25}, {2020, May, 26}, {2020, July, 31}, {2020, August, 3},
    {2021, May, 13}, {2021, May, 14}, {2021, July, 20}, {2021, July, 21}, {2021, July, 22}, {2021, July, 23},
    {2022, May, 2}, {2022, May, 3}, {2022, May, 4}, {2022, July, 11}, {2022, July, 12},
    {2023, April, 21}, {2023, June, 28}, {2023, June, 29}, {2023, June, 30},
    {2024, April, 10}, {2024, April, 11}, {2024, April, 12}, {2024, June, 17}, {2024, June, 18},
        {2024, June, 19},
    {2025, March, 31}, {2025, April, 1}, {2025, June, 6}, {2025, June, 9},
    {2026, March, 20}, {2026, May, 26}, {2026, May, 27}, {2026, May, 28}, {2026, May, 29},
    {2027, March, 10}, {2027, March, 11}, {2027, March, 12}, {2027, May, 17}, {2027, May, 18},
    {2028, February, 28}, {2028, February, 29}, {2028, May, 4}, {2028, May, 5},
    {2029, February, 15}, {2029, February, 16}, {2029, April, 24}, {2029, April, 25}, {2029, April, 26},
    {2030, February, 5}, {2030, February, 6}, {2030, February, 7}, {2030, April, 15}, {2030, April, 16},
    {2031, January, 27}, {2031, April, 2}, {2031, April, 3}, {2031, April, 4},
    {2032, January, 14}, {2032, January, 15}, {2032, January, 16}, {2032, March, 22}, {2032, March, 23},
        {2032, March, 24},
    {2033, January, 3}, {2033, January, 4}, {2033, January, 5}, {2033, March, 11}, {2033, March, 14},
        {2033, December, 23},
    {2034, February, 28}, {2034, March, 1}, {2034, March, 2}, {2034, March, 3}, {2034, December, 12},
        {2034, December, 13}, {2034, December, 14},
};
// Both checks run at compile time. A row out of date order, or one falling on a Saturday or
// Sunday, stops the build instead of surfacing at run time.
static_assert(dates_are_sorted(tabulated_holidays));
static_assert(dates_on_weekdays(tabulated_holidays));

// None of the fixed holidays moves off a weekend. The holiday law of 1981
// dropped 1 May; the law of 2009 restored it as Labour and Solidarity Day.
bool turkey_holiday(const DayFields& d) {
    // Fixed dates close on the date itself, with no substitute day; one falling on a weekend is
    // already closed by the weekend. Worked: 1 May 1995 lies in 1981-2008 and stays open, while 1
    // May 2010 closes. 15 July 2016 stays open because that rule starts in 2017. The table starts
    // in 2004, so earlier years get no feast closings.
    return is_date(d, 1, January)
        || is_date(d, 23, April)   // National Sovereignty and Children's Day
        || (!in_years(d, 1981, 2008) && is_date(d, 1, May))
        || is_date(d, 19, May)     // Youth and Sports Day
        || (d.year >= 2017 && is_date(d, 15, July))  // Democracy and National Unity Day
        || is_date(d, 30, August)  // Victory Day
        || is_date(d, 29, October) // Republic Day
        || is_tabulated(d, tabulated_holidays);
}

}  // namespace

Calendar turkey() {
    return rule_set_calendar<"Turkey", turkey_holiday, Weekend::SaturdaySunday, require_tabulated>();
}

}  // namespace kestrone::calendars
