#pragma once
// Building blocks for the markets that trade on some of their weekend days
// and for tables of dates compared as day counts.
//
// A market that works on listed weekend days (the Chinese inter-bank market's
// compensation days, the Moscow exchange's transferred trading days) cannot
// be a `RuleSet`, whose weekend test comes first. `RuleSetWithWorkingDays`
// asks the usual weekend and holiday rows and, only when they close the day,
// looks the date up in the list of working days: a listed day is a business
// day whatever the rows say. The weekend slots keep reporting the plain
// weekend, working days included.
//
// Holiday windows that run across a month or year end (the six days around
// each Eid) are compared as serial numbers; the tables are converted and
// checked at compile time, so a mistyped row is a build error rather than a
// failure at run time.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "time/calendars/observance_blocks.hpp"
#include "time/calendars/ruleset.hpp"

namespace kestrone {

// ---- Table rows as day counts ---------------------------------------------

// A row of a constant table names a real date of 1901-2199.
constexpr bool is_valid_table_date(const OneOffDate& date) noexcept {
    if (date.year < Date::min_year || date.year > Date::max_year) return false;
    if (month_index(date.month) < 1 || month_index(date.month) > 12) return false;
    return date.day >= 1 && date.day <= Date::month_length(date.month, date.year);
}

// The serial number of a (valid) table row.
constexpr std::int32_t table_date_serial(const OneOffDate& date) noexcept {
    return date_tables::year_offsets[static_cast<std::size_t>(date.year - date_tables::first_year)] +
           date_tables::month_offsets[Date::is_leap(date.year)][month_index(date.month) - 1] + date.day;
}

constexpr std::int32_t fields_serial(const DayFields& d) noexcept {
    return date_tables::year_offsets[static_cast<std::size_t>(d.year - date_tables::first_year)] + d.day_of_year;
}

template <std::size_t N>
constexpr bool table_dates_are_valid(const OneOffDate (&dates)[N]) noexcept {
    for (const OneOffDate& date : dates)
        if (!is_valid_table_date(date)) return false;
    return true;
}

// Lists of weekend days worked.
template <std::size_t N>
constexpr bool table_dates_on_weekends(const OneOffDate (&dates)[N]) noexcept {
    for (const OneOffDate& date : dates)
        if (!is_saturday_sunday(weekday_of(date))) return false;
    return true;
}

template <std::size_t N>
constexpr std::array<std::int32_t, N> table_serials(const OneOffDate (&dates)[N]) noexcept {
    std::array<std::int32_t, N> serials{};
    for (std::size_t i = 0; i < N; ++i) serials[i] = table_date_serial(dates[i]);
    return serials;
}

// ---- Rule sets with working weekend days ------------------------------------

template <RuleSetName Name, HolidayRule IsHoliday, HolidayRule IsWorkingDay, YearCheck CheckYear = nullptr>
class RuleSetWithWorkingDays final : public CalendarImpl {
  public:
    std::string_view name() const override { return Name.view(); }

    bool is_business_day(Date date) const override {
        if constexpr (CheckYear != nullptr) {
            CheckYear(date.year());
        }
        const DayFields d = day_fields(date);
        if (!is_saturday_sunday(d.weekday) && !IsHoliday(d)) return true;
        return IsWorkingDay(d);
    }

    bool is_weekend(Weekday w) const override { return is_saturday_sunday(w); }
    bool is_weekend_date(Date date) const override { return is_saturday_sunday(date.weekday()); }
};

template <RuleSetName Name, HolidayRule IsHoliday, HolidayRule IsWorkingDay, YearCheck CheckYear = nullptr>
Calendar rule_set_with_working_days_calendar() {
    return Calendar(std::make_shared<const RuleSetWithWorkingDays<Name, IsHoliday, IsWorkingDay, CheckYear>>());
}

}  // namespace kestrone
