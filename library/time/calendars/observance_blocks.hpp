#pragma once
// Further holiday rows for the market rule sets, beside those of ruleset.hpp:
// substitutes that close the Monday after a weekend holiday even across a
// month end, and a compile-time check that tabulated closings fall on
// weekdays (a weekend row in a table is a typing error, since the tables list
// only the closings that a weekend would not already cover).

#include <cstddef>

#include "time/calendars/ruleset.hpp"

namespace kestrone {

// The day of year of a fixed date in the year of `d`.
constexpr int day_of_year_in(const DayFields& d, int day, Month month) noexcept {
    return date_tables::month_offsets[Date::is_leap(d.year)][month_index(month) - 1] + day;
}

// A fixed date, and the Monday one or two days later that stands in for it
// when it falls on a Sunday or a Saturday. Counted by day of year, so that
// 30 September moves to Monday 1 or 2 October.
constexpr bool is_date_or_monday_substitute(const DayFields& d, int day, Month month) noexcept {
    const int holiday = day_of_year_in(d, day, month);
    return d.day_of_year == holiday ||
           (d.weekday == Weekday::Monday && (d.day_of_year == holiday + 1 || d.day_of_year == holiday + 2));
}

// A fixed date that closes only when it is a Monday or a Tuesday: the second
// day of a two-day holiday pushed past a weekend.
constexpr bool is_date_on_monday_or_tuesday(const DayFields& d, int day, Month month) noexcept {
    return d.day == day && d.month == month && (d.weekday == Weekday::Monday || d.weekday == Weekday::Tuesday);
}

// The weekday of a table row, at compile time.
constexpr Weekday weekday_of(const OneOffDate& date) noexcept {
    const std::int32_t serial =
        date_tables::year_offsets[static_cast<std::size_t>(date.year - date_tables::first_year)] +
        date_tables::month_offsets[Date::is_leap(date.year)][month_index(date.month) - 1] + date.day;
    const int w = serial % 7;
    return static_cast<Weekday>(w == 0 ? 7 : w);
}

// Check where a table is defined: static_assert(dates_on_weekdays(table)).
template <std::size_t N>
constexpr bool dates_on_weekdays(const OneOffDate (&dates)[N]) noexcept {
    for (const OneOffDate& date : dates)
        if (is_saturday_sunday(weekday_of(date))) return false;
    return true;
}

}  // namespace kestrone
