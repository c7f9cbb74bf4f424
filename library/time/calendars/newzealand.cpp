/*
 * Builds the two New Zealand calendars from one shared set of rules. The Matariki dates come from
 * a table that is checked at compile time, and a year check stops the lookup at the table's last
 * year. Wellington and Auckland each add their own anniversary Monday to common_holiday.
 * new_zealand passes the predicate and the horizon check together to rule_set_calendar.
 */
#include "time/calendars/newzealand.hpp"

#include <cstddef>

#include "time/calendars/observance_blocks.hpp"

namespace kestrone::calendars {

namespace {

using enum Month;
using enum Weekday;

// The first year of the table, and the base that each lookup subtracts from the year.
constexpr int first_matariki_year = 2022;
// The last tabulated year, which both the static_assert and the year check use.
constexpr int matariki_horizon = 2052;

// One Friday per year, indexed by year - 2022.
constexpr OneOffDate matariki[] = {
    {2022, June, 24}, {2023, July, 14}, {2024, June, 28}, {2025, June, 20}, {2026, July, 10}, {2027, June, 25},
    {2028, July, 14}, {2029, July, 6},  {2030, June, 21}, {2031, July, 11}, {2032, July, 2},  {2033, June, 24},
    {2034, July, 7},  {2035, June, 29}, {2036, July, 18}, {2037, July, 10}, {2038, June, 25}, {2039, July, 15},
    {2040, July, 6},  {2041, July, 19}, {2042, July, 11}, {2043, July, 3},  {2044, June, 24}, {2045, July, 7},
    {2046, June, 29}, {2047, July, 19}, {2048, July, 3},  {2049, June, 25}, {2050, July, 15}, {2051, June, 30},
    {2052, June, 21},
};

// Proves that row i holds year 2022 + i on a Friday and that the table ends at 2052, so that year
// - 2022 finds each year's own row.
constexpr bool matariki_is_indexed_by_year() noexcept {
    for (std::size_t i = 0; i < std::size(matariki); ++i) {
        if (matariki[i].year != first_matariki_year + static_cast<int>(i)) return false;
        if (weekday_of(matariki[i]) != Friday) return false;
    }
    return matariki[std::size(matariki) - 1].year == matariki_horizon;
}
static_assert(matariki_is_indexed_by_year());

// The horizon text names the single tabulated holiday rather than the
// "holidays are" of the other tabulated markets.
void require_matariki_tabulated(int year) {
    // The lookup in is_matariki stays within the 31 rows only for years up to matariki_horizon.
    KS_REQUIRE(year <= matariki_horizon,
               "New Zealand's Matariki holiday is tabulated only through {} (matching Kestrone); year {} is "
               "beyond the supported horizon",
               matariki_horizon, year);
}

bool is_matariki(const DayFields& d) {
    // Years before 2022 have no row, and any month other than June or July never matches a row, so
    // the table is not read for them.
    if (d.year < first_matariki_year || (d.month != June && d.month != July)) return false;
    // For 2025 the index is 3, giving 20 June, so only Friday 20 June 2025 returns true.
    const OneOffDate& row = matariki[static_cast<std::size_t>(d.year - first_matariki_year)];
    return d.month == row.month && d.day == row.day;
}

bool common_holiday(const DayFields& d) {
    // The Monday or Tuesday rows close substitutes for weekend holidays: if 1 January is a
    // Saturday, Monday 3 and Tuesday 4 January close; if it is a Sunday, only Tuesday 3 January
    // closes. From 2014, Waitangi Day and ANZAC Day move to Monday the 7th or 8th, or the 26th or
    // 27th.
    return is_date(d, 1, January)
        || is_date(d, 2, January)
        || is_date_on_monday_or_tuesday(d, 3, January)
        || is_date_on_monday_or_tuesday(d, 4, January)
        || is_date(d, 6, February)  // Waitangi Day
        || (d.year >= 2014 && (is_date_on(d, 7, February, Monday) || is_date_on(d, 8, February, Monday)))
        || is_good_friday(d)
        || is_easter_monday(d)
        || is_date(d, 25, April)  // ANZAC Day
        || (d.year >= 2014 && (is_date_on(d, 26, April, Monday) || is_date_on(d, 27, April, Monday)))
        || is_nth_weekday(d, 1, Monday, June)  // Sovereign's Birthday
        || is_matariki(d)
        || is_weekday_between(d, Monday, October, 22, 28)  // Labour Day
        || is_date(d, 25, December)
        || is_date(d, 26, December)
        || is_date_on_monday_or_tuesday(d, 27, December)
        || is_date_on_monday_or_tuesday(d, 28, December)
        || (d.year == 2022 && is_date(d, 26, September));  // the Queen's memorial day
}

// Wellington's anniversary is the Monday falling between 19 and 25 January.
bool wellington_holiday(const DayFields& d) {
    return common_holiday(d)
        || is_weekday_between(d, Monday, January, 19, 25);  // anniversary day
}

bool auckland_holiday(const DayFields& d) {
    // The Monday window crosses the month end, so a Monday on 1 February also counts.
    return common_holiday(d)
        || is_weekday_between(d, Monday, January, 26, 31)  // anniversary day, 26 January to 1 February
        || is_date_on(d, 1, February, Monday);
}

}  // namespace

Calendar new_zealand(NewZealandMarket market) {
    // The weekend is passed explicitly because the horizon check follows it in the argument list.
    if (market == NewZealandMarket::Wellington)
        return rule_set_calendar<"New Zealand (Wellington)", wellington_holiday, Weekend::SaturdaySunday,
                                 require_matariki_tabulated>();
    return rule_set_calendar<"New Zealand (Auckland)", auckland_holiday, Weekend::SaturdaySunday,
                             require_matariki_tabulated>();
}

}  // namespace kestrone::calendars
