#pragma once
// The engine of every swap: each leg's remaining cash flows discounted on one
// yield curve.
//
// Dates default to the curve's reference date: the settlement date decides
// which flows are still to be paid, and the NPV date is the date the values
// are expressed at (each figure is divided by the discount factor there, so
// a later NPV date gives forward values). Per leg the engine reports the
// NPV, the BPS scaled to one basis point, both with the leg's payer sign,
// and the discount factors at the leg's start and end dates where these are
// not before the reference date (`null_real` otherwise).
//
// The curve is held through its handle: relinking the handle, or a change
// of the linked curve, reaches every swap on the engine.

#include <memory>
#include <optional>
#include <vector>

#include "cashflows/cashflows.hpp"
#include "handle.hpp"
#include "instruments/swap.hpp"
#include "pricingengine.hpp"
#include "settings.hpp"
#include "termstructures/yieldtermstructure.hpp"
#include "time/date.hpp"

namespace kestrone {

class DiscountingSwapEngine final : public GenericEngine<SwapArguments, SwapResults> {
  public:
    // Cannot fail: an empty handle or a missing evaluation date shows at the
    // valuation. Without `include_settlement_date_flows` the settings'
    // `include_reference_date_events` decides, at each valuation, whether a
    // flow paid on the settlement date counts.
    DiscountingSwapEngine(Handle<YieldTermStructure> discount_curve,
                          std::optional<bool> include_settlement_date_flows, std::optional<Date> settlement_date,
                          std::optional<Date> npv_date, std::shared_ptr<Settings> settings);

    // Throws "discounting term structure handle is empty", "settlement date
    // ({}) before discount curve reference date ({})", "npv date ({}) before
    // discount curve reference date ({})", and "leg #{}: {}" (legs counted
    // from 1) when a leg cannot be valued; the curve's errors at the NPV,
    // start and end dates come through unwrapped. A failure leaves the
    // results as the reset left them.
    void calculate() override;

    const Handle<YieldTermStructure>& discount_curve() const noexcept { return discount_curve_; }
    std::optional<bool> include_settlement_date_flows() const noexcept { return include_settlement_date_flows_; }
    std::optional<Date> settlement_date() const noexcept { return settlement_date_; }
    std::optional<Date> npv_date() const noexcept { return npv_date_; }
    const std::shared_ptr<Settings>& settings() const noexcept { return settings_; }

    // For the owner of a swap that a curve fit values again and again, and
    // that knows the engine discounts on the fitted curve: the valuations
    // until the next call run under `scope` (not owned; null for none),
    // with `reads` telling where each flow reads that curve, and keep what
    // the scope lets them reuse (`CashFlows::npv_bps`).
    void set_change_scope(const ChangeScope* scope, const CashFlows::CurveReads* reads) noexcept {
        scope_ = scope;
        reads_ = reads;
    }

  private:
    Handle<YieldTermStructure> discount_curve_;
    std::shared_ptr<Settings> settings_;
    std::optional<Date> settlement_date_;
    std::optional<Date> npv_date_;
    std::optional<bool> include_settlement_date_flows_;
    const ChangeScope* scope_ = nullptr;
    const CashFlows::CurveReads* reads_ = nullptr;
    // One per leg, sized at the first valuation under a scope.
    std::vector<CashFlows::LegReuse> reuse_;
};

}  // namespace kestrone
