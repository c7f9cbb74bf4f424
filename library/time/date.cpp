/*
 * Implements the out-of-line parts of Date. Construction turns day, month and year into a serial
 * through the date_tables offsets, and nth_weekday and advance compute targets and then build
 * serials the same way. Range and null failures are funnelled into cold KS_FAIL paths. The text
 * forms write zero-padded ISO dates and the name tables.
 */
#include "time/date.hpp"

#include <array>
#include <ostream>

namespace kestrone {

namespace {

// Indexed by weekday_index minus one, since Sunday is 1 and Saturday is 7.
constexpr std::array<std::string_view, 7> weekday_names = {
    "Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday",
};
constexpr std::array<std::string_view, 12> month_names = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December",
};

// Must run before is_leap or year_offset, which index tables covering only 1900 to 2200.
void check_year(int year) {
    KS_REQUIRE(year >= Date::min_year && year <= Date::max_year, "year {} out of bound. It must be in [1901,2199]",
               year);
}

// The year check of month and year arithmetic; 1900 passes here and is
// refused by the construction that follows, with the construction's message.
void check_arithmetic_year(std::int64_t year) {
    KS_REQUIRE(year >= 1900 && year <= Date::max_year, "year {} out of bounds. It must be in [1901,2199]", year);
}

// Collects digits least significant first, pads with zeros to width, then emits them in reverse.
// Worked: value 7 with width 2 gives "07". The do-while makes 0 print as "0".
void append_padded(std::string& out, int value, int width) {
    char buffer[8];
    int n = 0;
    do {
        buffer[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value > 0);
    for (int i = n; i < width; ++i) out += '0';
    while (n > 0) out += buffer[--n];
}

}  // namespace

Month month_from_index(int index) {
    KS_REQUIRE(index >= 1 && index <= 12, "month {} outside January-December range [1,12]", index);
    return static_cast<Month>(index);
}

// An out-of-range code yields "Unknown weekday" instead of throwing, which keeps the function
// noexcept.
std::string_view weekday_name(Weekday weekday) noexcept {
    const int i = weekday_index(weekday);
    return i >= 1 && i <= 7 ? weekday_names[static_cast<std::size_t>(i - 1)] : std::string_view("Unknown weekday");
}

std::string_view month_name(Month month) noexcept {
    const int i = month_index(month);
    return i >= 1 && i <= 12 ? month_names[static_cast<std::size_t>(i - 1)] : std::string_view("Unknown month");
}

// The month is checked first and the year before is_leap, since both index tables. Worked: 1
// January 2000 is 1 + 0 + year_offsets[100] (36525), giving 36526.
Date::Date(int day, Month month, int year) {
    const int m = month_index(month);
    KS_REQUIRE(m >= 1 && m <= 12, "month {} outside January-December range [1,12]", m);
    check_year(year);
    const bool leap = is_leap(year);
    const int length = date_tables::month_lengths[leap][m - 1];
    KS_REQUIRE(day >= 1 && day <= length, "day {} outside month ({}) day-range [1,{}]", day, m, length);
    serial_ = day + date_tables::month_offsets[leap][m - 1] + year_offset(year);
}

Date::Date(int day, int month, int year) : Date(day, month_from_index(month), year) {}

// A null date throws through year().
Date Date::end_of_month(Date d) {
    const int y = d.year();
    const Month m = d.month();
    return Date(month_length(m, y), m, y);
}

Date Date::nth_weekday(int n, Weekday weekday, Month month, int year) {
    KS_REQUIRE(n >= 1, "zeroth day of week in a given (month, year) is undefined");
    KS_REQUIRE(n <= 5, "no more than 5 weekday in a given (month, year)");
    check_year(year);
    const int first = weekday_index(Date(1, month, year).weekday());
    const int w = weekday_index(weekday);
    // The double modulo keeps a negative difference in 0..6. Worked: 1 March 2024 has serial
    // 45352, whose remainder mod 7 is 6 (Friday). The second Monday (2) is 1 + ((2 - 6) % 7 + 7) %
    // 7 + 7 = 11. A fifth weekday past the month's end throws.
    const int day = 1 + ((w - first) % 7 + 7) % 7 + 7 * (n - 1);
    const int length = month_length(month, year);
    KS_REQUIRE(day <= length, "day {} outside month ({}) day-range [1,{}]", day, month_index(month), length);
    return Date(day, month, year);
}

// Day and week moves check the null date and then rely on from_serial for the range. Month and
// year moves throw for null through year().
Date Date::advance(Date d, std::int64_t n, TimeUnit unit) {
    switch (unit) {
        case TimeUnit::Days:
            d.require_movable();
            return from_serial(d.serial_ + n);
        case TimeUnit::Weeks:
            d.require_movable();
            return from_serial(d.serial_ + 7 * n);
        case TimeUnit::Months: {
            const int y = d.year();
            const int doy = d.serial_ - year_offset(y);
            const bool leap = is_leap(y);
            const int m = month_of(doy, leap);
            const int day = doy - date_tables::month_offsets[leap][m - 1];
            // Months counted from year 0 make the carry a plain division once
            // the total is known to be positive.
            const std::int64_t total = static_cast<std::int64_t>(y) * 12 + (m - 1) + n;
            // Outside 1900..2199 the message year is the floor of total / 12 (a total of -5 gives
            // -1). check_arithmetic_year then always throws here.
            if (total < 1900 * 12 || total >= (max_year + 1) * 12) [[unlikely]]
                check_arithmetic_year(total >= 0 ? total / 12 : -((-total + 11) / 12));
            // The total now lies in 1900*12 up to 2200*12, so the int casts cannot overflow.
            // Worked: 31 January 2024 + 1 month gives total 24289, so ty 2024 and tm 1 (February),
            // and day 31 is clamped to 29.
            const int ty = static_cast<int>(total) / 12;
            const int tm = static_cast<int>(total) % 12;
            // Only 1900 reaches this check, and check_year refuses it.
            if (ty < min_year) [[unlikely]]
                check_year(ty);
            // The year is valid: build the serial directly, the day clamped
            // to the target month's length.
            const bool target_leap = is_leap(ty);
            const int length = date_tables::month_lengths[target_leap][tm];
            return Date((day > length ? length : day) + date_tables::month_offsets[target_leap][tm] + year_offset(ty),
                        unchecked_tag{});
        }
        case TimeUnit::Years: {
            const int y = d.year();
            const std::int64_t target_year = y + n;
            // Worked: 29 February 2024 + 1 year reaches 2025, which is not a leap year, so the
            // result is 28 February 2025.
            check_arithmetic_year(target_year);
            const int ty = static_cast<int>(target_year);
            if (ty < min_year) [[unlikely]]
                check_year(ty);
            const bool leap = is_leap(y);
            const int doy = d.serial_ - year_offset(y);
            const int m = month_of(doy, leap);
            int day = doy - date_tables::month_offsets[leap][m - 1];
            const bool target_leap = is_leap(ty);
            // 29 February becomes 28 February outside leap years.
            if (m == 2 && day == 29 && !target_leap) day = 28;
            return Date(day + date_tables::month_offsets[target_leap][m - 1] + year_offset(ty), unchecked_tag{});
        }
        default:
            KS_FAIL("undefined time units for serial-number date arithmetic");
    }
}

// Reads serial_ directly, so it also works on the null date, which prints serial 0.
std::string Date::diagnostic() const {
    std::string out = "Date { serial_number: ";
    format_value(out, serial_);
    out += " }";
    return out;
}

void Date::fail_serial(std::int64_t serial) {
    KS_FAIL("Date's serial number ({}) outside allowed range [{}-{}], i.e. [1901-01-01, 2199-12-31]", serial,
            min_serial, max_serial);
}

void Date::fail_null(const char* what) { KS_FAIL("the null date has no {}", what); }

void Date::fail_null_move() { KS_FAIL("cannot move the null date"); }

// The null test must come first, since year() throws on the null date. Worked: serial 45356 prints
// "2024-03-05".
void format_value(std::string& out, Date date) {
    if (date.is_null()) {
        out += "null date";
        return;
    }
    append_padded(out, date.year(), 4);
    out += '-';
    append_padded(out, month_index(date.month()), 2);
    out += '-';
    append_padded(out, date.day_of_month(), 2);
}

void format_value(std::string& out, Weekday weekday) { out += weekday_name(weekday); }
void format_value(std::string& out, Month month) { out += month_name(month); }

std::string to_text(Date date) {
    std::string out;
    format_value(out, date);
    return out;
}

std::string to_text(Weekday weekday) { return std::string(weekday_name(weekday)); }

std::ostream& operator<<(std::ostream& out, Date date) { return out << to_text(date); }
std::ostream& operator<<(std::ostream& out, Weekday weekday) { return out << weekday_name(weekday); }
std::ostream& operator<<(std::ostream& out, Month month) { return out << month_name(month); }

}  // namespace kestrone
