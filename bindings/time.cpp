// zelmar.time: dates and periods.

#include "pytime.hpp"

#include <optional>

#include "hash.hpp"
#include "modules.hpp"

namespace zelmar {

// Converts Python time objects into library dates, periods, day counters and enum integers for the
// other bindings, and defines the zelmar.time module's Date, Period and DayCounter classes and
// three enums. Frequency and business-day convention cross over as small integers: a Python enum
// value is a position in a fixed table, and the reverse direction scans the same table. Date
// construction and date arithmetic check their range here and raise ZelmarError before a library
// Date is made. register_time installs the three classes and then defines the three enums on the
// time module.
const kestrone::Date& extract_date(Call& call, nb::handle object, const char* parameter) {
    return extract_wrapped<time::PyDate>(call, object, parameter).value();
}

// Collects the dates in iteration order. Every item is converted under the sequence's own
// parameter name, not under an item index.
std::vector<kestrone::Date> extract_date_sequence(Call& call, nb::handle object, const char* parameter) {
    std::vector<kestrone::Date> dates;
    for_each_item(object, parameter,
                  [&](nb::handle item) { dates.push_back(extract_date(call, item, parameter)); });
    return dates;
}

// Only None means absent. Any other object must be a Date, so a wrong type is not quietly read as
// missing.
std::optional<kestrone::Date> extract_optional_date(Call& call, nb::handle object, const char* parameter) {
    if (object.is_none()) return std::nullopt;
    return extract_date(call, object, parameter);
}

const kestrone::Period& extract_period(Call& call, nb::handle object, const char* parameter) {
    return extract_wrapped<time::PyPeriod>(call, object, parameter).value();
}

// Same pattern as extract_date_sequence: items are kept in order and each is converted under the
// sequence's parameter name.
std::vector<kestrone::Period> extract_period_sequence(Call& call, nb::handle object, const char* parameter) {
    std::vector<kestrone::Period> periods;
    for_each_item(object, parameter,
                  [&](nb::handle item) { periods.push_back(extract_period(call, item, parameter)); });
    return periods;
}

const kestrone::DayCounter& extract_day_counter(Call& call, nb::handle object, const char* parameter) {
    return extract_wrapped<time::PyDayCounter>(call, object, parameter).value();
}

namespace {

// Python Frequency member i corresponds to entry i. frequency_from_python indexes this table and
// frequency_to_python scans it. Because the enum's docstring promises that member values never
// change, new frequencies can only be appended at the end.
constexpr kestrone::Frequency python_frequencies[] = {kestrone::Frequency::Annual, kestrone::Frequency::Semiannual,
                                                      kestrone::Frequency::Quarterly, kestrone::Frequency::Monthly};

// Python BusinessDayConvention member i corresponds to entry i, for all seven. The same
// append-only rule follows from the enum's docstring.
constexpr kestrone::BusinessDayConvention python_conventions[] = {
    kestrone::BusinessDayConvention::ModifiedFollowing, kestrone::BusinessDayConvention::Following,
    kestrone::BusinessDayConvention::Unadjusted,        kestrone::BusinessDayConvention::Preceding,
    kestrone::BusinessDayConvention::ModifiedPreceding, kestrone::BusinessDayConvention::HalfMonthModifiedFollowing,
    kestrone::BusinessDayConvention::Nearest};

}  // namespace

// The value is expected to come from extract_frequency, which makes it a position in
// python_frequencies.
kestrone::Frequency frequency_from_python(int value) { return python_frequencies[value]; }

nb::object frequency_to_python(kestrone::Frequency frequency) {
    // A linear scan; the first matching position is the member's value. For example, Quarterly
    // sits at position 2 and maps back to member 2.
    for (int i = 0; i < 4; ++i)
        if (python_frequencies[i] == frequency) return time::FrequencyEnum::member(i);
    raise_zelmar_error(kestrone::format("frequency {} is not exposed to Python", frequency));
}

// The value is expected to come from extract_business_day_convention, which makes it a position in
// python_conventions.
kestrone::BusinessDayConvention convention_from_python(int value) { return python_conventions[value]; }

nb::object convention_to_python(kestrone::BusinessDayConvention convention) {
    // Scans all seven entries. For example, Unadjusted sits at position 2 and becomes member 2.
    for (int i = 0; i < 7; ++i)
        if (python_conventions[i] == convention) return time::BusinessDayConventionEnum::member(i);
    throw kestrone::Stop(kestrone::format("business-day convention {} has no Python member", convention));
}

int extract_frequency(nb::handle object, const char* parameter) {
    return time::FrequencyEnum::extract(object, parameter);
}

int extract_business_day_convention(nb::handle object, const char* parameter) {
    return time::BusinessDayConventionEnum::extract(object, parameter);
}

// None gives the no_business_day_convention sentinel instead of going to the enum conversion.
int extract_optional_business_day_convention(nb::handle object, const char* parameter) {
    if (object.is_none()) return no_business_day_convention;
    return extract_business_day_convention(object, parameter);
}

int extract_date_generation(nb::handle object, const char* parameter) {
    return time::DateGenerationEnum::extract(object, parameter);
}

}  // namespace zelmar

