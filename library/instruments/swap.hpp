#pragma once
// Swaps: instruments made of legs of cash flows, each paid or received.
//
// A leg carries a payer multiplier, -1 for a paid leg and +1 for a received
// one, and every per-leg result the swap reports carries that sign. The swap
// knows nothing of how its legs are valued: its engine receives the legs and
// multipliers in a `SwapArguments` block and answers in a `SwapResults` block
// with the total NPV and, per leg, the NPV, the BPS (the value of one basis
// point of coupon rate) and the discount factors at the leg's start and end.
//
// Every swap-like instrument is built on `Swap` and talks to its engines
// through these two blocks: a fixed-vs-floating swap's argument block contains
// a `SwapArguments`, which the swap fills through `fill_arguments`, and an
// engine that needs only legs and multipliers (the discounting swap engine)
// serves every swap unchanged.

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "cashflows/cashflow.hpp"
#include "instrument.hpp"
#include "pricingengine.hpp"
#include "settings.hpp"

namespace kestrone {

class SwapArguments final : public PricingEngineArguments {
  public:
    // Throws "number of legs and multipliers differ".
    void validate() const override;

    // The cash flows are shared with the swap.
    std::vector<Leg> legs;
    std::vector<double> payer;
};

// Every per-leg sequence has one entry per leg, `null_real` where a value is
// absent; an engine may also leave a sequence empty, meaning that it gives
// none of those values.
class SwapResults final : public PricingEngineResults {
  public:
    void reset() override;
    const InstrumentResults* base() const override { return &instrument; }

    InstrumentResults instrument;
    // The discount factor at the valuation date.
    double npv_date_discount = null_real;
    std::vector<double> leg_npvs;
    std::vector<double> leg_bps;
    std::vector<double> start_discounts;
    std::vector<double> end_discounts;
};

// The fixed rate and the spread at which a swap of a fixed leg (leg 0)
// against a floating leg (leg 1) would be worth nothing, from its engine's
// results: the current value - NPV / (BPS / 0.0001) of the leg. Each is
// absent without an NPV and where its leg's BPS is missing, 0, -0, not
// finite or null: the leg has no sensitivity to offset the NPV with (a fixed
// leg whose coupons have all been paid), and no fair value is reported
// rather than an infinity.
struct FairRateAndSpread {
    std::optional<double> rate;
    std::optional<double> spread;
};
FairRateAndSpread fair_rate_and_spread(const SwapResults& results, double fixed_rate, double spread);

class Swap : public Instrument {
  public:
    // `payer[i]` true for a paid leg. Throws "size mismatch between payer
    // ({}) and legs ({})" before registering anything. The swap observes the
    // evaluation date and every cash flow.
    Swap(std::vector<Leg> legs, const std::vector<bool>& payer, std::shared_ptr<Settings> settings);

    // The first leg paid, the second received.
    static std::shared_ptr<Swap> from_two_legs(Leg first, Leg second, std::shared_ptr<Settings> settings);

    const std::vector<Leg>& legs() const noexcept { return legs_; }
    const Leg& leg(std::size_t i) const;
    // The multipliers, -1 paid and +1 received.
    const std::vector<double>& payer() const noexcept { return payer_; }
    const std::shared_ptr<Settings>& settings() const noexcept { return settings_; }

    // Each throws "leg #{} doesn't exist!" (legs counted from 0) for a leg
    // past the last without valuing; then values the swap and returns the
    // leg's figure, or throws "result not available" when the engine gave
    // none. Payer signs applied to NPV and BPS.
    double leg_npv(std::size_t i) const;
    double leg_bps(std::size_t i) const;
    double start_discount(std::size_t i) const;
    double end_discount(std::size_t i) const;
    // The discount factor at the valuation date; "result not available"
    // when the engine gave none.
    double npv_date_discount() const;

    // Live while any cash flow of any leg is still to come at the evaluation
    // date; a swap without flows has expired.
    bool is_expired() const override;
    // Takes only a `SwapArguments` block.
    void setup_arguments(PricingEngineArguments& arguments) const override;
    // Takes only a `SwapResults` block. An empty per-leg sequence leaves every
    // entry absent; one of another length than the number of legs throws
    // "wrong number of leg NPV returned" (BPS, start discounts, end
    // discounts likewise).
    void fetch_results(const PricingEngineResults& results) const override;

    // The swap's part of any block that contains a `SwapArguments`: the legs
    // (flows shared) and the multipliers. Reuses the block's storage.
    void fill_arguments(SwapArguments& arguments) const;

  protected:
    // NPV, error estimate and every per-leg figure 0.
    void setup_expired() const override;

  private:
    double leg_result(const std::vector<std::optional<double>>& values, std::size_t i) const;

    std::vector<Leg> legs_;
    std::vector<double> payer_;
    std::shared_ptr<Settings> settings_;
    // One entry per leg from construction on.
    mutable std::vector<std::optional<double>> leg_npvs_;
    mutable std::vector<std::optional<double>> leg_bps_;
    mutable std::vector<std::optional<double>> start_discounts_;
    mutable std::vector<std::optional<double>> end_discounts_;
    mutable std::optional<double> npv_date_discount_;
};

}  // namespace kestrone
