#pragma once
// Python classes of the time types and their argument extractors.

#include <optional>
#include <vector>

#include "core.hpp"
#include "enums.hpp"
#include "time/calendar.hpp"
#include "time/date.hpp"
#include "time/daycounter.hpp"
#include "time/period.hpp"
#include "time/schedule.hpp"

namespace zelmar::time {

class PyDate : public Wrapped<PyDate, kestrone::Date> {
  public:
    static constexpr const char* type_path = "zelmar::time::PyDate";
    static constexpr const char* python_name = "Date";
    using Wrapped::Wrapped;
};

class PyPeriod : public Wrapped<PyPeriod, kestrone::Period> {
  public:
    static constexpr const char* type_path = "zelmar::time::PyPeriod";
    static constexpr const char* python_name = "Period";
    using Wrapped::Wrapped;
};

class PyDayCounter : public Wrapped<PyDayCounter, kestrone::DayCounter> {
  public:
    static constexpr const char* type_path = "zelmar::time::PyDayCounter";
    static constexpr const char* python_name = "DayCounter";
    using Wrapped::Wrapped;
};

// A calendar, with the last year through which its holiday tables reach
// where the market's tables stop at a known year.
struct CalendarValue {
    kestrone::Calendar calendar;
    std::optional<std::int32_t> tabulated_through;
};

class PyCalendar : public Wrapped<PyCalendar, CalendarValue> {
  public:
    static constexpr const char* type_path = "zelmar::time::PyCalendar";
    static constexpr const char* python_name = "Calendar";
    using Wrapped::Wrapped;
};

class PySchedule : public Wrapped<PySchedule, kestrone::Schedule> {
  public:
    static constexpr const char* type_path = "zelmar::time::PySchedule";
    static constexpr const char* python_name = "Schedule";
    using Wrapped::Wrapped;
};

struct FrequencyTag {
    static constexpr const char* name = "Frequency";
    static constexpr const char* members[] = {"Annual", "Semiannual", "Quarterly", "Monthly"};
};

struct BusinessDayConventionTag {
    static constexpr const char* name = "BusinessDayConvention";
    static constexpr const char* members[] = {"ModifiedFollowing", "Following", "Unadjusted", "Preceding",
                                              "ModifiedPreceding", "HalfMonthModifiedFollowing", "Nearest"};
};

struct DateGenerationTag {
    static constexpr const char* name = "DateGeneration";
    static constexpr const char* members[] = {"Backward", "Forward", "Zero", "ThirdWednesday",
                                              "ThirdWednesdayInclusive", "Twentieth", "TwentiethIMM",
                                              "OldCDS", "CDS", "CDS2015"};
};

using FrequencyEnum = Enumeration<FrequencyTag>;
using BusinessDayConventionEnum = Enumeration<BusinessDayConventionTag>;
using DateGenerationEnum = Enumeration<DateGenerationTag>;

}  // namespace zelmar::time

namespace zelmar {

// The Python values of the enumerations, translated to and from the library's.
kestrone::Frequency frequency_from_python(int value);
nb::object frequency_to_python(kestrone::Frequency frequency);
kestrone::BusinessDayConvention convention_from_python(int value);
nb::object convention_to_python(kestrone::BusinessDayConvention convention);

// Members given as arguments, as their Python values (the marker 7 stands for
// a business-day convention that was not given).
int extract_frequency(nb::handle object, const char* parameter);
int extract_business_day_convention(nb::handle object, const char* parameter);
inline constexpr int no_business_day_convention = 7;
int extract_optional_business_day_convention(nb::handle object, const char* parameter);
int extract_date_generation(nb::handle object, const char* parameter);

const kestrone::Calendar& extract_calendar(Call& call, nb::handle object, const char* parameter);
std::optional<kestrone::Calendar> extract_optional_calendar(Call& call, nb::handle object, const char* parameter);

// Refuses the null date and, for a calendar whose holiday tables stop at a
// known year, a later date, naming the query by its verb.
void calendar_date_guard(const time::CalendarValue& calendar, kestrone::Date date, std::string_view verb);

const kestrone::Schedule& extract_schedule(Call& call, nb::handle object, const char* parameter);

const kestrone::DayCounter& extract_day_counter(Call& call, nb::handle object, const char* parameter);

const kestrone::Date& extract_date(Call& call, nb::handle object, const char* parameter);
// A sequence of dates, in the given order; an item that is not a Date fails
// the argument.
std::vector<kestrone::Date> extract_date_sequence(Call& call, nb::handle object, const char* parameter);
std::optional<kestrone::Date> extract_optional_date(Call& call, nb::handle object, const char* parameter);
const kestrone::Period& extract_period(Call& call, nb::handle object, const char* parameter);
// A sequence of periods, in the given order; an item that is not a Period
// fails the argument.
std::vector<kestrone::Period> extract_period_sequence(Call& call, nb::handle object, const char* parameter);

// A new list of new `Date` objects, in the given order.
nb::list date_list(const std::vector<kestrone::Date>& dates);

}  // namespace zelmar
