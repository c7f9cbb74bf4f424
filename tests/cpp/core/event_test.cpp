/*
 * Checks the date rules that decide whether an event, a cash flow, an ex-coupon date or a
 * cap/floor schedule lies in the past, each judged against a Settings object passed in. Each rule
 * falls back on the evaluation date when no explicit reference date is given. When neither date
 * exists, it throws a KestroneError raised from library/event.cpp. A cash flow on the reference
 * date counts as occurred unless a flag keeps it alive. When the reference is the evaluation date,
 * a set include_todays_cash_flows in the settings takes precedence over the flag given in the
 * call.
 */
#include "event.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "errors.hpp"

namespace {

using kestrone::Date;
using kestrone::Settings;

const Date today(15, 3, 2024);
const Date yesterday(14, 3, 2024);
const Date tomorrow(16, 3, 2024);

// Passes only if f throws the missing-evaluation-date error, checking both the message and the
// file that raised it.
void expect_no_date_error(const std::function<void()>& f) {
    try {
        f();
        FAIL() << "the rule needs an evaluation date";
    } catch (const kestrone::KestroneError& e) {
        EXPECT_EQ(e.message(), "no evaluation date set: an event needs a reference date");
        EXPECT_EQ(std::string(e.file()), "library/event.cpp");
    }
}

TEST(Event, OccurredOnOrBeforeTheEvaluationDate) {
    // A fresh Settings has no evaluation date.
    Settings settings;
    expect_no_date_error([&] { kestrone::event_has_occurred(today, settings); });
    settings.set_evaluation_date(today);
    // An event on the evaluation date counts as occurred; only a later date is still to come.
    EXPECT_TRUE(kestrone::event_has_occurred(yesterday, settings));
    EXPECT_TRUE(kestrone::event_has_occurred(today, settings));
    EXPECT_FALSE(kestrone::event_has_occurred(tomorrow, settings));
}

TEST(Event, CashFlowOccurrence) {
    const std::optional<Date> none;
    const std::optional<bool> unset;
    struct Case {
        std::optional<bool> todays;     // include_todays_cash_flows
        Date date;
        // Empty means the evaluation date serves as the reference.
        std::optional<Date> reference;
        // True keeps a flow on the reference date alive; unset leaves that to the settings.
        std::optional<bool> include;
        bool occurred;
    } cases[] = {
        // Away from the reference date only the order counts.
        {unset, yesterday, none, true, true},
        {true, tomorrow, none, false, false},
        // On the evaluation date: default Settings, it has occurred ...
        {unset, today, none, unset, true},
        // ... unless the given flag keeps it alive ...
        {unset, today, none, true, false},
        // ... and a set include_todays_cash_flows overrides the given flag.
        {true, today, none, unset, false},
        {true, today, none, false, false},
        {false, today, none, true, true},
        // An explicit reference date other than the evaluation date ignores
        // include_todays_cash_flows.
        {true, tomorrow, tomorrow, unset, true},
        {false, tomorrow, tomorrow, true, false},
        {true, yesterday, tomorrow, unset, true},
        // An explicit reference date equal to the evaluation date does not.
        {true, today, today, false, false},
    };
    // Each case gets fresh settings with today as the evaluation date and its own
    // include_todays_cash_flows, which may be unset.
    for (const auto& c : cases) {
        Settings settings;
        settings.set_evaluation_date(today);
        settings.set_include_todays_cash_flows(c.todays);
        EXPECT_EQ(kestrone::cash_flow_has_occurred(c.date, settings, c.reference, c.include), c.occurred)
            << c.date << " ref " << (c.reference ? kestrone::to_text(*c.reference) : "none");
    }
}

TEST(Event, CashFlowWithReferenceDateNeedsNoEvaluationDate) {
    Settings settings;
    // An explicit reference date removes the need for an evaluation date; a flow on that date has
    // occurred unless the include flag is true.
    EXPECT_TRUE(kestrone::cash_flow_has_occurred(yesterday, settings, today));
    EXPECT_TRUE(kestrone::cash_flow_has_occurred(today, settings, today));
    EXPECT_FALSE(kestrone::cash_flow_has_occurred(today, settings, today, true));
    expect_no_date_error([&] { kestrone::cash_flow_has_occurred(today, settings); });
}

TEST(Event, TradingExCoupon) {
    Settings settings;
    // With no ex-coupon date nothing trades ex-coupon, and no evaluation date is needed to say so.
    EXPECT_FALSE(kestrone::cash_flow_trading_ex_coupon(std::nullopt, settings));
    expect_no_date_error([&] { kestrone::cash_flow_trading_ex_coupon(today, settings); });
    // An ex-coupon date on or before the reference date means the flow trades ex-coupon.
    EXPECT_TRUE(kestrone::cash_flow_trading_ex_coupon(today, settings, today));
    settings.set_evaluation_date(today);
    EXPECT_TRUE(kestrone::cash_flow_trading_ex_coupon(yesterday, settings));
    EXPECT_TRUE(kestrone::cash_flow_trading_ex_coupon(today, settings));
    EXPECT_FALSE(kestrone::cash_flow_trading_ex_coupon(tomorrow, settings));
    // Against yesterday as the reference, an ex-coupon date of today is still ahead.
    EXPECT_FALSE(kestrone::cash_flow_trading_ex_coupon(today, settings, yesterday));
}

TEST(Event, CapFloorExpiry) {
    Settings settings;
    // An empty schedule is expired without consulting any date.
    EXPECT_TRUE(kestrone::cap_floor_is_expired({}, settings));
    const std::vector<Date> live{yesterday, tomorrow};
    expect_no_date_error([&] { kestrone::cap_floor_is_expired(live, settings); });
    settings.set_evaluation_date(today);
    // The schedule stays live while any date lies ahead; here tomorrow does.
    EXPECT_FALSE(kestrone::cap_floor_is_expired(live, settings));
    const std::vector<Date> past{Date(15, 12, 2023), yesterday};
    EXPECT_TRUE(kestrone::cap_floor_is_expired(past, settings));
    const std::vector<Date> ending_today{yesterday, today};
    // A schedule ending on the evaluation date is expired by the default rule, and live once
    // include_todays_cash_flows is set to true.
    EXPECT_TRUE(kestrone::cap_floor_is_expired(ending_today, settings));
    settings.set_include_todays_cash_flows(true);
    EXPECT_FALSE(kestrone::cap_floor_is_expired(ending_today, settings));
}

}  // namespace
