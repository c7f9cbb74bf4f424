#pragma once
// Serial-number dates.
//
// A `Date` is a day count: serial 1 is 1 January 1900 and 1900 counts as a
// leap year, so the numbers agree with the common spreadsheet serials
// (1 January 2000 is 36526). Serial 0 is the null date, the stand-in for an
// absent date; valid dates run from 1 January 1901 (367) to 31 December 2199
// (109574). The conversions to and from day, month and year are constant-time
// lookups in the tables below, and nothing here allocates except the text
// forms and the error paths: calendars, day counters and schedules call these
// in their inner loops.

#include <array>
#include <compare>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>

#include "errors.hpp"
#include "time/period.hpp"

namespace kestrone {

enum class Weekday : std::uint8_t {
    Sunday = 1,
    Monday = 2,
    Tuesday = 3,
    Wednesday = 4,
    Thursday = 5,
    Friday = 6,
    Saturday = 7,
};

enum class Month : std::uint8_t {
    January = 1,
    February = 2,
    March = 3,
    April = 4,
    May = 5,
    June = 6,
    July = 7,
    August = 8,
    September = 9,
    October = 10,
    November = 11,
    December = 12,
};

constexpr int month_index(Month month) noexcept { return static_cast<int>(month); }
constexpr int weekday_index(Weekday weekday) noexcept { return static_cast<int>(weekday); }

// 1 to 12; any other number throws "month {} outside January-December range [1,12]".
Month month_from_index(int index);

// "Sunday" ... "Saturday"; "January" ... "December".
std::string_view weekday_name(Weekday weekday) noexcept;
std::string_view month_name(Month month) noexcept;

namespace date_tables {

inline constexpr int first_year = 1900;  // first entry of the year tables
inline constexpr int last_year = 2200;   // last entry (its offset closes 2199)

// Gregorian, except that 1900 also counts as a leap year.
constexpr bool leap_rule(int year) noexcept {
    return year == 1900 || (year % 4 == 0 && (year % 100 != 0 || year % 400 == 0));
}

constexpr std::array<bool, 301> make_leap_flags() noexcept {
    std::array<bool, 301> flags{};
    for (int i = 0; i < 301; ++i) flags[i] = leap_rule(first_year + i);
    return flags;
}

constexpr std::array<std::int32_t, 301> make_year_offsets() noexcept {
    std::array<std::int32_t, 301> offsets{};
    for (int i = 1; i < 301; ++i) offsets[i] = offsets[i - 1] + (leap_rule(first_year + i - 1) ? 366 : 365);
    return offsets;
}

inline constexpr std::array<bool, 301> leap_flags = make_leap_flags();
// Days before 1 January of each year 1900..2200; the serial of 1 January of a
// year is its offset + 1.
inline constexpr std::array<std::int32_t, 301> year_offsets = make_year_offsets();

// Days before each month (and the year's length at index 12): [leap][month - 1].
inline constexpr std::int16_t month_offsets[2][13] = {
    {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365},
    {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366},
};
inline constexpr std::int8_t month_lengths[2][12] = {
    {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
    {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
};

static_assert(year_offsets[1] == 366 && year_offsets[2] == 731 && year_offsets[3] == 1096);
static_assert(year_offsets[299] == 109209 && year_offsets[300] == 109574);

}  // namespace date_tables

class Date {
  public:
    static constexpr std::int32_t min_serial = 367;      // 1901-01-01
    static constexpr std::int32_t max_serial = 109574;   // 2199-12-31
    static constexpr int min_year = 1901;
    static constexpr int max_year = 2199;

    // The null date.
    constexpr Date() noexcept = default;
    // Throws for a year outside 1901..2199 or a day outside the month.
    Date(int day, Month month, int year);
    // As above; a month number outside 1..12 throws as `month_from_index`.
    Date(int day, int month, int year);

    // Throws unless 367 <= serial <= 109574.
    static Date from_serial(std::int64_t serial) {
        check_serial(serial);
        return Date(static_cast<std::int32_t>(serial), unchecked_tag{});
    }
    static constexpr Date min_date() noexcept { return Date(min_serial, unchecked_tag{}); }
    static constexpr Date max_date() noexcept { return Date(max_serial, unchecked_tag{}); }

    constexpr std::int32_t serial_number() const noexcept { return serial_; }
    constexpr bool is_null() const noexcept { return serial_ == 0; }

    // The accessors below throw for the null date.
    int year() const {
        require_not_null("year");
        return year_of(serial_);
    }
    Month month() const {
        require_not_null("month");
        const int y = year_of(serial_);
        return static_cast<Month>(month_of(serial_ - year_offset(y), is_leap(y)));
    }
    int day_of_month() const {
        require_not_null("day of month");
        const int y = year_of(serial_);
        const int doy = serial_ - year_offset(y);
        const bool leap = is_leap(y);
        return doy - date_tables::month_offsets[leap][month_of(doy, leap) - 1];
    }
    int day_of_year() const {
        require_not_null("day of year");
        return serial_ - year_offset(year_of(serial_));
    }
    // Year, month, day of month and day of year from one decomposition, for
    // the hot paths (holiday rules) that need several of them.
    struct Fields {
        int year;
        Month month;
        int day_of_month;
        int day_of_year;
    };
    Fields fields() const {
        require_not_null("year");
        const int y = year_of(serial_);
        const int doy = serial_ - year_offset(y);
        const bool leap = is_leap(y);
        const int m = month_of(doy, leap);
        return Fields{y, static_cast<Month>(m), doy - date_tables::month_offsets[leap][m - 1], doy};
    }
    constexpr Weekday weekday() const noexcept {
        const int w = serial_ % 7;
        return static_cast<Weekday>(w == 0 ? 7 : w);
    }

    // Leap test and month length for the years 1900..2200 of the tables.
    static constexpr bool is_leap(int year) noexcept {
        return date_tables::leap_flags[static_cast<std::size_t>(year - date_tables::first_year)];
    }
    static constexpr int month_length(Month month, int year) noexcept {
        return date_tables::month_lengths[is_leap(year)][month_index(month) - 1];
    }

    static Date end_of_month(Date d);
    static bool is_end_of_month(Date d) { return d.day_of_month() == month_length(d.month(), d.year()); }
    // The n-th (1..5) given weekday of the month.
    static Date nth_weekday(int n, Weekday weekday, Month month, int year);

    // Days and weeks move the serial (and must stay in range); months and
    // years move the calendar month or year and clamp the day to the target
    // month's length. Sub-day units throw.
    // (The count is wider than a period's length so that negating one
    // cannot overflow.)
    static Date advance(Date d, std::int64_t n, TimeUnit unit);
    static Date add_period(Date d, Period p) { return advance(d, p.length(), p.unit()); }
    static Date sub_period(Date d, Period p) {
        return advance(d, -static_cast<std::int64_t>(p.length()), p.unit());
    }
    // The null date stands for no date at all: it is never moved (a day
    // count added to serial 0 would otherwise land on a real 1901 date).
    static Date add_days(Date d, std::int64_t n) {
        d.require_movable();
        return from_serial(d.serial_ + n);
    }
    static Date sub_days(Date d, std::int64_t n) {
        d.require_movable();
        return from_serial(d.serial_ - n);
    }

    Date& operator+=(std::int32_t days) { return *this = add_days(*this, days); }
    Date& operator-=(std::int32_t days) { return *this = sub_days(*this, days); }
    Date& operator+=(Period p) { return *this = add_period(*this, p); }
    Date& operator-=(Period p) { return *this = sub_period(*this, p); }
    Date& operator++() { return *this += 1; }
    Date& operator--() { return *this -= 1; }

    friend Date operator+(Date d, std::int32_t days) { return add_days(d, days); }
    friend Date operator-(Date d, std::int32_t days) { return sub_days(d, days); }
    friend Date operator+(Date d, Period p) { return add_period(d, p); }
    friend Date operator-(Date d, Period p) { return sub_period(d, p); }
    // The difference in days; no check.
    friend constexpr std::int32_t operator-(Date a, Date b) noexcept { return a.serial_ - b.serial_; }

    friend constexpr bool operator==(Date, Date) noexcept = default;
    friend constexpr std::strong_ordering operator<=>(Date, Date) noexcept = default;

    // Date { serial_number: 45356 }
    std::string diagnostic() const;

    // Throws the range message unless 367 <= serial <= 109574.
    static void check_serial(std::int64_t serial) {
        if (serial < min_serial || serial > max_serial) [[unlikely]]
            fail_serial(serial);
    }

  private:
    struct unchecked_tag {};
    constexpr Date(std::int32_t serial, unchecked_tag) noexcept : serial_(serial) {}

    static constexpr std::int32_t year_offset(int year) noexcept {
        return date_tables::year_offsets[static_cast<std::size_t>(year - date_tables::first_year)];
    }
    // One division and at most one comparison: the estimate is never more
    // than one year too high.
    static constexpr int year_of(std::int32_t serial) noexcept {
        const int y0 = serial / 365;
        return serial <= date_tables::year_offsets[static_cast<std::size_t>(y0)] ? 1899 + y0 : 1900 + y0;
    }
    // The month of a day of year; day of year / 30 lands within one step.
    static constexpr int month_of(int day_of_year, bool leap) noexcept {
        const std::int16_t* offsets = date_tables::month_offsets[leap];
        int m = day_of_year / 30 + 1;
        if (m > 12) m = 12;
        while (day_of_year <= offsets[m - 1]) --m;
        while (day_of_year > offsets[m]) ++m;
        return m;
    }

    void require_not_null(const char* what) const {
        if (serial_ == 0) [[unlikely]]
            fail_null(what);
    }
    void require_movable() const {
        if (serial_ == 0) [[unlikely]]
            fail_null_move();
    }
    [[noreturn, gnu::cold]] static void fail_serial(std::int64_t serial);
    [[noreturn, gnu::cold]] static void fail_null(const char* what);
    [[noreturn, gnu::cold]] static void fail_null_move();

    std::int32_t serial_ = 0;
};

// "2024-03-05", or "null date".
void format_value(std::string& out, Date date);
void format_value(std::string& out, Weekday weekday);
void format_value(std::string& out, Month month);
std::string to_text(Date date);
std::string to_text(Weekday weekday);

// For test diagnostics and logs: the text forms.
std::ostream& operator<<(std::ostream& out, Date date);
std::ostream& operator<<(std::ostream& out, Weekday weekday);
std::ostream& operator<<(std::ostream& out, Month month);

}  // namespace kestrone

template <>
struct std::hash<kestrone::Date> {
    std::size_t operator()(kestrone::Date d) const noexcept {
        return std::hash<std::int32_t>{}(d.serial_number());
    }
};
