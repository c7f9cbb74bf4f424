#pragma once
// The building blocks of the market rule sets.
//
// A market rule set answers one question, whether a date is a business day in
// one market, and holds no data: its name is fixed text and its rules are a
// function of the date's fields. A market is therefore one file pair in
// time/calendars/ whose source writes its holiday table as a function, one
// row per line, with `using enum Month; using enum Weekday;` in scope:
//
//     bool settlement_holiday(const DayFields& d) {
//         return is_date(d, 1, January)
//             || (d.year >= 1983 && is_nth_weekday(d, 3, Monday, January))
//             || is_good_friday(d);
//     }
//
// and whose factory (one per country, taking the market enumeration when the
// country has several) builds the calendar with
//
//     rule_set_calendar<"US settlement", settlement_holiday>()
//
// adding a weekend convention other than Saturday-Sunday and, for tabulated
// holidays, a year check that calls `require_within_horizon`.
//
// The class template `RuleSet` supplies the interface: it splits the date
// once, tests the weekend of its convention before anything else, and calls
// the holiday function directly (it is a template argument, so the rules
// inline into the business-day test). Nothing allocates; the name is the
// template argument's static text.
//
// The predicates below are the vocabulary of the holiday tables: fixed dates,
// fixed dates moved off a weekend, n-th and last weekdays, weekdays within a
// run of days, and days counted from Easter Monday.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <source_location>
#include <string_view>

#include "errors.hpp"
#include "time/calendar.hpp"
#include "time/calendars/easter.hpp"
#include "time/date.hpp"

