#pragma once
// The engine of bonds: the flows discounted on one yield curve.
//
// The NPV is the value at the curve's reference date r of the flows still to
// be paid there; whether a flow paid on r counts is the engine's include flag,
// or, when that is unset, the settings' `include_reference_date_events` at the
// time of the valuation. The settlement value is the value at the bond's
// settlement date s of the flows paid after s (a flow paid on s never
// counts); for s = r with the flag false the two coincide. The valuation
// date reported is r.

#include <memory>
#include <optional>

#include "handle.hpp"
#include "instruments/bond.hpp"
#include "pricingengine.hpp"
#include "settings.hpp"
#include "termstructures/yieldtermstructure.hpp"

namespace kestrone {

class DiscountingBondEngine final : public GenericEngine<BondArguments, BondResults> {
  public:
    // Cannot fail; observes the handle.
    DiscountingBondEngine(Handle<YieldTermStructure> discount_curve,
                          std::optional<bool> include_settlement_date_flows, std::shared_ptr<Settings> settings);

    // Throws "discounting term structure handle is empty" and "no settlement
    // date provided"; the curve's range errors pass through.
    void calculate() override;

    const Handle<YieldTermStructure>& discount_curve() const noexcept { return discount_curve_; }
    std::optional<bool> include_settlement_date_flows() const noexcept { return include_settlement_date_flows_; }
    const std::shared_ptr<Settings>& settings() const noexcept { return settings_; }

  private:
    Handle<YieldTermStructure> discount_curve_;
    std::shared_ptr<Settings> settings_;
    std::optional<bool> include_settlement_date_flows_;
};

}  // namespace kestrone
