/*
 * Jakarta exchange closings are five rule-based holidays plus a sorted table of religious,
 * collective-leave and trading closings covering 2005 to 2014. As in the other tabulated markets,
 * the predicate is wrapped with a Saturday-Sunday weekend and a year check against horizon, so no
 * date after the table's last year is answered.
 */
#include "time/calendars/indonesia.hpp"

#include "time/calendars/observance_blocks.hpp"

namespace kestrone::calendars {

namespace {

using enum Month;

// Must match the last year in tabulated_holidays; extending it needs each later year's rows first,
// or their religious closings would count as trading days.
constexpr int horizon = 2014;

// The year check given to rule_set_calendar; with horizon 2014, per the header, a date in 2015 or
// later throws.
void require_tabulated(int year) { require_within_horizon("Indonesia public", horizon, year); }

// The Islamic, Hindu, Buddhist and Chinese closings, collective leave and
// trading holidays of 2005 onward.
constexpr OneOffDate tabulated_holidays[] = {
    {2005, January, 21}, {2005, February, 9}, {2005, February, 10}, {2005, March, 11}, {2005, April, 22},
        {2005, May, 24}, {2005, September, 2}, {2005, November, 2}, {2005, November, 3}, {2005, November, 4},
        {2005, November, 7}, {2005, November, 8}, {2005, December, 26},
    {2006, January, 10}, {2006, January, 31}, {2006, March, 30}, {2006, April, 10}, {2006, August, 21},
        {2006, October, 23}, {2006, October, 24}, {2006, October, 25}, {2006, October, 26}, {2006, October, 27},
    {2007, March, 19}, {2007, May, 18}, {2007, June, 1}, {2007, October, 12}, {2007, October, 15},
        {2007, October, 16}, {2007, October, 24}, {2007, December, 20},
    {2008, January, 10}, {2008, January, 11}, {2008, February, 7}, {2008, February, 8}, {2008, March, 7},
        {2008, March, 20}, {2008, May, 20}, {2008, July, 30}, {2008, August, 18}, {2008, September, 30},
        {2008, October, 1}, {2008, October, 2}, {2008, October, 3}, {2008, December, 8}, {2008, December, 29},
        {2008, December, 31},
    {2009, January, 2}, {2009, January, 26}, {2009, March, 9}, {2009, March, 26}, {2009, April, 9},
        {2009, July, 20}, {2009, September, 18}, {2009, September, 21}, {2009, September, 22},
        {2009, September, 23}, {2009, November, 27}, {2009, December, 18}, {2009, December, 24},
        {2009, December, 31},
    {2010, February, 26}, {2010, March, 16}, {2010, May, 28}, {2010, September, 8}, {2010, September, 9},
        {2010, September, 10}, {2010, September, 13}, {2010, September, 14}, {2010, November, 17},
        {2010, December, 7}, {2010, December, 24}, {2010, December, 31},
    {2011, February, 3}, {2011, February, 15}, {2011, May, 17}, {2011, June, 29}, {2011, August, 29},
        {2011, August, 30}, {2011, August, 31}, {2011, September, 1}, {2011, September, 2},
        {2011, December, 26},
    {2012, January, 23}, {2012, March, 23}, {2012, August, 20}, {2012, August, 21}, {2012, August, 22},
        {2012, October, 26}, {2012, November, 15}, {2012, November, 16}, {2012, December, 24},
        {2012, December, 31},
    {2013, January, 24}, {2013, March, 12}, {2013, June, 6}, {2013, August, 5}, {2013, August, 6},
        {2013, August, 7}, {2013, August, 8}, {2013, August, 9}, {2013, October, 14}, {2013, October, 15},
        {2013, November, 5}, {2013, December, 26}, {2013, December, 31},
    {2014, January, 14}, {2014, January, 31}, {2014, March, 31}, {2014, May, 1}, {2014, May, 15},
        {2014, May, 27}, {2014, July, 28}, {2014, July, 29}, {2014, July, 30}, {2014, July, 31},
        {2014, August, 1}, {2014, December, 26}, {2014, December, 31},
};
// Rows stay in date order or compilation fails; consecutive collective-leave days are listed one
// by one, such as the five weekdays from 5 to 9 August 2013.
static_assert(dates_are_sorted(tabulated_holidays));
// Weekend dates are excluded and rejected by this check. Closings that occur only in some years,
// such as 31 December or Labour Day in 2014, are tabulated instead of given a rule.
static_assert(dates_on_weekdays(tabulated_holidays));

// None of the fixed holidays moves off a weekend.
bool jakarta_holiday(const DayFields& d) {
    // Good Friday and Ascension Thursday are the only Easter-based rows; the other three are fixed
    // dates.
    return is_date(d, 1, January)
        || is_good_friday(d)
        || is_ascension_thursday(d)
        || is_date(d, 17, August)  // Independence Day
        || is_date(d, 25, December)
        || is_tabulated(d, tabulated_holidays);
}

}  // namespace

Calendar indonesia() {
    return rule_set_calendar<"Jakarta stock exchange", jakarta_holiday, Weekend::SaturdaySunday, require_tabulated>();
}

}  // namespace kestrone::calendars
