#pragma once
// Coupon schedules and their builder.
//
// A `Schedule` is the list of accrual dates of a leg, generated from an
// effective date, a termination date and a tenor under a `DateGeneration`
// rule, rolled with the end-of-month rule and adjusted on a calendar, with a
// regularity flag per period. `MakeSchedule` fills the inputs with their
// defaults. A schedule can also hold a plain list of dates, without the
// generation inputs; the accessors that need those throw on it.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "time/calendar.hpp"
#include "time/date.hpp"
#include "time/dategeneration.hpp"
#include "time/period.hpp"

namespace kestrone {

class Schedule {
  public:
    // Generates the dates; throws on inconsistent inputs (see the messages in
    // the source) and passes calendar and date errors through.
    Schedule(Date effective_date, Date termination_date, Period tenor, Calendar calendar,
             BusinessDayConvention convention, BusinessDayConvention termination_convention, DateGeneration rule,
             bool end_of_month, Date first_date = Date(), Date next_to_last_date = Date());

    // The dates only: null calendar, Unadjusted, no tenor, flags or rule.
    explicit Schedule(std::vector<Date> dates);
    // Dates generated elsewhere, with the generation facts that go with them,
    // taken as given: nothing is generated and the dates are not checked.
    // Either no regularity flags or one per period (throws otherwise).
    Schedule(std::vector<Date> dates, Calendar calendar, BusinessDayConvention convention,
             std::optional<BusinessDayConvention> termination_convention, std::optional<Period> tenor,
             std::optional<DateGeneration> rule, std::optional<bool> end_of_month, std::vector<bool> is_regular);

    const std::vector<Date>& dates() const noexcept { return dates_; }
    std::size_t size() const noexcept { return dates_.size(); }
    bool empty() const noexcept { return dates_.empty(); }
    Date operator[](std::size_t i) const { return dates_[i]; }
    // Throws "schedule date index {} out of range [0, {})".
    Date date(std::size_t i) const;
    std::vector<Date>::const_iterator begin() const noexcept { return dates_.begin(); }
    std::vector<Date>::const_iterator end() const noexcept { return dates_.end(); }

    Date start_date() const;
    Date end_date() const;

    // Throws "full interface (tenor) not available" on a plain list of dates.
    Period tenor() const;
    bool has_tenor() const noexcept { return tenor_.has_value(); }
    // For the 1-based period index i.
    bool is_regular(std::size_t i) const;
    const std::vector<bool>& regularity() const noexcept { return is_regular_; }

    const Calendar& calendar() const noexcept { return calendar_; }
    BusinessDayConvention business_day_convention() const noexcept { return convention_; }
    std::optional<BusinessDayConvention> termination_date_business_day_convention() const noexcept {
        return termination_convention_;
    }
    std::optional<DateGeneration> rule() const noexcept { return rule_; }
    // The end-of-month flag as it took effect.
    std::optional<bool> end_of_month() const noexcept { return end_of_month_; }
    Date first_date() const noexcept { return first_date_; }
    Date next_to_last_date() const noexcept { return next_to_last_date_; }

  private:
    std::vector<Date> dates_;
    std::vector<bool> is_regular_;
    std::optional<Period> tenor_;
    Calendar calendar_;
    Date first_date_;
    Date next_to_last_date_;
    std::optional<bool> end_of_month_;
    BusinessDayConvention convention_ = BusinessDayConvention::Unadjusted;
    std::optional<BusinessDayConvention> termination_convention_;
    std::optional<DateGeneration> rule_;
};

// The schedule builder. Starts with no calendar and no tenor, null dates,
// the Backward rule, unset conventions and end-of-month off.
class MakeSchedule {
  public:
    MakeSchedule& from(Date effective_date);
    MakeSchedule& to(Date termination_date);
    MakeSchedule& with_tenor(Period tenor);
    // Throws "no period equivalent for the given frequency: ..." for a
    // frequency without a period.
    MakeSchedule& with_frequency(Frequency frequency);
    MakeSchedule& with_calendar(Calendar calendar);
    MakeSchedule& with_convention(BusinessDayConvention convention);
    MakeSchedule& with_termination_date_convention(BusinessDayConvention convention);
    MakeSchedule& with_rule(DateGeneration rule);
    MakeSchedule& forwards() { return with_rule(DateGeneration::Forward); }
    MakeSchedule& backwards() { return with_rule(DateGeneration::Backward); }
    MakeSchedule& end_of_month(bool flag = true);
    MakeSchedule& with_first_date(Date date);
    MakeSchedule& with_next_to_last_date(Date date);

    // An unset convention is Following with a calendar and Unadjusted
    // without; an unset termination convention follows the convention.
    Schedule build() const;

  private:
    std::optional<Calendar> calendar_;
    std::optional<Period> tenor_;
    Date effective_date_;
    Date termination_date_;
    Date first_date_;
    Date next_to_last_date_;
    DateGeneration rule_ = DateGeneration::Backward;
    std::optional<BusinessDayConvention> convention_;
    std::optional<BusinessDayConvention> termination_convention_;
    bool end_of_month_ = false;
};

}  // namespace kestrone
