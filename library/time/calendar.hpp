#pragma once
// Business-day calendars.
//
// A `Calendar` is a small value over a shared, immutable market rule set (a
// `CalendarImpl`) plus a pair of holiday sets shared by all copies of that
// calendar: dates added as holidays and dates removed from the rule set's
// holidays. Adjusting, advancing, month ends, lists and counts are all built
// on the one business-day test, which calls the rule set once per date and
// allocates nothing: rule sets answer from the date's fields and constant
// tables, and the holiday sets are searched only when they hold anything.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "time/date.hpp"
#include "time/period.hpp"

namespace kestrone {

// The interface of a market rule set. A rule set is immutable once built and
// shared by every calendar made from it.
class CalendarImpl {
  public:
    virtual ~CalendarImpl() = default;

    // The calendar's name; the text lives as long as the rule set, so the
    // business-day path never builds a string.
    virtual std::string_view name() const = 0;
    // The complete test, weekend included. A rule set may throw for dates it
    // cannot judge (beyond a tabulated horizon).
    virtual bool is_business_day(Date date) const = 0;
    // Appends the business days from `from` to `to`, both included, in
    // order: what `is_business_day` says of each day, in one call, as a
    // daily fixing schedule asks for thousands at a time.
    virtual void append_business_days(Date from, Date to, std::vector<Date>& days) const;
    // The weekend by weekday alone.
    virtual bool is_weekend(Weekday weekday) const = 0;
    // The weekend of a date; differs from the weekday test only in markets
    // whose weekend moved over time.
    virtual bool is_weekend_date(Date date) const = 0;
    // Whether the answers above may change after the rule set is built: a
    // rule set that asks other calendars answers with their added and
    // removed holidays as they are at the time of the question.
    virtual bool answers_may_change() const { return false; }

  protected:
    CalendarImpl() = default;
    CalendarImpl(const CalendarImpl&) = default;
    CalendarImpl& operator=(const CalendarImpl&) = default;
};

// Every day is a business day.
class NullCalendar final : public CalendarImpl {
  public:
    std::string_view name() const override { return "Null"; }
    bool is_business_day(Date) const override { return true; }
    bool is_weekend(Weekday) const override { return false; }
    bool is_weekend_date(Date) const override { return false; }
};

enum class BusinessDayConvention : std::uint8_t {
    Following = 0,
    ModifiedFollowing = 1,
    Preceding = 2,
    ModifiedPreceding = 3,
    Unadjusted = 4,
    HalfMonthModifiedFollowing = 5,
    Nearest = 6,
};

// "Following", "ModifiedFollowing", ...
std::string_view business_day_convention_name(BusinessDayConvention convention) noexcept;
void format_value(std::string& out, BusinessDayConvention convention);
std::ostream& operator<<(std::ostream& out, BusinessDayConvention convention);

// How a joint calendar combines its members.
enum class JointCalendarRule : std::uint8_t {
    JoinHolidays = 0,      // a holiday on any member is a holiday
    JoinBusinessDays = 1,  // a holiday only when it is one on every member
};

class Calendar {
  public:
    // The null calendar.
    Calendar();
    explicit Calendar(std::shared_ptr<const CalendarImpl> rule);

    static Calendar null_calendar();
    // Throws "at least one calendar required" for an empty list.
    static Calendar joint(std::vector<Calendar> members,
                          JointCalendarRule rule = JointCalendarRule::JoinHolidays);

    std::string_view name() const { return rule_->name(); }
    const std::shared_ptr<const CalendarImpl>& rule() const noexcept { return rule_; }

    // Added holidays first, then removed ones, then the rule set.
    bool is_business_day(Date date) const {
        if (holidays_->empty()) [[likely]]
            return rule_->is_business_day(date);
        return is_business_day_with_changes(date);
    }
    bool is_holiday(Date date) const { return !is_business_day(date); }
    // The rule set's weekend of the date; the holiday sets play no part.
    bool is_weekend(Date date) const { return rule_->is_weekend_date(date); }

    // The last business day of the date's month.
    Date end_of_month(Date date) const;
    // On or after the last business day of the month.
    bool is_end_of_month(Date date) const { return date >= end_of_month(date); }

    Date adjust(Date date, BusinessDayConvention convention = BusinessDayConvention::Following) const;
    // Days move business days (the convention plays no part); weeks, months
    // and years move calendar time and then adjust, with the end-of-month
    // rule for months and years.
    Date advance(Date date, std::int32_t n, TimeUnit unit,
                 BusinessDayConvention convention = BusinessDayConvention::Following,
                 bool end_of_month = false) const;
    Date advance(Date date, Period period, BusinessDayConvention convention = BusinessDayConvention::Following,
                 bool end_of_month = false) const {
        return advance(date, period.length(), period.unit(), convention, end_of_month);
    }

    // Both ends inclusive, ascending; empty when from > to.
    std::vector<Date> holiday_list(Date from, Date to, bool include_weekends = false) const;
    std::vector<Date> business_day_list(Date from, Date to) const;
    // Negative when from > to; include_first always refers to `from` and
    // include_last to `to`.
    std::int32_t business_days_between(Date from, Date to, bool include_first = true,
                                       bool include_last = false) const;

    // Changes shared by every copy of this calendar (not by other calendars
    // over the same rule set).
    void add_holiday(Date date);
    void remove_holiday(Date date);
    void reset_added_and_removed_holidays();
    const std::vector<Date>& added_holidays() const noexcept { return holidays_->added; }
    const std::vector<Date>& removed_holidays() const noexcept { return holidays_->removed; }

    // Calendars are equal when their names are.
    friend bool operator==(const Calendar& a, const Calendar& b) { return a.name() == b.name(); }

  private:
    struct HolidayChanges {
        std::vector<Date> added;    // sorted, unique
        std::vector<Date> removed;  // sorted, unique
        bool empty() const noexcept { return added.empty() && removed.empty(); }
    };

    bool is_business_day_with_changes(Date date) const;
    // One business day forward (+1) or back (-1), stepping over holidays.
    Date next_business_day(Date date, int direction) const;

    std::shared_ptr<const CalendarImpl> rule_;
    std::shared_ptr<HolidayChanges> holidays_;
};

void format_value(std::string& out, const Calendar& calendar);

}  // namespace kestrone
