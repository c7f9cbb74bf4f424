/*
 * Implements the generic swap. Construction turns payer flags into ±1 multipliers and registers
 * the swap's observer on the evaluation date and every cash flow. `setup_arguments` copies legs
 * and multipliers into the engine's block, and `fetch_results` copies the per-leg sequences back,
 * turning null entries into absent values. Each per-leg accessor checks the index, then runs
 * `calculate` and demands a value. An expired swap reports zeros. `fair_rate_and_spread` derives
 * break-even values from a results block's NPV and the BPS of legs 0 and 1.
 */
#include "instruments/swap.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "cashflows/cashflows.hpp"
#include "errors.hpp"
#include "null.hpp"

namespace kestrone {

namespace {

// NPV / (bps / -0.0001) + current, in that order.
std::optional<double> fair_value(double npv, double bps, double current) {
    // Example: an NPV of 500, a BPS of -100 and a current value of 0.03 give -100 / -0.0001 = 1e6,
    // then 500 / 1e6 + 0.03 = 0.0305.
    if (bps == 0.0 || !std::isfinite(bps) || is_null(bps)) return std::nullopt;
    return npv / (bps / -1.0e-4) + current;
}

}  // namespace

FairRateAndSpread fair_rate_and_spread(const SwapResults& results, double fixed_rate, double spread) {
    const double npv = results.instrument.npv;
    if (is_null(npv)) return {};
    FairRateAndSpread fair;
    // With only one leg, only the rate is reported.
    if (!results.leg_bps.empty()) fair.rate = fair_value(npv, results.leg_bps[0], fixed_rate);
    if (results.leg_bps.size() >= 2) fair.spread = fair_value(npv, results.leg_bps[1], spread);
    return fair;
}

namespace {

std::vector<double> multipliers(const std::vector<bool>& payer, std::size_t legs) {
    // `payer_` is initialised before the constructor body, so this check fails before anything is
    // registered.
    KS_REQUIRE(payer.size() == legs, "size mismatch between payer ({}) and legs ({})", payer.size(), legs);
    std::vector<double> result;
    result.reserve(payer.size());
    // A paid leg maps to -1 and a received leg to +1.
    for (const bool paid : payer) result.push_back(paid ? -1.0 : 1.0);
    return result;
}

}  // namespace

void SwapArguments::validate() const {
    KS_REQUIRE(legs.size() == payer.size(), "number of legs and multipliers differ");
}

void SwapResults::reset() {
    instrument.reset();
    npv_date_discount = null_real;
    // Cleared, not released: an engine refills them at every valuation.
    leg_npvs.clear();
    leg_bps.clear();
    start_discounts.clear();
    end_discounts.clear();
}

Swap::Swap(std::vector<Leg> legs, const std::vector<bool>& payer, std::shared_ptr<Settings> settings)
    : legs_(std::move(legs)),
      payer_(multipliers(payer, legs_.size())),
      settings_(std::move(settings)),
      leg_npvs_(legs_.size(), 0.0),
      leg_bps_(legs_.size(), 0.0),
      start_discounts_(legs_.size(), 0.0),
      end_discounts_(legs_.size(), 0.0),
      npv_date_discount_(0.0) {
    settings_->evaluation_date_observable().register_observer(observer());
    // Registering on every flow lets a change to any coupon reach the swap.
    for (const Leg& leg : legs_)
        for (const auto& flow : leg) flow->observable().register_observer(observer());
}

std::shared_ptr<Swap> Swap::from_two_legs(Leg first, Leg second, std::shared_ptr<Settings> settings) {
    return std::make_shared<Swap>(std::vector<Leg>{std::move(first), std::move(second)}, std::vector<bool>{true, false},
                                  std::move(settings));
}

const Leg& Swap::leg(std::size_t i) const {
    KS_REQUIRE(i < legs_.size(), "leg #{} doesn't exist!", i);
    return legs_[i];
}

double Swap::leg_result(const std::vector<std::optional<double>>& values, std::size_t i) const {
    KS_REQUIRE(i < legs_.size(), "leg #{} doesn't exist!", i);
    // The index is checked before `calculate`, so a bad index triggers no valuation.
    calculate();
    // The engine may give null for one leg or leave the whole sequence empty.
    KS_REQUIRE(values[i].has_value(), "result not available");
    return *values[i];
}

double Swap::leg_npv(std::size_t i) const { return leg_result(leg_npvs_, i); }

double Swap::leg_bps(std::size_t i) const { return leg_result(leg_bps_, i); }

double Swap::start_discount(std::size_t i) const { return leg_result(start_discounts_, i); }

double Swap::end_discount(std::size_t i) const { return leg_result(end_discounts_, i); }

double Swap::npv_date_discount() const {
    calculate();
    KS_REQUIRE(npv_date_discount_.has_value(), "result not available");
    return *npv_date_discount_;
}

bool Swap::is_expired() const {
    return std::all_of(legs_.begin(), legs_.end(),
                       [this](const Leg& leg) { return CashFlows::all_occurred(leg, *settings_); });
}

void Swap::setup_expired() const {
    // Per-leg figures are set to 0 rather than left absent, so the accessors return 0 instead of
    // throwing.
    Instrument::setup_expired();
    std::fill(leg_npvs_.begin(), leg_npvs_.end(), 0.0);
    std::fill(leg_bps_.begin(), leg_bps_.end(), 0.0);
    std::fill(start_discounts_.begin(), start_discounts_.end(), 0.0);
    std::fill(end_discounts_.begin(), end_discounts_.end(), 0.0);
    npv_date_discount_ = 0.0;
}

void Swap::setup_arguments(PricingEngineArguments& arguments) const {
    fill_arguments(argument_block<SwapArguments>(arguments));
}

void Swap::fill_arguments(SwapArguments& arguments) const {
    // Assignment keeps the block's storage: a swap valued again on the same
    // engine allocates nothing here.
    arguments.legs = legs_;
    arguments.payer = payer_;
}

namespace {

// Copies one per-leg sequence of the engine into the swap's; false when its
// length is neither 0 nor the number of legs.
bool copy_leg_values(const std::vector<double>& from, std::vector<std::optional<double>>& to) {
    // An empty engine sequence marks every leg's value absent and still counts as success.
    if (from.empty()) {
        std::fill(to.begin(), to.end(), std::nullopt);
        return true;
    }
    if (from.size() != to.size()) return false;
    // `optional_from_null` maps `null_real` to an absent value.
    std::transform(from.begin(), from.end(), to.begin(), optional_from_null);
    return true;
}

}  // namespace

void Swap::fetch_results(const PricingEngineResults& results) const {
    const SwapResults& block = result_block<SwapResults>(results);
    // Base results are fetched first. A later failing length check leaves the sequences already
    // copied in place.
    Instrument::fetch_results(block);
    KS_REQUIRE(copy_leg_values(block.leg_npvs, leg_npvs_), "wrong number of leg NPV returned");
    KS_REQUIRE(copy_leg_values(block.leg_bps, leg_bps_), "wrong number of leg BPS returned");
    KS_REQUIRE(copy_leg_values(block.start_discounts, start_discounts_),
               "wrong number of leg start discounts returned");
    KS_REQUIRE(copy_leg_values(block.end_discounts, end_discounts_), "wrong number of leg end discounts returned");
    // A null discount from the engine becomes absent, so `npv_date_discount` throws.
    npv_date_discount_ = optional_from_null(block.npv_date_discount);
}

}  // namespace kestrone
