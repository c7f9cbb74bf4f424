/*
 * Implements the occurrence rules on top of Settings. Each function resolves a reference date, the
 * given one or else the evaluation date, which must then be set. It compares the event date with
 * it, and the settings' include flags decide a tie on that date.
 */
#include "event.hpp"

#include "errors.hpp"

namespace kestrone {

namespace {

Date evaluation_date_of(const Settings& settings) {
    const std::optional<Date> today = settings.evaluation_date();
    KS_REQUIRE(today.has_value(), "no evaluation date set: an event needs a reference date");
    return *today;
}

// Whether an event on the evaluation date still counts as to come.
bool include_todays_events(const Settings& settings) {
    // When set, the today flag overrides the general one; e.g. a today flag of false beats a
    // general flag of true.
    return settings.include_todays_cash_flows().value_or(settings.include_reference_date_events());
}

}  // namespace

Date event_reference_date(const Settings& settings, std::optional<Date> reference_date) {
    return reference_date ? *reference_date : evaluation_date_of(settings);
}

bool event_has_occurred(Date event_date, const Settings& settings) {
    const Date today = evaluation_date_of(settings);
    // With today D, an event on D has occurred only when reference-date events are not included.
    return settings.include_reference_date_events() ? event_date < today : event_date <= today;
}

bool cash_flow_has_occurred(Date date, const Settings& settings, std::optional<Date> reference_date,
                            std::optional<bool> include_reference_date_event) {
    const Date reference = event_reference_date(settings, reference_date);
    // Dates off the reference date settle by plain order; only an exact tie reaches the flags
    // below.
    if (date != reference) return date < reference;
    std::optional<bool> include = include_reference_date_event;
    // The override applies only when the reference date is the evaluation date; with any other
    // reference date the caller's flag governs.
    if (settings.evaluation_date() == date && settings.include_todays_cash_flows().has_value())
        include = settings.include_todays_cash_flows();
    // Precedence is the today setting, then the caller's flag, then the general default. E.g.
    // caller false and no today setting give occurred = true.
    return !include.value_or(settings.include_reference_date_events());
}

bool cash_flow_trading_ex_coupon(std::optional<Date> ex_coupon_date, const Settings& settings,
                                 std::optional<Date> reference_date) {
    // Without an ex-coupon date no reference date is looked up, so no evaluation date is needed.
    if (!ex_coupon_date) return false;
    const Date reference = event_reference_date(settings, reference_date);
    return *ex_coupon_date <= reference;
}

bool cap_floor_is_expired(std::span<const Date> cash_flow_dates, const Settings& settings) {
    // This is checked before the evaluation date is read, so an empty list counts as expired even
    // without one.
    if (cash_flow_dates.empty()) return true;
    const Date today = evaluation_date_of(settings);
    for (auto it = cash_flow_dates.rbegin(); it != cash_flow_dates.rend(); ++it) {
        if (*it > today) return false;
        // A flow dated today still counts as to come when today's events are included.
        if (*it == today && include_todays_events(settings)) return false;
    }
    return true;
}

}  // namespace kestrone
