/*
 * Prices a bond by discounting its cash flows on one yield curve, read through a handle when
 * calculate runs, so a relinked handle is used at the next valuation. The constructor registers
 * the engine as an observer of that handle, so a relink or a change of the curve reaches the
 * instruments using the engine.
 */
#include "pricingengines/bond/discountingbondengine.hpp"

#include <utility>

#include "cashflows/cashflows.hpp"
#include "errors.hpp"

namespace kestrone {

DiscountingBondEngine::DiscountingBondEngine(Handle<YieldTermStructure> discount_curve,
                                             std::optional<bool> include_settlement_date_flows,
                                             std::shared_ptr<Settings> settings)
    : discount_curve_(std::move(discount_curve)),
      settings_(std::move(settings)),
      include_settlement_date_flows_(include_settlement_date_flows) {
    discount_curve_.register_observer(observer());
}

void DiscountingBondEngine::calculate() {
    KS_REQUIRE(!discount_curve_.is_empty(), "discounting term structure handle is empty");
    const std::shared_ptr<YieldTermStructure> curve = discount_curve_.current_link();
    const Date reference = curve->reference_date();
    // The engine's own flag wins when set; otherwise the settings are read at each valuation, so
    // changing them later changes the next result.
    const bool include = include_settlement_date_flows_.value_or(settings_->include_reference_date_events());
    const Date settlement = arguments_.settlement_date;
    KS_REQUIRE(!settlement.is_null(), "no settlement date provided");

    const Leg& flows = arguments_.cashflows;
    // Values at the reference date the flows paid after it, and those paid on it only when
    // `include` is true.
    const double npv = CashFlows::npv(flows, *curve, *settings_, include, reference, reference);
    // With s equal to r and flows on r excluded, the second call would get the same arguments, so
    // the NPV is reused. Otherwise a flow on s never counts: for s = r with include true, a coupon
    // paid on r is in the NPV but not in the settlement value.
    const double settlement_value = settlement == reference && !include
                                        ? npv
                                        : CashFlows::npv(flows, *curve, *settings_, false, settlement, settlement);
    results_.instrument.valuation_date = reference;
    results_.instrument.npv = npv;
    results_.settlement_value = settlement_value;
}

}  // namespace kestrone
