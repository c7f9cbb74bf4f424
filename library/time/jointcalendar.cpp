/*
 * Wraps several Calendar objects as one CalendarImpl whose answers fold the members' answers with
 * std::all_of or std::any_of, according to the rule fixed at construction. Calendar::joint is the
 * factory that shares it as a const instance. The name is built once, in the constructor.
 */
#include "time/jointcalendar.hpp"

#include <algorithm>

#include "errors.hpp"

namespace kestrone {

JointCalendar::JointCalendar(std::vector<Calendar> members, JointCalendarRule rule)
    : members_(std::move(members)), rule_(rule) {
    KS_REQUIRE(!members_.empty(), "at least one calendar required");
    name_ = rule_ == JointCalendarRule::JoinHolidays ? "JoinHolidays(" : "JoinBusinessDays(";
    for (std::size_t i = 0; i < members_.size(); ++i) {
        if (i > 0) name_ += ", ";
        name_ += members_[i].name();
    }
    name_ += ')';
}

bool JointCalendar::is_business_day(Date date) const {
    const auto open = [date](const Calendar& c) { return c.is_business_day(date); };
    // Under JoinHolidays a day is open only if every member says so; any other rule opens it when
    // one member does.
    if (rule_ == JointCalendarRule::JoinHolidays) return std::all_of(members_.begin(), members_.end(), open);
    return std::any_of(members_.begin(), members_.end(), open);
}

bool JointCalendar::is_weekend(Weekday weekday) const {
    const auto weekend = [weekday](const Calendar& c) { return c.rule()->is_weekend(weekday); };
    // Weekend tests fold the opposite way: one member's weekend suffices under JoinHolidays, and
    // all must agree otherwise.
    if (rule_ == JointCalendarRule::JoinHolidays) return std::any_of(members_.begin(), members_.end(), weekend);
    return std::all_of(members_.begin(), members_.end(), weekend);
}

bool JointCalendar::is_weekend_date(Date date) const {
    const auto weekend = [date](const Calendar& c) { return c.rule()->is_weekend_date(date); };
    if (rule_ == JointCalendarRule::JoinHolidays) return std::any_of(members_.begin(), members_.end(), weekend);
    return std::all_of(members_.begin(), members_.end(), weekend);
}

Calendar Calendar::joint(std::vector<Calendar> members, JointCalendarRule rule) {
    return Calendar(std::make_shared<const JointCalendar>(std::move(members), rule));
}

}  // namespace kestrone
