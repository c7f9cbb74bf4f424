#include "time/calendars/hongkong.hpp"

#include "time/calendars/observance_blocks.hpp"

namespace kestrone::calendars {

namespace {

using enum Month;

// Last year with rows in tabulated_holidays; raising it without adding that year's lunar rows
// would let those days pass as business days.
constexpr int horizon = 2025;

// Given to rule_set_calendar as the year check: it hands the year and horizon to
// require_within_horizon, so that, per the header, any date after 2025 throws.
void require_tabulated(int year) { require_within_horizon("Hong Kong public/lunar", horizon, year); }

// The lunar and movable closings of 2004 onward (Lunar New Year, Ching Ming,
// Buddha's Birthday, Tuen Ng, the day after Mid-Autumn, Chung Yeung, and the
// weekdays standing in for holidays that fell on a weekend).
constexpr OneOffDate tabulated_holidays[] = {
    {2004, January, 22}, {2004, January, 23}, {2004, April, 5}, {2004, May, 26}, {2004, June, 22},
        {2004, September, 29}, {2004, October, 22},
    {2005, February, 9}, {2005, February, 10}, {2005, February, 11}, {2005, April, 5}, {2005, May, 16},
        {2005, September, 19}, {2005, October, 11},
    {2006, January, 30}, {2006, January, 31}, {2006, April, 5}, {2006, May, 5}, {2006, May, 31},
        {2006, October, 30},
    {2007, February, 19}, {2007, February, 20}, {2007, April, 5}, {2007, May, 24}, {2007, June, 19},
        {2007, September, 26}, {2007, October, 19},
    {2008, February, 7}, {2008, February, 8}, {2008, April, 4}, {2008, May, 12}, {2008, June, 9},
        {2008, September, 15}, {2008, October, 7},
    {2009, January, 26}, {2009, January, 27}, {2009, January, 28}, {2009, May, 28}, {2009, October, 26},
    {2010, February, 15}, {2010, February, 16}, {2010, April, 6}, {2010, May, 21}, {2010, June, 16},
        {2010, September, 23},
    {2011, February, 3}, {2011, February, 4}, {2011, April, 5}, {2011, May, 10}, {2011, June, 6},
        {2011, September, 13}, {2011, October, 5},
    {2012, January, 23}, {2012, January, 24}, {2012, January, 25}, {2012, April, 4}, {2012, October, 2},
        {2012, October, 23},
    {2013, February, 11}, {2013, February, 12}, {2013, February, 13}, {2013, April, 4}, {2013, May, 17},
        {2013, June, 12}, {2013, September, 20}, {2013, October, 14},
    {2014, January, 31}, {2014, February, 3}, {2014, May, 6}, {2014, June, 2}, {2014, September, 9},
        {2014, October, 2},
    {2015, February, 19}, {2015, February, 20}, {2015, April, 7}, {2015, May, 25}, {2015, September, 3},
        {2015, September, 28}, {2015, October, 21},
    {2016, February, 8}, {2016, February, 9}, {2016, February, 10}, {2016, April, 4}, {2016, June, 9},
        {2016, September, 16}, {2016, October, 10},
    {2017, January, 30}, {2017, January, 31}, {2017, April, 4}, {2017, May, 3}, {2017, May, 30},
        {2017, October, 5},
    {2018, February, 16}, {2018, February, 19}, {2018, April, 5}, {2018, May, 22}, {2018, June, 18},
        {2018, September, 25}, {2018, October, 17},
    {2019, February, 5}, {2019, February, 6}, {2019, February, 7}, {2019, April, 5}, {2019, May, 13},
        {2019, June, 7}, {2019, October, 7},
    {2020, January, 27}, {2020, January, 28}, {2020, April, 30}, {2020, June, 25}, {2020, October, 2},
        {2020, October, 26},
    {2021, February, 12}, {2021, February, 15}, {2021, April, 6}, {2021, May, 19}, {2021, June, 14},
        {2021, September, 22}, {2021, October, 14},
    {2022, February, 1}, {2022, February, 2}, {2022, February, 3}, {2022, April, 5}, {2022, May, 9},
        {2022, June, 3}, {2022, September, 12}, {2022, October, 4},
    {2023, January, 23}, {2023, January, 24}, {2023, January, 25}, {2023, April, 5}, {2023, May, 26},
        {2023, June, 22}, {2023, October, 23},
    {2024, February, 12}, {2024, February, 13}, {2024, April, 4}, {2024, May, 15}, {2024, June, 10},
        {2024, September, 18}, {2024, October, 11},
    {2025, January, 29}, {2025, January, 30}, {2025, January, 31}, {2025, April, 4}, {2025, May, 5},
        {2025, October, 7}, {2025, October, 29},
};
// A row out of date order stops compilation, so each new year's rows go after 2025 in calendar
// order.
static_assert(dates_are_sorted(tabulated_holidays));
static_assert(dates_on_weekdays(tabulated_holidays));

// The first weekday after Christmas Day is a general holiday: after a
// Saturday Christmas it is Monday 27 December, after a Sunday one (Monday
// 26 December standing in for it) Tuesday 27 December.
bool hong_kong_holiday(const DayFields& d) {
    // The four fixed holidays tested with is_date_or_monday_after close on their date or on the
    // Monday after it; for instance 1 January 2023 fell on a Sunday, and Monday 2 January closes
    // too.
    return is_date_or_monday_after(d, 1, January)
        || is_good_friday(d)
        || is_easter_monday(d)
        || is_date_or_monday_after(d, 1, May)
        || is_date_or_monday_after(d, 1, July)     // SAR Establishment Day
        || is_date_or_monday_after(d, 1, October)  // National Day
        || is_date(d, 25, December)
        || is_date(d, 26, December)
        || is_date_on_monday_or_tuesday(d, 27, December)
        || is_tabulated(d, tabulated_holidays);
}

}  // namespace

// Each call builds a calendar from the same compile-time arguments, so calendars from separate
// calls answer identically.
Calendar hong_kong() {
    return rule_set_calendar<"Hong Kong stock exchange", hong_kong_holiday, Weekend::SaturdaySunday,
                             require_tabulated>();
}

}  // namespace kestrone::calendars
