#pragma once
// Periods, time units and frequencies.
//
// A `Period` is a signed length in one `TimeUnit`. Periods of different date
// units are only partially ordered (one month is neither shorter nor longer
// than 30 days), so the ordering answers "undecidable" where it cannot tell.
// Everything here is plain arithmetic on two small fields; only the text forms
// and the error paths allocate.

#include <compare>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

namespace kestrone {

enum class TimeUnit : std::uint8_t {
    Days = 0,
    Weeks = 1,
    Months = 2,
    Years = 3,
    Hours = 4,
    Minutes = 5,
    Seconds = 6,
    Milliseconds = 7,
    Microseconds = 8,
};

// Days, weeks, months and years; the sub-day units are carried in periods but
// refused by date arithmetic.
constexpr bool is_date_unit(TimeUnit unit) noexcept {
    return static_cast<std::uint8_t>(unit) <= static_cast<std::uint8_t>(TimeUnit::Years);
}

// "Days", "Weeks", ...; "Unknown time unit" for a code outside the enumeration.
std::string_view time_unit_name(TimeUnit unit) noexcept;
// "D", "W", "M", "Y", "h", "m", "s", "ms", "us".
std::string_view time_unit_abbreviation(TimeUnit unit) noexcept;

enum class Frequency : std::int16_t {
    NoFrequency = -1,
    Once = 0,
    Annual = 1,
    Semiannual = 2,
    EveryFourthMonth = 3,
    Quarterly = 4,
    Bimonthly = 6,
    Monthly = 12,
    EveryFourthWeek = 13,
    Biweekly = 26,
    Weekly = 52,
    Daily = 365,
    OtherFrequency = 999,
};

// "Annual", "Every-fourth-week", ...; "Unknown frequency" for OtherFrequency
// and for any code outside the enumeration.
std::string_view frequency_name(Frequency frequency) noexcept;

class Period {
  public:
    constexpr Period() noexcept = default;
    constexpr Period(std::int32_t length, TimeUnit unit) noexcept : length_(length), unit_(unit) {}

    // The period of one step at the given frequency; throws for OtherFrequency
    // (and for a code outside the enumeration).
    static Period from_frequency(Frequency frequency);

    constexpr std::int32_t length() const noexcept { return length_; }
    constexpr TimeUnit unit() const noexcept { return unit_; }

    // True, false, or no value when the units do not allow a decision
    // (1 month against 30 days). Sub-day units compare only with themselves.
    static std::optional<bool> less_than(Period a, Period b);
    // Neither is less than the other: 7 days equals 1 week, 12 months 1 year.
    static bool eq(Period a, Period b);
    static std::partial_ordering partial_cmp(Period a, Period b);

    static Period normalized(Period p);
    static Frequency frequency(Period p);

    Period normalized() const { return normalized(*this); }
    Frequency frequency() const { return frequency(*this); }

    Period operator-() const;
    Period& operator+=(Period other);
    Period& operator-=(Period other);
    Period& operator*=(std::int32_t n);

    friend Period operator+(Period a, Period b) { return a += b; }
    friend Period operator-(Period a, Period b) { return a -= b; }
    friend Period operator*(Period p, std::int32_t n) { return p *= n; }
    friend Period operator*(std::int32_t n, Period p) { return p *= n; }

    friend bool operator==(Period a, Period b) { return eq(a, b); }
    friend std::partial_ordering operator<=>(Period a, Period b) { return partial_cmp(a, b); }

    // Same length and same unit: the exact identity used for hashing and as a
    // key, where 7D and 1W must stay apart.
    constexpr bool same_as(Period other) const noexcept {
        return length_ == other.length_ && unit_ == other.unit_;
    }

    // Period { length: 3, unit: Months }
    std::string diagnostic() const;

  private:
    std::int32_t length_ = 0;
    TimeUnit unit_ = TimeUnit::Days;
};

void format_value(std::string& out, TimeUnit unit);
void format_value(std::string& out, Frequency frequency);
// "3M", "-1Y", "250us".
void format_value(std::string& out, Period period);

std::string to_text(TimeUnit unit);
std::string to_text(Frequency frequency);
std::string to_text(Period period);

// For test diagnostics and logs: the text forms.
std::ostream& operator<<(std::ostream& out, Period period);
std::ostream& operator<<(std::ostream& out, TimeUnit unit);
std::ostream& operator<<(std::ostream& out, Frequency frequency);

}  // namespace kestrone