namespace kestrone {

// The fields of a date that holiday rules read, computed once per test.
struct DayFields {
    int year;         // 1901..2199
    Month month;
    int day;          // of the month, 1..31
    int day_of_year;  // 1..366
    Weekday weekday;
};

inline DayFields day_fields(Date date) {
    const Date::Fields f = date.fields();
    return DayFields{f.year, f.month, f.day_of_month, f.day_of_year, date.weekday()};
}

// The fields of the day after the one of `f`: what `day_fields` gives for
// it, without the conversion from the serial number.
inline DayFields next_day_fields(const DayFields& f) noexcept {
    DayFields n = f;
    n.weekday = f.weekday == Weekday::Saturday ? Weekday::Sunday
                                               : static_cast<Weekday>(static_cast<int>(f.weekday) + 1);
    if (f.day < Date::month_length(f.month, f.year)) {
        ++n.day;
        ++n.day_of_year;
    } else if (f.month != Month::December) {
        n.day = 1;
        n.month = static_cast<Month>(static_cast<int>(f.month) + 1);
        ++n.day_of_year;
    } else {
        n = DayFields{f.year + 1, Month::January, 1, 1, n.weekday};
    }
    return n;
}

// ---- Weekend conventions --------------------------------------------------

enum class Weekend : std::uint8_t {
    SaturdaySunday,
    FridaySaturday,
    // Friday-Saturday up to 4 January 2026, Saturday-Sunday from 5 January 2026.
    TelAviv,
    // Thursday-Friday before 29 June 2013, Friday-Saturday from then on.
    Tadawul,
};

namespace weekend_dates {
inline constexpr std::int32_t tel_aviv_last_friday_saturday = 46026;  // 2026-01-04
inline constexpr std::int32_t tadawul_first_friday_saturday = 41454;  // 2013-06-29
}  // namespace weekend_dates

constexpr bool is_saturday_sunday(Weekday w) noexcept {
    return w == Weekday::Saturday || w == Weekday::Sunday;
}
constexpr bool is_friday_saturday(Weekday w) noexcept {
    return w == Weekday::Friday || w == Weekday::Saturday;
}
constexpr bool is_thursday_friday(Weekday w) noexcept {
    return w == Weekday::Thursday || w == Weekday::Friday;
}

// The weekend by weekday alone. The two dated conventions can only answer
// with their later weekend here; the test by date below follows the change.
constexpr bool is_weekend_day(Weekend convention, Weekday w) noexcept {
    switch (convention) {
        case Weekend::FridaySaturday:
        case Weekend::Tadawul:
            return is_friday_saturday(w);
        case Weekend::SaturdaySunday:
        case Weekend::TelAviv:
            break;
    }
    return is_saturday_sunday(w);
}

// `w` is the weekday of `date`.
constexpr bool is_weekend_on(Weekend convention, Date date, Weekday w) noexcept {
    switch (convention) {
        case Weekend::SaturdaySunday:
            break;
        case Weekend::FridaySaturday:
            return is_friday_saturday(w);
        case Weekend::TelAviv:
            return date.serial_number() <= weekend_dates::tel_aviv_last_friday_saturday ? is_friday_saturday(w)
                                                                                        : is_saturday_sunday(w);
        case Weekend::Tadawul:
            return date.serial_number() < weekend_dates::tadawul_first_friday_saturday ? is_thursday_friday(w)
                                                                                       : is_friday_saturday(w);
    }
    return is_saturday_sunday(w);
}

constexpr bool is_weekend_on(Weekend convention, Date date) noexcept {
    return is_weekend_on(convention, date, date.weekday());
}

// ---- Holiday rows -----------------------------------------------------------

// Years first..last, both included.
constexpr bool in_years(const DayFields& d, int first, int last) noexcept {
    return d.year >= first && d.year <= last;
}

// A fixed date.
constexpr bool is_date(const DayFields& d, int day, Month month) noexcept {
    return d.day == day && d.month == month;
}

// A fixed date that closes only on the given weekday: how a holiday that fell
// on a weekend is moved (2 January when a Monday).
constexpr bool is_date_on(const DayFields& d, int day, Month month, Weekday w) noexcept {
    return d.weekday == w && d.day == day && d.month == month;
}

// The n-th given weekday of the month (n from 1).
constexpr bool is_nth_weekday(const DayFields& d, int n, Weekday w, Month month) noexcept {
    return d.weekday == w && d.month == month && d.day > 7 * (n - 1) && d.day <= 7 * n;
}

// The last given weekday of the month.
constexpr bool is_last_weekday(const DayFields& d, Weekday w, Month month) noexcept {
    return d.weekday == w && d.month == month &&
           d.day + 7 > Date::month_length(month, d.year);
}

// The given weekday falling on days first..last of the month.
constexpr bool is_weekday_between(const DayFields& d, Weekday w, Month month, int first, int last) noexcept {
    return d.weekday == w && d.month == month && d.day >= first && d.day <= last;
}

// A fixed date observed on the nearest weekday: the date itself, the Friday
// before when it is a Saturday and the Monday after when it is a Sunday. The
// observed day stays within the month (a Saturday 1 January needs a row of
// its own for 31 December).
constexpr bool is_nearest_weekday(const DayFields& d, int day, Month month) noexcept {
    return d.month == month && (d.day == day || (d.day == day - 1 && d.weekday == Weekday::Friday) ||
                                (d.day == day + 1 && d.weekday == Weekday::Monday));
}

// A fixed date, also observed on the Monday after when it is a Sunday.
constexpr bool is_date_or_monday_after(const DayFields& d, int day, Month month) noexcept {
    return d.month == month && (d.day == day || (d.day == day + 1 && d.weekday == Weekday::Monday));
}

// Easter Monday + offset, compared by day of year.
inline bool is_easter_day(const DayFields& d, int offset) {
    return d.day_of_year == easter_monday(d.year) + offset;
}
inline bool is_orthodox_easter_day(const DayFields& d, int offset) {
    return d.day_of_year == orthodox_easter_monday(d.year) + offset;
}

// One-off closings, each in its own year only.
struct OneOffDate {
    int year;
    Month month;
    int day;
};

template <std::size_t N>
constexpr bool is_one_off(const DayFields& d, const OneOffDate (&dates)[N]) noexcept {
    for (const OneOffDate& date : dates)
        if (date.day == d.day && date.month == d.month && date.year == d.year) return true;
    return false;
}

// Tabulated holidays: every closing of a range of years, sorted by date, so
// that a test is one binary search. Check the order where the table is
// defined: static_assert(dates_are_sorted(table)).
template <std::size_t N>
constexpr bool dates_are_sorted(const OneOffDate (&dates)[N]) noexcept {
    for (std::size_t i = 1; i < N; ++i) {
        const OneOffDate& a = dates[i - 1];
        const OneOffDate& b = dates[i];
        if (a.year != b.year ? a.year > b.year : a.month != b.month ? a.month > b.month : a.day >= b.day)
            return false;
    }
    return true;
}

template <std::size_t N>
constexpr bool is_tabulated(const DayFields& d, const OneOffDate (&dates)[N]) noexcept {
    std::size_t lo = 0, hi = N;
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        const OneOffDate& m = dates[mid];
        const bool before = m.year != d.year ? m.year < d.year : m.month != d.month ? m.month < d.month : m.day < d.day;
        if (before)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo < N && dates[lo].year == d.year && dates[lo].month == d.month && dates[lo].day == d.day;
}

// The named Easter days of the holiday tables.
inline bool is_maundy_thursday(const DayFields& d) { return is_easter_day(d, -4); }
inline bool is_good_friday(const DayFields& d) { return is_easter_day(d, -3); }
inline bool is_easter_monday(const DayFields& d) { return is_easter_day(d, 0); }
inline bool is_general_prayer_day(const DayFields& d) { return is_easter_day(d, 25); }
inline bool is_ascension_thursday(const DayFields& d) { return is_easter_day(d, 38); }
inline bool is_whit_monday(const DayFields& d) { return is_easter_day(d, 49); }
inline bool is_corpus_christi(const DayFields& d) { return is_easter_day(d, 59); }

// ---- Tabulated horizons -----------------------------------------------------

// Rule sets whose holidays are tabulated refuse a year past their last table
// row rather than answer without the holidays. `subject` names the holidays
// ("Israel Jewish"); the error carries the location of the caller.
[[noreturn, gnu::cold]] void fail_beyond_horizon(std::string_view subject, int horizon, int year,
                                                 std::source_location where);

inline void require_within_horizon(std::string_view subject, int horizon, int year,
                                   std::source_location where = std::source_location::current()) {
    if (year > horizon) [[unlikely]]
        fail_beyond_horizon(subject, horizon, year, where);
}

// ---- The rule set -----------------------------------------------------------

// A market name as a template argument.
template <std::size_t N>
struct RuleSetName {
    char text[N]{};
    constexpr RuleSetName(const char (&name)[N]) noexcept { std::copy_n(name, N, text); }
    constexpr std::string_view view() const noexcept { return {text, N - 1}; }
};

using HolidayRule = bool (*)(const DayFields&);
// Called with the year before the weekend is tested; throws for a year the
// rule set cannot judge.
using YearCheck = void (*)(int year);

template <RuleSetName Name, HolidayRule IsHoliday, Weekend Convention = Weekend::SaturdaySunday,
          YearCheck CheckYear = nullptr>
class RuleSet final : public CalendarImpl {
  public:
    std::string_view name() const override { return Name.view(); }

