#include "time/calendars/southafrica.hpp"

#include "time/calendars/ruleset.hpp"

namespace kestrone::calendars {

namespace {

using enum Month;

// Election days and proclaimed public holidays. Sunday 2 January 2000, the
// changeover to the year 2000, gave Monday 3 January off.
constexpr OneOffDate one_off_holidays[] = {
    {2000, January, 3},   {2004, April, 14},    {2006, March, 1},     {2008, May, 2},
    {2009, April, 22},    {2011, May, 18},      {2011, December, 27}, {2014, May, 7},
    {2016, August, 3},    {2016, December, 27}, {2019, May, 8},       {2021, November, 1},
    {2022, December, 27}, {2023, December, 15}, {2024, May, 29},      {2026, November, 4},
};

// A holiday on a Sunday closes the Monday after; Christmas has no Monday of
// its own, since the Day of Goodwill takes it.
bool south_africa_holiday(const DayFields& d) {
    return is_date_or_monday_after(d, 1, January)
        || is_date_or_monday_after(d, 21, March)  // Human Rights Day
        || is_good_friday(d)
        || is_easter_monday(d)                    // Family Day
        || is_date_or_monday_after(d, 27, April)  // Freedom Day
        || is_date_or_monday_after(d, 1, May)     // Workers' Day
        || is_date_or_monday_after(d, 16, June)   // Youth Day
        || is_date_or_monday_after(d, 9, August)  // National Women's Day
        || is_date_or_monday_after(d, 24, September)  // Heritage Day
        || is_date_or_monday_after(d, 16, December)   // Day of Reconciliation
        || is_date(d, 25, December)
        || is_date_or_monday_after(d, 26, December)   // Day of Goodwill
        || is_one_off(d, one_off_holidays);
}

}  // namespace

Calendar south_africa() { return rule_set_calendar<"South Africa", south_africa_holiday>(); }

}  // namespace kestrone::calendars
