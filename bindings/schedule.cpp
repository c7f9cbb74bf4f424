// zelmar.time.Schedule and the IMM date functions.

#include "modules.hpp"
#include "pytime.hpp"
#include "time/dategeneration.hpp"
#include "time/imm.hpp"

namespace zelmar {

// Unwraps a Python Schedule argument and hands back the library schedule it holds by const
// reference rather than a copy; the type check is left to extract_wrapped, which gets the
// parameter name.
const kestrone::Schedule& extract_schedule(Call& call, nb::handle object, const char* parameter) {
    return extract_wrapped<time::PySchedule>(call, object, parameter).value();
}

}  // namespace zelmar

namespace zelmar::time {

namespace {

using kestrone::Date;

// Every argument is extracted, in signature order, before the dates are compared, so a badly typed
// argument fails before an inverted range does. The termination convention arrives as an integer
// equal to no_business_day_convention when the caller passed None, and then falls back to the main
// roll: convention Following with termination_convention None rolls the last date Following too,
// while an explicit Unadjusted leaves only the maturity unrolled. End-of-month adjustment is
// always switched off.
PySchedule build_schedule(Call& call, nb::handle start, nb::handle end, nb::handle frequency, nb::handle calendar,
                          nb::handle convention, nb::handle rule, nb::handle termination_convention) {
    const Date from = extract_date(call, start, "start");
    const Date to = extract_date(call, end, "end");
    const int f = extract_frequency(frequency, "frequency");
    const kestrone::Calendar& cal = extract_calendar(call, calendar, "calendar");
    const int c = extract_business_day_convention(convention, "convention");
    const int r = extract_date_generation(rule, "rule");
    const int t = extract_optional_business_day_convention(termination_convention, "termination_convention");
    // The test is written as not-less-than so equal dates are refused as well: start and end on
    // the same day raise, and only a start strictly earlier than end reaches MakeSchedule.
    if (!(from < to))
        raise_zelmar_error(kestrone::format("schedule start ({}) is not strictly before end ({})", from, to));
    // Converted once because it serves both as the coupon convention and as the termination
    // default below.
    const kestrone::BusinessDayConvention roll = convention_from_python(c);
    return PySchedule(kestrone::MakeSchedule()
                          .from(from)
                          .to(to)
                          .with_frequency(frequency_from_python(f))
                          .with_calendar(cal)
                          .with_convention(roll)
                          .with_termination_date_convention(t == no_business_day_convention ? roll
                                                                                            : convention_from_python(t))
                          .with_rule(static_cast<kestrone::DateGeneration>(r))
                          .end_of_month(false)
                          .build());
}

}  // namespace

}  // namespace zelmar::time

// Builds a fresh Python list with one new PyDate per element, in the vector's order; an empty
// vector gives an empty list. Schedule.dates returns its result through this.
zelmar::nb::list zelmar::date_list(const std::vector<kestrone::Date>& dates) {
    nb::list result;
    for (kestrone::Date d : dates) result.append(time::PyDate(d));
    return result;
}

void zelmar::register_schedule(Modules& modules) {
    using namespace time;
    Class<PySchedule> cls(modules.time, "Schedule", "zelmar.time",
                          "Schedule(start, end, frequency, calendar, convention, rule=..., "
                          "termination_convention=None)\n--\n\n"
                          "A sequence of coupon dates built through MakeSchedule.\n\n"
                          "The termination convention rolls the last date only and defaults to the convention; "
                          "credit conventions need the two to differ (a credit default swap on a credit curve "
                          "leaves its maturity unadjusted while its payments roll Following).");
    // The constructor binds build_schedule directly; rule and termination_convention may be
    // omitted, the latter defaulting to None, which build_schedule turns into the main convention.
    cls.constructor(
           "(self, start: Date, end: Date, frequency: Frequency, calendar: Calendar, convention: "
           "BusinessDayConvention, rule: DateGeneration = DateGeneration.Forward, termination_convention: "
           "BusinessDayConvention | None = None) -> None",
           build_schedule, arg("start"), arg("end"), arg("frequency"), arg("calendar"), arg("convention"),
           arg("rule") = DateGenerationEnum::member(1), arg("termination_convention") = nb::none())
        .method("size", Access::Shared, "(self) -> int",
                [](PySchedule& self, Call&) { return self.value().size(); },
                "The number of dates in the schedule.\n\nReturns:\n    int: one more than the number of periods.")
        .method(
            "date", Access::Shared, "(self, i: int) -> Date",
            [](PySchedule& self, Call&, nb::handle i) {
                // The index is read as an unsigned 64-bit value, so only the upper bound needs
                // checking here.
                const std::uint64_t index = extract_uint64(i, "i");
                const std::size_t size = self.value().size();
                // Valid indices run from 0 to size minus one: with five dates, index 4 is the last
                // date and index 5 raises.
                if (index >= size)
                    raise_zelmar_error(kestrone::format("schedule date index {} out of range [0, {})", index, size));
                // The cast cannot lose value, since index is already below a size_t size.
                return PyDate(self.value().dates()[static_cast<std::size_t>(index)]);
            },
            arg("i"),
            "The i-th date in the schedule.\n\nArgs:\n    i (int): the index, from 0.\n\nReturns:\n    Date\n\n"
            "Raises:\n    ZelmarError: if i is not below size().")
        .method("dates", Access::Shared, "(self) -> list[Date]",
                [](PySchedule& self, Call&) { return date_list(self.value().dates()); },
                "All the schedule dates.\n\nReturns:\n    list[Date]: a new list, from the effective date to the "
                "termination date.");

    function(
        modules.time, "is_imm_date", "(date: Date, main_cycle: bool = False) -> bool",
        [](Call& call, nb::handle date, nb::handle main_cycle) {
            // Named steps: the order of a call's arguments is unspecified, and
            // the date must be refused before the flag is looked at.
            const kestrone::Date& d = extract_date(call, date, "date");
            const bool main = extract_bool(main_cycle, "main_cycle");
            return kestrone::is_imm_date(d, main);
        },
        arg("date"), arg("main_cycle") = false,
        "Whether date is an IMM date.\n\nAn IMM date is the third Wednesday of a month; with the main cycle only of "
        "March, June, September or December.\n\nArgs:\n    date (Date): the date to test.\n    main_cycle (bool): "
        "only the quarterly months.\n\nReturns:\n    bool");
    // Extracts in the same order as is_imm_date, then wraps the returned library date in a new
    // Python Date.
    function(
        modules.time, "next_imm_date", "(date: Date, main_cycle: bool = False) -> Date",
        [](Call& call, nb::handle date, nb::handle main_cycle) {
            const kestrone::Date& d = extract_date(call, date, "date");
            const bool main = extract_bool(main_cycle, "main_cycle");
            return PyDate(kestrone::next_imm_date(d, main));
        },
        arg("date"), arg("main_cycle") = false,
        "The next IMM date strictly following date.\n\nArgs:\n    date (Date): the date to start from.\n"
        "    main_cycle (bool): only the quarterly months.\n\nReturns:\n    Date");
}
