/*
 * Implements calendar operations on one business-day test that checks added holidays, then removed
 * ones, then the rule set. Adjusting walks day by day from a non-business date as the convention
 * says. Advancing steps business days for a day count and otherwise moves calendar time, then
 * adjusts. Lists and counts scan a range one day at a time. Holiday changes live in sorted vectors
 * that copies of a calendar share, so a change through one copy is seen by all.
 */
#include "time/calendar.hpp"

#include <algorithm>
#include <ostream>

#include "errors.hpp"

namespace kestrone {

namespace {

const std::shared_ptr<const CalendarImpl>& shared_null_rule() {
    // Built once on first use and shared by every default and null calendar.
    static const std::shared_ptr<const CalendarImpl> rule = std::make_shared<const NullCalendar>();
    return rule;
}

bool contains(const std::vector<Date>& sorted, Date date) {
    return std::binary_search(sorted.begin(), sorted.end(), date);
}

void insert_sorted(std::vector<Date>& sorted, Date date) {
    const auto it = std::lower_bound(sorted.begin(), sorted.end(), date);
    // Inserting only when absent keeps the vector sorted and free of duplicates, which the binary
    // searches rely on.
    if (it == sorted.end() || *it != date) sorted.insert(it, date);
}

void erase_sorted(std::vector<Date>& sorted, Date date) {
    const auto it = std::lower_bound(sorted.begin(), sorted.end(), date);
    if (it != sorted.end() && *it == date) sorted.erase(it);
}

void require_date(Date date) { KS_REQUIRE(!date.is_null(), "null date"); }

}  // namespace

std::string_view business_day_convention_name(BusinessDayConvention convention) noexcept {
    switch (convention) {
        case BusinessDayConvention::Following: return "Following";
        case BusinessDayConvention::ModifiedFollowing: return "ModifiedFollowing";
        case BusinessDayConvention::Preceding: return "Preceding";
        case BusinessDayConvention::ModifiedPreceding: return "ModifiedPreceding";
        case BusinessDayConvention::Unadjusted: return "Unadjusted";
        case BusinessDayConvention::HalfMonthModifiedFollowing: return "HalfMonthModifiedFollowing";
        case BusinessDayConvention::Nearest: return "Nearest";
    }
    // Reached only for a value outside the listed enumerators.
    return "Unknown business-day convention";
}

void format_value(std::string& out, BusinessDayConvention convention) {
    out += business_day_convention_name(convention);
}

std::ostream& operator<<(std::ostream& out, BusinessDayConvention convention) {
    return out << business_day_convention_name(convention);
}

Calendar::Calendar() : Calendar(shared_null_rule()) {}

Calendar::Calendar(std::shared_ptr<const CalendarImpl> rule)
    : rule_(std::move(rule)), holidays_(std::make_shared<HolidayChanges>()) {
    // Every member dereferences rule_ without a check, so a null rule is stopped here.
    KS_STOP_UNLESS(rule_ != nullptr, "a calendar needs a rule set");
}

Calendar Calendar::null_calendar() { return Calendar(shared_null_rule()); }

bool Calendar::is_business_day_with_changes(Date date) const {
    // add_holiday and remove_holiday never leave a date in both sets, so the order of these two
    // tests only matters for sets built otherwise.
    if (contains(holidays_->added, date)) return false;
    if (contains(holidays_->removed, date)) return true;
    return rule_->is_business_day(date);
}

Date Calendar::next_business_day(Date date, int direction) const {
    // The start date itself is never returned; at least one step is always taken.
    do {
        date = Date::add_days(date, direction);
    } while (!is_business_day(date));
    return date;
}

Date Calendar::end_of_month(Date date) const {
    Date d = Date::end_of_month(date);
    while (!is_business_day(d)) d = Date::sub_days(d, 1);
    return d;
}

Date Calendar::adjust(Date date, BusinessDayConvention convention) const {
    require_date(date);
    using enum BusinessDayConvention;
    switch (convention) {
        case Unadjusted:
            return date;
        case Following:
            return is_business_day(date) ? date : next_business_day(date, +1);
        case ModifiedFollowing:
        case HalfMonthModifiedFollowing: {
            if (is_business_day(date)) return date;
            const Date following = next_business_day(date, +1);
            // Following would leave the month, so the preceding business day is taken instead.
            if (following.month() != date.month()) return next_business_day(date, -1);
            // A holiday on the 15th always goes back here, since its following business day is the
            // 16th or later.
            if (convention == HalfMonthModifiedFollowing && date.day_of_month() <= 15 &&
                following.day_of_month() > 15)
                return next_business_day(date, -1);
            return following;
        }
        case Preceding:
            return is_business_day(date) ? date : next_business_day(date, -1);
        case ModifiedPreceding: {
            if (is_business_day(date)) return date;
            const Date preceding = next_business_day(date, -1);
            if (preceding.month() != date.month()) return next_business_day(date, +1);
            return preceding;
        }
        case Nearest: {
            if (is_business_day(date)) return date;
            // The later candidate is tested first at every width, so a tie
            // goes to the later date.
            for (std::int32_t k = 1;; ++k) {
                const Date later = Date::add_days(date, k);
                if (is_business_day(later)) return later;
                const Date earlier = Date::sub_days(date, k);
                if (is_business_day(earlier)) return earlier;
            }
        }
    }
    // Reached only for a convention value outside the enumerators.
    KS_FAIL("unknown business-day convention {}", static_cast<int>(convention));
}

Date Calendar::advance(Date date, std::int32_t n, TimeUnit unit, BusinessDayConvention convention,
                       bool end_of_month) const {
    require_date(date);
    if (n == 0) return adjust(date, convention);
    switch (unit) {
        case TimeUnit::Days: {
            const int direction = n > 0 ? 1 : -1;
            // The count is made positive in 64 bits so that n = INT32_MIN does not overflow.
            for (std::int64_t steps = n > 0 ? n : -static_cast<std::int64_t>(n); steps > 0; --steps)
                date = next_business_day(date, direction);
            return date;
        }
        case TimeUnit::Weeks:
            return adjust(Date::advance(date, n, TimeUnit::Weeks), convention);
        default: {
            const Date target = Date::advance(date, n, unit);
            if (end_of_month) {
                // Unadjusted keys on the calendar month end, other conventions on the last
                // business day; e.g. one month from on or after the last business day of a month
                // gives the last business day of the target month.
                if (convention == BusinessDayConvention::Unadjusted) {
                    if (Date::is_end_of_month(date)) return Date::end_of_month(target);
                } else if (is_end_of_month(date)) {
                    return this->end_of_month(target);
                }
            }
            return adjust(target, convention);
        }
    }
}

std::vector<Date> Calendar::holiday_list(Date from, Date to, bool include_weekends) const {
    std::vector<Date> holidays;
    if (from > to) return holidays;
    // The end test comes after the date is handled, so `to` is included and no date past `to` is
    // computed.
    for (Date d = from;; d = Date::add_days(d, 1)) {
        if (!is_business_day(d) && (include_weekends || !rule_->is_weekend_date(d))) holidays.push_back(d);
        if (d == to) break;
    }
    return holidays;
}

namespace {

// Appends the days from `from` to `to` (both included, from <= to) that
// `is_business` accepts, in order.
template <class IsBusinessDay>
void append_days_where(Date from, Date to, std::vector<Date>& days, IsBusinessDay&& is_business) {
    for (Date d = from;; d = Date::add_days(d, 1)) {
        if (is_business(d)) days.push_back(d);
        if (d == to) break;
    }
}

}  // namespace

void CalendarImpl::append_business_days(Date from, Date to, std::vector<Date>& days) const {
    append_days_where(from, to, days, [this](Date d) { return is_business_day(d); });
}

std::vector<Date> Calendar::business_day_list(Date from, Date to) const {
    std::vector<Date> days;
    if (from > to) return days;
    // At most every day: one allocation instead of a growth step per doubling.
    days.reserve(static_cast<std::size_t>(to - from) + 1);
    // With no holiday changes the rule set's batch path gives the same days; with changes each
    // date goes through the full test.
    if (holidays_->empty()) {
        rule_->append_business_days(from, to, days);
        return days;
    }
    append_days_where(from, to, days, [this](Date d) { return is_business_day(d); });
    return days;
}

std::int32_t Calendar::business_days_between(Date from, Date to, bool include_first, bool include_last) const {
    if (from == to) return include_first && include_last && is_business_day(from) ? 1 : 0;
    // Business days in [low, high), leaving out `low` unless include_low,
    // plus `high` when include_high and it is a business day.
    const auto count = [this](Date low, Date high, bool include_low, bool include_high) {
        std::int32_t n = 0;
        for (Date d = low; d < high; d = Date::add_days(d, 1))
            if (is_business_day(d)) ++n;
        if (!include_low && is_business_day(low)) --n;
        if (include_high && is_business_day(high)) ++n;
        return n;
    };
    if (from < to) return count(from, to, include_first, include_last);
    // Reversed ranges swap ends and flags, then negate; e.g. with every day a business day, from
    // day 5 to day 1 with the defaults is -count(1, 5, false, true) = -(4 - 1 + 1) = -4.
    return -count(to, from, include_last, include_first);
}

void Calendar::add_holiday(Date date) {
    require_date(date);
    // Removing the date from the other set first keeps it in at most one set, so the last call for
    // a date decides.
    erase_sorted(holidays_->removed, date);
    insert_sorted(holidays_->added, date);
}

void Calendar::remove_holiday(Date date) {
    require_date(date);
    erase_sorted(holidays_->added, date);
    insert_sorted(holidays_->removed, date);
}

void Calendar::reset_added_and_removed_holidays() {
    // Clears the changes for every copy sharing them, so the rule set's holidays apply again.
    holidays_->added.clear();
    holidays_->removed.clear();
}

void format_value(std::string& out, const Calendar& calendar) { out += calendar.name(); }

}  // namespace kestrone
