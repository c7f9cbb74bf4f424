#pragma once
// Cash flows and legs.
//
// A `CashFlow` is an amount paid on a date. Whether it is still to be paid at
// some date is decided by the occurrence rules of `event.hpp`, the same for
// every kind of flow, so the two tests here are not for types to replace. A
// coupon (`cashflows/coupon.hpp`) is a cash flow that accrues over a period; a consumer
// holding a leg reaches the coupon operations through `as_coupon`.
//
// A `Leg` is the list of flows of one side of an instrument, in payment-date
// order as its builder made it; the analytics rely on that order and never
// sort. Flows are immutable values shared between legs, instruments and
// engines.

#include <memory>
#include <optional>
#include <vector>

#include "patterns/observable.hpp"
#include "settings.hpp"
#include "time/date.hpp"

namespace kestrone {

class Coupon;

class CashFlow {
  public:
    virtual ~CashFlow() = default;
    CashFlow(const CashFlow&) = delete;
    CashFlow& operator=(const CashFlow&) = delete;

    // Notified when the amount may have changed.
    virtual Observable& observable() const = 0;
    // The payment date.
    virtual Date date() const = 0;
    virtual double amount() const = 0;
    // From this date on the flow trades without its payment; none for a flow
    // without an ex-coupon period.
    virtual std::optional<Date> ex_coupon_date() const { return std::nullopt; }
    // The flow as a coupon, or null for a flow that is not one.
    virtual const Coupon* as_coupon() const noexcept { return nullptr; }

    // Paid before `reference_date` (the evaluation date when none is given).
    // A flow paying on that date itself has occurred unless included: by
    // `include_todays_cash_flows` of the settings when that is set and the
    // date is the evaluation date, else by `include_reference_date`, else by
    // `include_reference_date_events` of the settings.
    bool has_occurred(const Settings& settings, std::optional<Date> reference_date = std::nullopt,
                      std::optional<bool> include_reference_date = std::nullopt) const;
    // The ex-coupon date is on or before `reference_date` (the evaluation date
    // when none is given). Always false, without looking at the settings, for
    // a flow without an ex-coupon date.
    bool trading_ex_coupon(const Settings& settings, std::optional<Date> reference_date = std::nullopt) const;

  protected:
    CashFlow() = default;
};

using Leg = std::vector<std::shared_ptr<CashFlow>>;

}  // namespace kestrone