    bool is_business_day(Date date) const override {
        if constexpr (CheckYear != nullptr) {
            CheckYear(date.year());
        }
        if (is_weekend_on(Convention, date)) return false;
        return !IsHoliday(day_fields(date));
    }

    // The same test day by day, the fields (weekday included) carried from
    // one day to the next and the year checked once per year. `from` and
    // `to` are valid dates, so every serial between them is one.
    void append_business_days(Date from, Date to, std::vector<Date>& days) const override {
        DayFields f = day_fields(from);
        int checked_year = 0;
        const std::int32_t last = to.serial_number();
        for (std::int32_t serial = from.serial_number();; ++serial) {
            if constexpr (CheckYear != nullptr) {
                if (f.year != checked_year) {
                    CheckYear(f.year);
                    checked_year = f.year;
                }
            }
            const Date d = Date::from_serial(serial);
            if (!is_weekend_on(Convention, d, f.weekday) && !IsHoliday(f)) days.push_back(d);
            if (serial == last) break;
            f = next_day_fields(f);
        }
    }

    bool is_weekend(Weekday w) const override { return is_weekend_day(Convention, w); }
    bool is_weekend_date(Date date) const override { return is_weekend_on(Convention, date); }
};

template <RuleSetName Name, HolidayRule IsHoliday, Weekend Convention = Weekend::SaturdaySunday,
          YearCheck CheckYear = nullptr>
Calendar rule_set_calendar() {
    return Calendar(std::make_shared<const RuleSet<Name, IsHoliday, Convention, CheckYear>>());
}

}  // namespace kestrone
