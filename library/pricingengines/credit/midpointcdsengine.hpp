#pragma once
// CDS engines.
//
// `CdsEngine` holds what every CDS engine shares: the credit and discount
// curves behind their handles (relinking either, or a change of the curve
// behind it, reaches every swap on the engine), the recovery rate, the
// include flag for flows on the settlement date and the `Settings` that gives
// today's date, and the signs and result formulas applied to the unsigned
// legs an engine has summed.
//
// `MidPointCdsEngine` prices each live premium period against the default
// probability over it, the default placed at the period's mid-point
// (from today for the period running today). Curves are read by date
// without extrapolation; the settlement date is the discount curve's
// reference date.

#include <memory>
#include <optional>

#include "handle.hpp"
#include "instruments/creditdefaultswap.hpp"
#include "pricingengine.hpp"
#include "settings.hpp"
#include "termstructures/credit/defaulttermstructure.hpp"
#include "termstructures/yieldtermstructure.hpp"

namespace kestrone {

class CdsEngine : public GenericEngine<CreditDefaultSwapArguments, CreditDefaultSwapResults> {
  public:
    const Handle<DefaultProbabilityTermStructure>& probability() const noexcept { return probability_; }
    const Handle<YieldTermStructure>& discount() const noexcept { return discount_; }
    double recovery() const noexcept { return recovery_; }
    std::optional<bool> include_settlement_date_flows() const noexcept { return include_settlement_date_flows_; }
    const std::shared_ptr<Settings>& settings() const noexcept { return settings_; }

  protected:
    // Refuses a recovery rate that is not finite or lies outside [0, 1]
    // ("recovery rate ({}) must lie in [0, 1]"), then registers the
    // engine's observer with both handles.
    CdsEngine(Handle<DefaultProbabilityTermStructure> probability, double recovery,
              Handle<YieldTermStructure> discount, std::optional<bool> include_settlement_date_flows,
              std::shared_ptr<Settings> settings);

    // The legs of one valuation as summed, before the side's signs: each a
    // value received by the protection buyer (default leg, rebate) or paid
    // by him (coupon leg, upfront).
    struct LegValues {
        double coupon_leg = 0.0;
        double default_leg = 0.0;
        double upfront_npv = 0.0;
        double accrual_rebate_npv = 0.0;
        // The discount factor to the upfront date; 0 once it has occurred.
        double upfront_pv01 = 0.0;
    };

    // Applies the side's signs and writes every result from `legs` and the
    // arguments, which the engine has checked (the side is set); the fair
    // upfront only when `has_fair_upfront` (the engine's own condition on
    // the upfront PV01). Writes nothing but the results.
    void write_results(LegValues legs, bool has_fair_upfront);

    Handle<DefaultProbabilityTermStructure> probability_;
    Handle<YieldTermStructure> discount_;
    std::shared_ptr<Settings> settings_;
    double recovery_;
    std::optional<bool> include_settlement_date_flows_;
};

class MidPointCdsEngine final : public CdsEngine {
  public:
    // Refuses only a recovery rate outside [0, 1] (or not finite): empty
    // handles and a missing evaluation date show at the valuation. Without `include_settlement_date_flows` the settings decide
    // whether a flow on the settlement date counts.
    MidPointCdsEngine(Handle<DefaultProbabilityTermStructure> probability, double recovery,
                      Handle<YieldTermStructure> discount, std::optional<bool> include_settlement_date_flows,
                      std::shared_ptr<Settings> settings);

    // Throws "no discount term structure set", "no probability term
    // structure set", "no evaluation date set: the mid-point CDS engine
    // needs today's date", "side, notional or spread not set", "claim not
    // set", "protection start date not set", "upfront payment not set",
    // "premium leg flow #{} is not a coupon", and the errors of the curves,
    // coupons and claim unchanged. The results are written at the end only,
    // so a failure leaves them as the reset left them.
    void calculate() override;
};

}  // namespace kestrone
