/*
 * Names the schedule rules and finds the twentieth-of-month roll dates next to a date. Both
 * searches take the twentieth of the date's own month and step one month if it lies on the wrong
 * side. For the quarterly rules they then step on to a March, June, September or December month.
 */
#include "time/dategeneration.hpp"

#include <ostream>

namespace kestrone {

std::string_view date_generation_name(DateGeneration rule) noexcept {
    switch (rule) {
        case DateGeneration::Backward: return "Backward";
        case DateGeneration::Forward: return "Forward";
        case DateGeneration::Zero: return "Zero";
        case DateGeneration::ThirdWednesday: return "ThirdWednesday";
        case DateGeneration::ThirdWednesdayInclusive: return "ThirdWednesdayInclusive";
        case DateGeneration::Twentieth: return "Twentieth";
        case DateGeneration::TwentiethIMM: return "TwentiethIMM";
        case DateGeneration::OldCDS: return "OldCDS";
        case DateGeneration::CDS: return "CDS";
        case DateGeneration::CDS2015: return "CDS2015";
    }
    // Reached only for a value outside the enumerators, such as one cast from a stored integer.
    return "Unknown date generation";
}

void format_value(std::string& out, DateGeneration rule) { out += date_generation_name(rule); }

std::ostream& operator<<(std::ostream& out, DateGeneration rule) { return out << date_generation_name(rule); }

Date next_twentieth(Date date, DateGeneration rule) {
    Date t(20, date.month(), date.year());
    if (t < date) t = Date::advance(t, 1, TimeUnit::Months);
    if (is_quarterly_twentieth_rule(rule)) {
        const int m = month_index(t.month());
        // Moves forward to the next quarter month: 25 January gives 20 February, month 2, so one
        // more month makes 20 March.
        if (m % 3 != 0) t = Date::advance(t, 3 - m % 3, TimeUnit::Months);
    }
    return t;
}

Date previous_twentieth(Date date, DateGeneration rule) {
    Date t(20, date.month(), date.year());
    if (t > date) t = Date::advance(t, -1, TimeUnit::Months);
    if (is_quarterly_twentieth_rule(rule)) {
        const int m = month_index(t.month());
        // From 10 May, 20 April (month 4) steps back 4 % 3 = 1 month to 20 March.
        if (m % 3 != 0) t = Date::advance(t, -(m % 3), TimeUnit::Months);
    }
    return t;
}

}  // namespace kestrone
