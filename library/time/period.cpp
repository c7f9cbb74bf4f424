/*
 * Implements Period arithmetic, ordering, frequency conversion and text forms. Lengths are 32-bit,
 * but sums, products and unit conversions are computed in 64 bits and narrowed through a range
 * check that throws. less_than is the single comparison primitive behind eq, partial_cmp and the
 * operators: it converts exactly where a fixed ratio exists and otherwise compares day ranges.
 * Sub-day units combine only with themselves or with a zero length.
 */
#include "time/period.hpp"

#include <array>
#include <cstdlib>
#include <limits>
#include <ostream>

#include "errors.hpp"

namespace kestrone {

namespace {

// Indexed by TimeUnit's underlying value, so the order must match the enumeration.
constexpr std::array<std::string_view, 9> unit_names = {
    "Days", "Weeks", "Months", "Years", "Hours", "Minutes", "Seconds", "Milliseconds", "Microseconds",
};
constexpr std::array<std::string_view, 9> unit_abbreviations = {
    "D", "W", "M", "Y", "h", "m", "s", "ms", "us",
};

constexpr std::size_t unit_index(TimeUnit unit) noexcept { return static_cast<std::size_t>(unit); }

// The narrowing of a 64-bit result back into a period length.
std::int32_t checked_length(std::int64_t value, Period a, Period b, std::string_view op) {
    // Adding 1D to a period of the largest int32 length in days throws here, and the message names
    // both operands and op.
    KS_REQUIRE(value >= std::numeric_limits<std::int32_t>::min() &&
                   value <= std::numeric_limits<std::int32_t>::max(),
               "period length overflow in {} {} {}", a, op, b);
    return static_cast<std::int32_t>(value);
}

// A period as a range of days; only the four date units have one.
struct DayRange {
    std::int64_t low;
    std::int64_t high;
};

DayRange day_range(Period p) {
    const std::int64_t n = p.length();
    switch (p.unit()) {
        case TimeUnit::Days:
            return {n, n};
        case TimeUnit::Weeks:
            return {7 * n, 7 * n};
        case TimeUnit::Months:
            // A month spans 28 to 31 days and a year 365 to 366. For a negative count the bounds
            // swap so low stays below high, e.g. -2M gives {-62, -56}.
            return n >= 0 ? DayRange{28 * n, 31 * n} : DayRange{31 * n, 28 * n};
        case TimeUnit::Years:
            return n >= 0 ? DayRange{365 * n, 366 * n} : DayRange{366 * n, 365 * n};
        default:
            KS_FAIL("cannot compare a period in {}", p.unit());
    }
}

}  // namespace

std::string_view time_unit_name(TimeUnit unit) noexcept {
    const auto i = unit_index(unit);
    // A code past the table gets the fallback instead of an out-of-bounds read.
    return i < unit_names.size() ? unit_names[i] : std::string_view("Unknown time unit");
}

std::string_view time_unit_abbreviation(TimeUnit unit) noexcept {
    const auto i = unit_index(unit);
    return i < unit_abbreviations.size() ? unit_abbreviations[i] : std::string_view("?");
}

std::string_view frequency_name(Frequency frequency) noexcept {
    switch (frequency) {
        case Frequency::NoFrequency: return "No-Frequency";
        case Frequency::Once: return "Once";
        case Frequency::Annual: return "Annual";
        case Frequency::Semiannual: return "Semiannual";
        case Frequency::EveryFourthMonth: return "Every-Fourth-Month";
        case Frequency::Quarterly: return "Quarterly";
        case Frequency::Bimonthly: return "Bimonthly";
        case Frequency::Monthly: return "Monthly";
        case Frequency::EveryFourthWeek: return "Every-fourth-week";
        case Frequency::Biweekly: return "Biweekly";
        case Frequency::Weekly: return "Weekly";
        case Frequency::Daily: return "Daily";
        case Frequency::OtherFrequency: break;
    }
    return "Unknown frequency";
}

Period Period::from_frequency(Frequency frequency) {
    switch (frequency) {
        // Both give a zero length and only the unit tells them apart; frequency() reads it back,
        // giving Once for 0Y and NoFrequency for any other zero.
        case Frequency::NoFrequency: return {0, TimeUnit::Days};
        case Frequency::Once: return {0, TimeUnit::Years};
        case Frequency::Annual: return {1, TimeUnit::Years};
        case Frequency::Semiannual: return {6, TimeUnit::Months};
        case Frequency::EveryFourthMonth: return {4, TimeUnit::Months};
        case Frequency::Quarterly: return {3, TimeUnit::Months};
        case Frequency::Bimonthly: return {2, TimeUnit::Months};
        case Frequency::Monthly: return {1, TimeUnit::Months};
        case Frequency::EveryFourthWeek: return {4, TimeUnit::Weeks};
        case Frequency::Biweekly: return {2, TimeUnit::Weeks};
        case Frequency::Weekly: return {1, TimeUnit::Weeks};
        case Frequency::Daily: return {1, TimeUnit::Days};
        case Frequency::OtherFrequency: break;
    }
    KS_FAIL("cannot build a Period from an unknown frequency");
}

std::optional<bool> Period::less_than(Period a, Period b) {
    // Zero lengths compare by sign alone, whatever the units.
    if (a.length_ == 0) return b.length_ > 0;
    if (b.length_ == 0) return a.length_ < 0;

    // Widened first so that 7 * y and 12 * y cannot overflow.
    const std::int64_t x = a.length_;
    const std::int64_t y = b.length_;
    if (a.unit_ == b.unit_) return x < y;

    using enum TimeUnit;
    // A fixed ratio allows an exact answer in the smaller unit: 15D against 2W tests 15 < 14 and
    // is false.
    if (a.unit_ == Days && b.unit_ == Weeks) return x < 7 * y;
    if (a.unit_ == Weeks && b.unit_ == Days) return 7 * x < y;
    if (a.unit_ == Months && b.unit_ == Years) return x < 12 * y;
    if (a.unit_ == Years && b.unit_ == Months) return 12 * x < y;

    // Other pairs compare day ranges. 1M against 30D gives {28, 31} and {30, 30}, which overlap,
    // so there is no value; 1M against 35D gives 31 < 35, which is true. day_range throws if
    // either side is sub-day.
    const DayRange ra = day_range(a);
    const DayRange rb = day_range(b);
    if (ra.high < rb.low) return true;
    if (rb.high < ra.low) return false;
    return std::nullopt;
}

bool Period::eq(Period a, Period b) {
    // An undecided pair is never equal: 1M and 30D give no value both ways, while 1Y and 12M give
    // false both ways.
    return less_than(a, b) == std::optional<bool>(false) && less_than(b, a) == std::optional<bool>(false);
}

std::partial_ordering Period::partial_cmp(Period a, Period b) {
    const auto x = less_than(a, b);
    if (x == std::optional<bool>(true)) return std::partial_ordering::less;
    const auto y = less_than(b, a);
    // A false needs the reverse test. False both ways is equivalent, false then true is greater,
    // and any undecided answer leaves the pair unordered.
    if (x == std::optional<bool>(false)) {
        if (y == std::optional<bool>(false)) return std::partial_ordering::equivalent;
        if (y == std::optional<bool>(true)) return std::partial_ordering::greater;
    }
    return std::partial_ordering::unordered;
}

Period Period::normalized(Period p) {
    using enum TimeUnit;
    if (p.length_ == 0) return {0, Days};
    switch (p.unit_) {
        case Days:
            // 14D becomes 2W and 24M becomes 2Y; 10D and 18M are returned as they are.
            return p.length_ % 7 == 0 ? Period(p.length_ / 7, Weeks) : p;
        case Months:
            return p.length_ % 12 == 0 ? Period(p.length_ / 12, Years) : p;
        case Weeks:
        case Years:
            return p;
        default:
            KS_FAIL("cannot normalize a period in {}", p.unit_);
    }
}

Frequency Period::frequency(Period p) {
    using enum TimeUnit;
    // The sign is dropped, so -3M and 3M are both Quarterly.
    const std::int64_t n = std::llabs(static_cast<long long>(p.length_));
    if (n == 0) return p.unit_ == Years ? Frequency::Once : Frequency::NoFrequency;
    switch (p.unit_) {
        case Days:
            return n == 1 ? Frequency::Daily : Frequency::OtherFrequency;
        case Weeks:
            if (n == 1) return Frequency::Weekly;
            if (n == 2) return Frequency::Biweekly;
            if (n == 4) return Frequency::EveryFourthWeek;
            return Frequency::OtherFrequency;
        case Months:
            // The enumeration values count periods per year, so 12 / n names the frequency. 3M
            // gives 4 (Quarterly) and 4M gives 3 (EveryFourthMonth), while 5M and 24M give
            // OtherFrequency.
            if (n <= 12 && 12 % n == 0) return static_cast<Frequency>(12 / n);
            return Frequency::OtherFrequency;
        case Years:
            return n == 1 ? Frequency::Annual : Frequency::OtherFrequency;
        default:
            KS_FAIL("cannot compute the frequency of a period in {}", p.unit_);
    }
}

Period Period::operator-() const {
    // The most negative length has no int32 negation; operator-= meets this check through its
    // operand.
    KS_REQUIRE(length_ != std::numeric_limits<std::int32_t>::min(), "cannot negate the period {}", *this);
    return {-length_, unit_};
}

Period& Period::operator+=(Period other) {
    using enum TimeUnit;
    const Period a = *this;
    // A zero left side takes the right side whole, unit included: 0D + 3M is 3M.
    if (a.length_ == 0) {
        *this = other;
        return *this;
    }
    const std::int64_t x = a.length_;
    const std::int64_t y = other.length_;
    // Mixed units with a fixed ratio end in the finer one: 1W + 3D and 3D + 1W are both 10D, and
    // 1Y + 6M is 18M.
    if (a.unit_ == other.unit_) {
        length_ = checked_length(x + y, a, other, "+");
    } else if (a.unit_ == Days && other.unit_ == Weeks) {
        length_ = checked_length(x + 7 * y, a, other, "+");
    } else if (a.unit_ == Weeks && other.unit_ == Days) {
        *this = Period(checked_length(7 * x + y, a, other, "+"), Days);
    } else if (a.unit_ == Months && other.unit_ == Years) {
        length_ = checked_length(x + 12 * y, a, other, "+");
    } else if (a.unit_ == Years && other.unit_ == Months) {
        *this = Period(checked_length(12 * x + y, a, other, "+"), Months);
    } else if (other.length_ != 0) {
        // Other mixes throw unless the right side is zero, which leaves the left side unchanged:
        // 3M + 0D is 3M.
        KS_FAIL("impossible addition between {} and {}", a, other);
    }
    return *this;
}

Period& Period::operator-=(Period other) { return *this += -other; }

Period& Period::operator*=(std::int32_t n) {
    // Two 32-bit factors give an exact 64-bit product, so the range check sees the true value.
    const std::int64_t value = static_cast<std::int64_t>(length_) * n;
    KS_REQUIRE(value >= std::numeric_limits<std::int32_t>::min() &&
                   value <= std::numeric_limits<std::int32_t>::max(),
               "period length overflow in {} * {}", *this, n);
    length_ = static_cast<std::int32_t>(value);
    return *this;
}

// Spells out the unit name, where the text form abbreviates it.
std::string Period::diagnostic() const {
    std::string out = "Period { length: ";
    format_value(out, length_);
    out += ", unit: ";
    out += time_unit_name(unit_);
    out += " }";
    return out;
}

void format_value(std::string& out, TimeUnit unit) { out += time_unit_name(unit); }

void format_value(std::string& out, Frequency frequency) { out += frequency_name(frequency); }

void format_value(std::string& out, Period period) {
    format_value(out, period.length());
    out += time_unit_abbreviation(period.unit());
}

std::string to_text(TimeUnit unit) { return std::string(time_unit_name(unit)); }
std::string to_text(Frequency frequency) { return std::string(frequency_name(frequency)); }
std::string to_text(Period period) {
    std::string out;
    format_value(out, period);
    return out;
}

// Streams print the same text as to_text and the format_value overloads.
std::ostream& operator<<(std::ostream& out, Period period) { return out << to_text(period); }
std::ostream& operator<<(std::ostream& out, TimeUnit unit) { return out << time_unit_name(unit); }
std::ostream& operator<<(std::ostream& out, Frequency frequency) { return out << frequency_name(frequency); }

}  // namespace kestrone
