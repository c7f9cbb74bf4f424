#pragma once
// A calendar made of other calendars: a day is a holiday when it is one on
// any member (JoinHolidays) or only when it is one on every member
// (JoinBusinessDays). Built through `Calendar::joint`.

#include <string>
#include <string_view>
#include <vector>

#include "time/calendar.hpp"

namespace kestrone {

class JointCalendar final : public CalendarImpl {
  public:
    // Throws "at least one calendar required" for an empty list.
    JointCalendar(std::vector<Calendar> members, JointCalendarRule rule);

    // "JoinHolidays(TARGET, US settlement)"
    std::string_view name() const override { return name_; }
    // Members are asked in order; the first one that settles the answer ends
    // the search. Their own added and removed holidays count.
    bool is_business_day(Date date) const override;
    // The members' rule sets, combined by the same rule.
    bool is_weekend(Weekday weekday) const override;
    bool is_weekend_date(Date date) const override;
    // The members' holiday changes count.
    bool answers_may_change() const override { return true; }

    const std::vector<Calendar>& members() const noexcept { return members_; }
    JointCalendarRule rule() const noexcept { return rule_; }

  private:
    std::vector<Calendar> members_;
    JointCalendarRule rule_;
    std::string name_;
};

}  // namespace kestrone
