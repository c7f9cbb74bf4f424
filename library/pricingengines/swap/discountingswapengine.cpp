/*
 * Values each leg of a swap by discounting its remaining cash flows on the linked curve, and
 * writes per-leg NPV, BPS and start and end discount factors, plus their total. `calculate` first
 * resolves the curve, the settlement and NPV dates and the inclusion flag, then sizes the per-leg
 * sequences and fills them leg by leg. A `LegResultsGuard` empties those sequences if any step
 * throws before the end. When a change scope is open and curve reads are set, each leg is valued
 * through its own `reuse_` entry, so repeated valuations keep what the scope allows.
 */
#include "pricingengines/swap/discountingswapengine.hpp"

#include <cstddef>
#include <utility>

#include "cashflows/cashflows.hpp"
#include "errors.hpp"
#include "null.hpp"

namespace kestrone {

DiscountingSwapEngine::DiscountingSwapEngine(Handle<YieldTermStructure> discount_curve,
                                             std::optional<bool> include_settlement_date_flows,
                                             std::optional<Date> settlement_date, std::optional<Date> npv_date,
                                             std::shared_ptr<Settings> settings)
    : discount_curve_(std::move(discount_curve)),
      settings_(std::move(settings)),
      settlement_date_(settlement_date),
      npv_date_(npv_date),
      include_settlement_date_flows_(include_settlement_date_flows) {
    // Registering with the handle means a relink, or a change of the linked curve, notifies this
    // engine's observer.
    discount_curve_.register_observer(observer());
}

namespace {

// The curve's discount factor at a leg's start or end date, or `null_real`
// for a date before the reference date, which the curve cannot discount to.
double discount_from_reference(const YieldTermStructure& curve, Date date, Date reference) {
    return date >= reference ? curve.discount_date(date) : null_real;
}

// Empties the per-leg sequences unless the valuation completes, so that a
// failure leaves the block as the reset left it. The sequences keep their
// storage either way.
struct LegResultsGuard {
    SwapResults& results;
    bool committed = false;
    ~LegResultsGuard() {
        if (committed) return;
        results.leg_npvs.clear();
        results.leg_bps.clear();
        results.start_discounts.clear();
        results.end_discounts.clear();
    }
};

}  // namespace

void DiscountingSwapEngine::calculate() {
    KS_REQUIRE(!discount_curve_.is_empty(), "discounting term structure handle is empty");
    const std::shared_ptr<YieldTermStructure> curve = discount_curve_.current_link();
    const Date reference = curve->reference_date();

    const Date settlement = settlement_date_.value_or(reference);
    KS_REQUIRE(settlement >= reference, "settlement date ({}) before discount curve reference date ({})",
               settlement, reference);
    // The NPV date defaults to the reference date, not to the settlement date.
    const Date npv_date = npv_date_.value_or(reference);
    KS_REQUIRE(npv_date >= reference, "npv date ({}) before discount curve reference date ({})", npv_date,
               reference);
    // This is computed outside the per-leg try block, so an error at the NPV date comes through
    // without a leg prefix, before any leg is valued.
    const double npv_date_discount = curve->discount_date(npv_date);
    const bool include = include_settlement_date_flows_.value_or(settings_->include_reference_date_events());

    const std::size_t n = arguments_.legs.size();
    // The guard is declared before the resizes so that any later throw, including a leg failure,
    // clears all four sequences.
    LegResultsGuard guard{results_};
    results_.leg_npvs.resize(n);
    results_.leg_bps.resize(n);
    results_.start_discounts.resize(n);
    results_.end_discounts.resize(n);
    // Reuse applies only when a scope and reads are both set and the scope is open. `reuse_` is
    // resized only when the leg count changes, so its entries survive between valuations of the
    // same swap.
    const bool scoped = scope_ && reads_ && scope_->is_open();
    if (scoped && reuse_.size() != n) reuse_.resize(n);
    double total = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const Leg& leg = arguments_.legs[i];
        const double payer = arguments_.payer[i];
        // A negative payer factor makes these -0.0, so an empty leg still carries its side's sign.
        double leg_npv = 0.0 * payer;
        double leg_bps = 0.0 * payer;
        double start_discount = null_real;
        double end_discount = null_real;
        if (!leg.empty()) {
            const CashFlows::NpvBps r = [&] {
                try {
                    if (scoped)
                        return CashFlows::npv_bps(leg, *curve, *settings_, include, settlement, npv_date, *scope_,
                                                  *reads_, reuse_[i]);
                    return CashFlows::npv_bps(leg, *curve, *settings_, include, settlement, npv_date);
                } catch (const KestroneError& e) {
                    KS_FAIL("leg #{}: {}", i + 1, e.message());
                }
            }();
            // Example: r.bps = 2.0 and r.npv_discount = 0.98 give a BPS of 2.0e-4 / 0.98 ≈ 2.04e-4
            // before the payer sign.
            leg_npv = r.npv * 1.0 / r.npv_discount * payer;
            leg_bps = r.bps * 1.0e-4 / r.npv_discount * payer;
            // The kept flows' dates are the leg's.
            const bool dated = scoped && reuse_[i].same_flows && reuse_[i].dated;
            // These discounts are read outside the try block, so curve errors at the start or end
            // date carry no leg number.
            start_discount =
                discount_from_reference(*curve, dated ? reuse_[i].start : CashFlows::start_date(leg), reference);
            end_discount =
                discount_from_reference(*curve, dated ? reuse_[i].maturity : CashFlows::maturity_date(leg), reference);
        }
        results_.leg_npvs[i] = leg_npv;
        results_.leg_bps[i] = leg_bps;
        results_.start_discounts[i] = start_discount;
        results_.end_discounts[i] = end_discount;
        total += leg_npv;
    }
    results_.instrument.npv = total;
    results_.instrument.valuation_date = npv_date;
    results_.npv_date_discount = npv_date_discount;
    guard.committed = true;
}

}  // namespace kestrone
