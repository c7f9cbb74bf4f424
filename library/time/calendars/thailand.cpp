#include "time/calendars/thailand.hpp"

#include "time/calendars/observance_blocks.hpp"

namespace kestrone::calendars {

namespace {

using enum Month;
using enum Weekday;

constexpr int horizon = 2025;

void require_tabulated(int year) { require_within_horizon("Thailand public/lunar", horizon, year); }

// The Buddhist and movable closings (Makha Bucha, Visakha Bucha, Asarnha
// Bucha, substitutes and special closings) of 2000, 2001 and 2005 onward. The
// Tuesday at the start of a year whose 31 December fell on a weekend stands
// in for New Year's Eve, since New Year's Day or its substitute takes the
// Monday.
constexpr OneOffDate tabulated_holidays[] = {
    {2000, February, 21}, {2000, May, 5}, {2000, May, 17}, {2000, July, 17},
    {2001, January, 2}, {2001, February, 8}, {2001, May, 7}, {2001, May, 8}, {2001, July, 6},
    {2005, February, 23}, {2005, May, 5}, {2005, May, 23}, {2005, July, 1}, {2005, July, 22},
    {2006, February, 13}, {2006, April, 19}, {2006, May, 5}, {2006, May, 12}, {2006, June, 12},
        {2006, June, 13}, {2006, July, 11},
    {2007, January, 2}, {2007, March, 5}, {2007, May, 7}, {2007, May, 31}, {2007, July, 30}, {2007, December, 24},
    {2008, February, 21}, {2008, May, 5}, {2008, May, 19}, {2008, July, 1}, {2008, July, 17},
    {2009, January, 2}, {2009, February, 9}, {2009, May, 5}, {2009, May, 8}, {2009, July, 1}, {2009, July, 6},
        {2009, July, 7},
    {2010, March, 1}, {2010, May, 5}, {2010, May, 20}, {2010, May, 21}, {2010, May, 28}, {2010, July, 1},
        {2010, July, 26}, {2010, August, 13},
    {2011, February, 18}, {2011, May, 5}, {2011, May, 16}, {2011, May, 17}, {2011, July, 1}, {2011, July, 15},
    {2012, January, 3}, {2012, March, 7}, {2012, April, 9}, {2012, May, 7}, {2012, June, 4}, {2012, August, 2},
    {2013, February, 25}, {2013, May, 6}, {2013, May, 24}, {2013, July, 1}, {2013, July, 22},
        {2013, December, 30},
    {2014, February, 14}, {2014, May, 5}, {2014, May, 13}, {2014, July, 1}, {2014, July, 11},
        {2014, August, 11},
    {2015, January, 2}, {2015, March, 4}, {2015, May, 4}, {2015, May, 5}, {2015, June, 1}, {2015, July, 1},
        {2015, July, 30},
    {2016, February, 22}, {2016, May, 5}, {2016, May, 6}, {2016, May, 20}, {2016, July, 1}, {2016, July, 18},
        {2016, July, 19},
    {2017, January, 3}, {2017, February, 13}, {2017, May, 10}, {2017, July, 10}, {2017, October, 26},
    {2018, January, 2}, {2018, March, 1}, {2018, May, 29}, {2018, July, 27},
    {2019, February, 19}, {2019, May, 20}, {2019, July, 16},
    {2020, February, 10}, {2020, May, 6}, {2020, July, 6}, {2020, July, 27}, {2020, September, 4},
        {2020, September, 7}, {2020, December, 11},
    {2021, February, 12}, {2021, February, 26}, {2021, May, 26}, {2021, July, 26}, {2021, September, 24},
        {2021, October, 22},
    {2022, February, 16}, {2022, May, 16}, {2022, July, 13}, {2022, July, 29}, {2022, October, 14},
    {2023, January, 3}, {2023, March, 6}, {2023, May, 5}, {2023, August, 1}, {2023, December, 29},
    {2024, February, 26}, {2024, April, 12}, {2024, May, 22}, {2024, July, 22},
    {2025, February, 12}, {2025, May, 12}, {2025, July, 10},
};
static_assert(dates_are_sorted(tabulated_holidays));
static_assert(dates_on_weekdays(tabulated_holidays));

// Days that a fixed rule below would close but the exchange opened: Songkran
// 2020 was postponed, and the Monday after 23 October 2021 was not observed.
constexpr OneOffDate opened_days[] = {
    {2020, April, 13},
    {2020, April, 14},
    {2020, April, 15},
    {2021, October, 25},
};

// A holiday on a weekend closes the Monday after, except 31 December (see
// the table).
bool fixed_holiday(const DayFields& d) {
    return is_date_or_monday_substitute(d, 1, January)
        || is_date_or_monday_substitute(d, 6, April)  // Chakri Day
        || is_date(d, 13, April)  // Songkran
        || is_date(d, 14, April)
        || is_date(d, 15, April)
        || is_date_on_monday_or_tuesday(d, 16, April)
        || is_date_or_monday_substitute(d, 1, May)
        || (d.year >= 2019 && is_date_or_monday_substitute(d, 4, May))   // Coronation Day
        || (d.year >= 2019 && is_date_or_monday_substitute(d, 3, June))  // Queen's Birthday
        || (d.year >= 2017 && is_date_or_monday_substitute(d, 28, July))  // King's Birthday
        || is_date_or_monday_substitute(d, 12, August)  // Queen Mother's Birthday
        || (d.year >= 2017 && is_date_or_monday_substitute(d, 13, October))  // Memorial Day
        || is_date_or_monday_substitute(d, 23, October)  // Chulalongkorn Day
        || is_date_or_monday_substitute(d, 5, December)  // late King's Birthday
        || is_date_or_monday_substitute(d, 10, December)  // Constitution Day
        || is_date(d, 31, December);
}

bool thailand_holiday(const DayFields& d) {
    if (is_one_off(d, opened_days)) return false;
    return fixed_holiday(d)
        || is_tabulated(d, tabulated_holidays);
}

}  // namespace

Calendar thailand() {
    return rule_set_calendar<"Thailand stock exchange", thailand_holiday, Weekend::SaturdaySunday,
                             require_tabulated>();
}

}  // namespace kestrone::calendars
