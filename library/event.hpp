#pragma once
// Whether a dated event has already happened, as of a reference date (by
// default the evaluation date of a `Settings`). These rules decide which cash
// flows enter a valuation, whether an instrument has expired and whether a
// coupon trades ex-coupon; cash flows, coupons and instruments call them.
//
// Each throws "no evaluation date set: an event needs a reference date" when
// it needs the evaluation date and the `Settings` has none.

#include <optional>
#include <span>

#include "settings.hpp"
#include "time/date.hpp"

namespace kestrone {

// The reference date itself when given, else the evaluation date. Valuations
// that settle at the evaluation date by default resolve their date here.
Date event_reference_date(const Settings& settings, std::optional<Date> reference_date = std::nullopt);

// An instrument's maturity or last exercise: occurred when on or before the
// evaluation date (strictly before when reference-date events are included).
bool event_has_occurred(Date event_date, const Settings& settings);

// A cash flow: occurred when before the reference date (the evaluation date
// when none is given). On the reference date itself the include flag decides,
// `include_todays_cash_flows` taking over when the reference date is the
// evaluation date and the flag is set; the cash flow has occurred when the
// flag ends up false.
bool cash_flow_has_occurred(Date date, const Settings& settings, std::optional<Date> reference_date = std::nullopt,
                            std::optional<bool> include_reference_date_event = std::nullopt);

// True when there is an ex-coupon date and it is on or before the reference
// date (the evaluation date when none is given).
bool cash_flow_trading_ex_coupon(std::optional<Date> ex_coupon_date, const Settings& settings,
                                 std::optional<Date> reference_date = std::nullopt);

// A cap or floor has expired when none of its cash flows (given by date, in
// order) is still to come; one with no cash flows has expired.
bool cap_floor_is_expired(std::span<const Date> cash_flow_dates, const Settings& settings);

}  // namespace kestrone