namespace zelmar::time {

namespace {

using kestrone::Date;
using kestrone::Period;
using kestrone::TimeUnit;

// The range of a date is checked here, before the library sees it, so that a
// bad date is a ZelmarError with a plain message.
Date checked_date(std::int32_t day, std::int32_t month, std::int32_t year) {
    // The month is checked before month_length is called, because that call takes the month as a
    // library Month.
    if (month < 1 || month > 12) raise_zelmar_error(kestrone::format("month {} outside [1, 12]", month));
    if (year < Date::min_year || year > Date::max_year)
        raise_zelmar_error(kestrone::format("year {} outside [1901, 2199]", year));
    // The upper bound on the day depends on both month and year. For example, with a length of 30,
    // day 31 is refused with a message that quotes 30.
    const int length = Date::month_length(static_cast<kestrone::Month>(month), year);
    if (day < 1 || day > length)
        raise_zelmar_error(kestrone::format("day {} outside [1, {}] for month {} of {}", day, length, month, year));
    return Date(day, month, year);
}

// The shift is added in 64 bits so that a large int32 offset cannot wrap before the range test. A
// serial plus INT32_MAX lands above max_serial and raises instead.
Date shifted(Date date, std::int64_t days) {
    const std::int64_t serial = std::int64_t{date.serial_number()} + days;
    if (serial < Date::min_serial || serial > Date::max_serial)
        raise_zelmar_error(kestrone::format("date arithmetic result serial {} outside [{}, {}]", serial,
                                            Date::min_serial, Date::max_serial));
    return Date::from_serial(serial);
}

// Returns empty, rather than raising, for a non-int or an out-of-range int. That lets addition
// answer NotImplemented so Python can try the other operand. A bool passes PyLong_Check, so True
// counts as 1.
std::optional<std::int32_t> as_int32(nb::handle object) {
    if (!PyLong_Check(object.ptr())) return std::nullopt;
    int overflow = 0;
    const long long value = PyLong_AsLongLongAndOverflow(object.ptr(), &overflow);
    // overflow catches values beyond long long; the two comparisons catch values that fit long
    // long but not int32.
    if (overflow || value < INT32_MIN || value > INT32_MAX) return std::nullopt;
    return static_cast<std::int32_t>(value);
}

void register_date(nb::handle module) {
    Operators<PyDate> operators;
    // For a non-Date this returns NotImplemented, so Python falls back to its default comparison
    // and the result is False rather than an error.
    operators.equal = [](PyDate& self, Call& call, nb::handle other) -> nb::object {
        if (!is_instance<PyDate>(other)) return not_implemented();
        return nb::bool_(extract_date(call, other, "other") == self.value());
    };
    // Only integers are accepted. For example, Date(31, 1, 2024) + 1 goes through shifted with 1
    // and gives the next serial day.
    operators.add = [](PyDate& self, Call&, nb::handle days) -> nb::object {
        const auto n = as_int32(days);
        if (!n) return not_implemented();
        return nb::cast(PyDate(shifted(self.value(), *n)));
    };
    // Unlike addition, an operand that is neither a date nor an integer is
    // refused by the integer conversion itself; a date without a value is
    // refused as a date.
    operators.subtract = [](PyDate& self, Call& call, nb::handle other) -> nb::object {
        // Date minus Date is the library's day difference, returned as a Python int.
        if (has_class<PyDate>(other)) return nb::int_(self.value() - extract_date(call, other, "other"));
        const std::int32_t n = extract_int32(other, nullptr);
        // The int32 is negated after widening, so subtracting INT32_MIN does not overflow before
        // shifted checks the range.
        return nb::cast(PyDate(shifted(self.value(), -std::int64_t{n})));
    };
    Class<PyDate> cls(module, "Date", "zelmar.time",
                      "Date(day, month, year)\n--\n\n"
                      "A calendar date with a validation guard.\n\n"
                      "The range of every constructor and of every arithmetic result is tested before the "
                      "library is reached, so an out-of-range date is a ZelmarError and not a stop.",
                      operators);
    cls.constructor(
           "(self, day: int, month: int, year: int) -> None",
           [](Call&, nb::handle day, nb::handle month, nb::handle year) {
               const std::int32_t d = extract_int32(day, "day");
               const std::int32_t m = extract_int32(month, "month");
               const std::int32_t y = extract_int32(year, "year");
               return PyDate(checked_date(d, m, y));
           },
           arg("day"), arg("month"), arg("year"))
        .getter("day", "The day of the month.", [](PyDate& self, Call&) { return self.value().day_of_month(); })
        .getter("month", "The month, from 1 to 12.",
                [](PyDate& self, Call&) { return kestrone::month_index(self.value().month()); })
        .getter("year", "The year.", [](PyDate& self, Call&) { return self.value().year(); })
        .method("__hash__", Access::Shared, "(self) -> int",
                [](PyDate& self, Call&) {
                    // Equal dates have equal serials, so they hash equal. The serial is split low
                    // byte first, which keeps the hash independent of the host's byte order.
                    const std::int32_t serial = self.value().serial_number();
                    unsigned char bytes[4];
                    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<unsigned char>(std::uint32_t(serial) >> (8 * i));
                    return python_hash(siphash13(bytes, sizeof bytes));
                })
        .method("__repr__", Access::Shared, "(self) -> str",
                [](PyDate& self, Call&) {
                    const Date d = self.value();
                    return kestrone::format("Date({}, {}, {})", d.day_of_month(), kestrone::month_index(d.month()),
                                            d.year());
                });
}

// An exact, case-sensitive match against four names, so "days" or "Day" is refused.
TimeUnit parse_unit(const std::string& text) {
    static constexpr std::pair<const char*, TimeUnit> units[] = {
        {"Days", TimeUnit::Days}, {"Weeks", TimeUnit::Weeks}, {"Months", TimeUnit::Months}, {"Years", TimeUnit::Years}};
    for (const auto& [name, unit] : units)
        if (text == name) return unit;
    raise_zelmar_error(kestrone::format("unknown time unit {}, expected one of Days, Weeks, Months, Years",
                                        quoted_text(text)));
}

void register_period(nb::handle module) {
    Operators<PyPeriod> operators;
    operators.equal = [](PyPeriod& self, Call& call, nb::handle other) -> nb::object {
        if (!is_instance<PyPeriod>(other)) return not_implemented();
        return nb::bool_(Period::eq(self.value(), extract_period(call, other, "other")));
    };
    Class<PyPeriod> cls(module, "Period", "zelmar.time",
                        "Period(n, unit)\n--\n\n"
                        "A signed length in one calendar unit (unit: Days, Weeks, Months, Years).",
                        operators);
    cls.constructor(
           "(self, n: int, unit: str) -> None",
           [](Call&, nb::handle n, nb::handle unit) {
               const std::int32_t length = extract_int32(n, "n");
               // n is converted before unit, so a bad n is reported first when both are bad.
               return PyPeriod(Period(length, parse_unit(extract_str(unit, "unit"))));
           },
           arg("n"), arg("unit"))
        .method("__hash__", Access::Shared, "(self) -> int",
                [](PyPeriod& self, Call&) {
                    // The period is normalized first so that periods Period::eq treats as equal
                    // should hash alike, provided normalized and eq agree.
                    const Period p = Period::normalized(self.value());
                    // Zero-initialized, so bytes 5 to 11 stay zero and the hash depends only on
                    // the length and the unit.
                    unsigned char bytes[12] = {};
                    const auto length = static_cast<std::uint32_t>(p.length());
                    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<unsigned char>(length >> (8 * i));
                    // The unit enum is truncated to one byte, which is enough to tell the four
                    // units apart.
                    bytes[4] = static_cast<unsigned char>(p.unit());
                    return python_hash(siphash13(bytes, sizeof bytes));
                })
        .method("__repr__", Access::Shared, "(self) -> str",
                [](PyPeriod& self, Call&) {
                    return kestrone::format("Period({}, {})", self.value().length(),
                                            kestrone::time_unit_name(self.value().unit()));
                });
}

void register_day_counter(nb::handle module) {
    using kestrone::DayCounter;
    Operators<PyDayCounter> operators;
    operators.equal = [](PyDayCounter& self, Call& call, nb::handle other) -> nb::object {
        if (!is_instance<PyDayCounter>(other)) return not_implemented();
        // Equality is delegated to the library DayCounter's operator==.
        return nb::bool_(self.value() == extract_day_counter(call, other, "other"));
    };
    Class<PyDayCounter> cls(module, "DayCounter", "zelmar.time", "A year-fraction convention.", operators);
    cls.static_method("actual360", "() -> DayCounter", [](Call&) { return PyDayCounter(DayCounter::actual360()); },
                      "The Actual/360 convention.\n\nReturns:\n    DayCounter: a new day counter.")
        .static_method("actual365_fixed", "() -> DayCounter",
                       [](Call&) { return PyDayCounter(DayCounter::actual365_fixed()); },
                       "The Actual/365 (Fixed) convention.\n\nReturns:\n    DayCounter: a new day counter.")
        .static_method("actual_actual_isda", "() -> DayCounter",
                       [](Call&) {
                           return PyDayCounter(DayCounter::actual_actual(kestrone::ActualActualConvention::Isda));
                       },
                       "The Actual/Actual (ISDA) convention.\n\nReturns:\n    DayCounter: a new day counter.")
        .static_method("thirty360_bond_basis", "() -> DayCounter",
                       [](Call&) {
                           return PyDayCounter(DayCounter::thirty360(kestrone::Thirty360Convention::BondBasis));
                       },
                       "The 30/360 (Bond Basis) convention.\n\nReturns:\n    DayCounter: a new day counter.")
        .method(
            "year_fraction", Access::Shared, "(self, d1: Date, d2: Date) -> float",
            [](PyDayCounter& self, Call& call, nb::handle d1, nb::handle d2) {
                const Date start = extract_date(call, d1, "d1");
                const Date end = extract_date(call, d2, "d2");
                return self.value().year_fraction(start, end);
            },
            arg("d1"), arg("d2"),
            "The period [d1, d2] as a fraction of a year under this convention.\n\n"
            "Args:\n    d1 (Date): start of the period.\n    d2 (Date): end of the period.\n\n"
            "Returns:\n    float: the year fraction.")
        .method("__hash__", Access::Shared, "(self) -> int",
                [](PyDayCounter& self, Call&) { return name_hash(self.value().name()); })
        .method("__repr__", Access::Shared, "(self) -> str",
                [](PyDayCounter& self, Call&) { return kestrone::format("DayCounter({})", self.value().name()); });
}

}  // namespace

}  // namespace zelmar::time

// Installs the three classes and then the three enums, all on modules.time under the same module
// path.
void zelmar::register_time(Modules& modules) {
    using namespace time;
    register_date(modules.time);
    register_period(modules.time);
    register_day_counter(modules.time);
    FrequencyEnum::define(modules.time, "zelmar.time",
                          "A coupon or fixing frequency.\n\n"
                          "The integer values of existing members never change as members are added.");
    BusinessDayConventionEnum::define(modules.time, "zelmar.time",
                                      "A holiday-rolling rule.\n\n"
                                      "The integer values of existing members never change as members are added.");
    DateGenerationEnum::define(modules.time, "zelmar.time",
                               "The rule a Schedule generates its dates by.\n\n"
                               "Backward and Forward roll from one end of the range to the other; Zero keeps only "
                               "the two end dates; the ThirdWednesday and Twentieth families move the inner dates "
                               "onto an IMM Wednesday or the twentieth of the month.");
}
