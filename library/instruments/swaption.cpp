/*
 * Gives the settlement enumerations their printed names, checks that a settlement method belongs
 * to its settlement type, and implements the swaption's construction, expiry test and argument
 * filling. The constructor registers the swaption's observer with the swap and with the evaluation
 * date, so a change to either reaches it. At valuation, `setup_arguments` copies the swaption's
 * members into the engine's block, and the block's `validate` runs the swap's checks before the
 * swaption's own.
 */
#include "instruments/swaption.hpp"

#include <ostream>
#include <utility>

#include "errors.hpp"
#include "event.hpp"

namespace kestrone {

std::string_view to_string(SettlementType type) noexcept {
    switch (type) {
        case SettlementType::Physical:
            return "Physical";
        case SettlementType::Cash:
            return "Cash";
    }
    // Reached only for a value that matches no member, such as one cast from a byte outside 0 and
    // 1.
    return "Unknown";
}

std::string_view to_string(SettlementMethod method) noexcept {
    switch (method) {
        case SettlementMethod::PhysicalOTC:
            return "PhysicalOTC";
        case SettlementMethod::PhysicalCleared:
            return "PhysicalCleared";
        case SettlementMethod::CollateralizedCashPrice:
            return "CollateralizedCashPrice";
        case SettlementMethod::ParYieldCurve:
            return "ParYieldCurve";
    }
    return "Unknown";
}

void format_value(std::string& out, SettlementType type) { out += to_string(type); }

void format_value(std::string& out, SettlementMethod method) { out += to_string(method); }

std::ostream& operator<<(std::ostream& out, SettlementType type) { return out << to_string(type); }

std::ostream& operator<<(std::ostream& out, SettlementMethod method) { return out << to_string(method); }

// Any type other than Cash takes the physical branch. For example, Cash with PhysicalOTC throws
// the cash message, and Physical with ParYieldCurve throws the physical one.
void check_settlement_type_and_method(SettlementType type, SettlementMethod method) {
    if (type == SettlementType::Cash) {
        KS_REQUIRE(method == SettlementMethod::CollateralizedCashPrice || method == SettlementMethod::ParYieldCurve,
                   "invalid settlement method for cash settlement");
    } else {
        KS_REQUIRE(method == SettlementMethod::PhysicalOTC || method == SettlementMethod::PhysicalCleared,
                   "invalid settlement method for physical settlement");
    }
}

void SwaptionArguments::validate() const {
    // This runs first, so a block whose swap columns are bad reports the swap's message even when
    // the swap or exercise is also missing.
    swap_arguments.validate();
    KS_REQUIRE(swap != nullptr, "swap not set");
    KS_REQUIRE(exercise != nullptr, "exercise not set");
    check_settlement_type_and_method(settlement_type, settlement_method);
}

Swaption::Swaption(std::shared_ptr<FixedVsFloatingSwap> swap, std::shared_ptr<const Exercise> exercise,
                   SettlementType settlement_type, SettlementMethod settlement_method,
                   std::shared_ptr<Settings> settings)
    : swap_(std::move(swap)),
      exercise_(std::move(exercise)),
      settings_(std::move(settings)),
      settlement_type_(settlement_type),
      settlement_method_(settlement_method) {
    // `is_expired` and `setup_arguments` dereference all three pointers without testing them, so a
    // null is rejected here.
    KS_STOP_UNLESS(swap_ != nullptr && exercise_ != nullptr && settings_ != nullptr,
                   "a swaption needs a swap, an exercise and settings");
    swap_->observable().register_observer(observer());
    settings_->evaluation_date_observable().register_observer(observer());
}

bool Swaption::is_expired() const { return event_has_occurred(exercise_->last_date(), *settings_); }

void Swaption::setup_arguments(PricingEngineArguments& arguments) const {
    SwaptionArguments& block = argument_block<SwaptionArguments>(arguments);
    // The swap fills its own columns before any other field is written.
    swap_->fill_arguments(block.swap_arguments);
    block.swap = swap_;
    block.exercise = exercise_;
    block.settlement_type = settlement_type_;
    block.settlement_method = settlement_method_;
}

}  // namespace kestrone
