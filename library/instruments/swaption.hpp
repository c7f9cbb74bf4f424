#pragma once
// Swaptions: the option to enter a fixed-vs-floating swap on the dates of an
// exercise schedule, settled by delivering the swap or in cash.
//
// The swaption holds the very swap its caller built (shared, not copied), so
// a swap held by a Python object and by two swaptions is one object: a change
// of its curves reaches all of them. The settlement pair is checked at every
// valuation, not at construction, so that a swaption with an invalid pair
// can still be built and inspected. A swaption has expired once the last
// date of its schedule has occurred (by default a last date on the
// evaluation date has occurred); an expired swaption is worth 0 and needs no
// engine.
//
// Engines get a `SwaptionArguments` block: the swap's coupon columns (its
// `FixedVsFloatingSwapArguments`, filled by the swap itself), the swap and the
// schedule, and the settlement pair. The closed-form engines value the
// underlying swap through it and install their discounting engine on it.

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>

#include "exercise.hpp"
#include "instrument.hpp"
#include "instruments/fixedvsfloatingswap.hpp"
#include "pricingengine.hpp"
#include "settings.hpp"

namespace kestrone {

enum class SettlementType : std::uint8_t {
    // Exercise delivers the underlying swap.
    Physical = 0,
    // Exercise pays a cash amount.
    Cash = 1,
};

enum class SettlementMethod : std::uint8_t {
    // With Physical.
    PhysicalOTC = 0,
    PhysicalCleared = 1,
    // With Cash.
    CollateralizedCashPrice = 2,
    ParYieldCurve = 3,
};

// The member names, as messages print them.
std::string_view to_string(SettlementType type) noexcept;
std::string_view to_string(SettlementMethod method) noexcept;
void format_value(std::string& out, SettlementType type);
void format_value(std::string& out, SettlementMethod method);
std::ostream& operator<<(std::ostream& out, SettlementType type);
std::ostream& operator<<(std::ostream& out, SettlementMethod method);

// Throws "invalid settlement method for cash settlement" or "invalid
// settlement method for physical settlement" when the method belongs to the
// other type.
void check_settlement_type_and_method(SettlementType type, SettlementMethod method);

// Every column and reference empty, both enumerations at their first member,
// until the swaption fills it; each valuation overwrites every field.
class SwaptionArguments final : public PricingEngineArguments {
  public:
    // The swap part first (its messages unchanged), then "swap not set",
    // "exercise not set" and the settlement pair.
    void validate() const override;

    FixedVsFloatingSwapArguments swap_arguments;
    // The swaption's own swap and schedule.
    std::shared_ptr<FixedVsFloatingSwap> swap;
    std::shared_ptr<const Exercise> exercise;
    SettlementType settlement_type = SettlementType::Physical;
    SettlementMethod settlement_method = SettlementMethod::PhysicalOTC;
};

class Swaption : public Instrument {
  public:
    // Observes the swap and the evaluation date of `settings`. Nothing is
    // checked, the settlement pair included.
    Swaption(std::shared_ptr<FixedVsFloatingSwap> swap, std::shared_ptr<const Exercise> exercise,
             SettlementType settlement_type, SettlementMethod settlement_method, std::shared_ptr<Settings> settings);

    const std::shared_ptr<FixedVsFloatingSwap>& underlying_swap() const noexcept { return swap_; }
    const std::shared_ptr<const Exercise>& exercise() const noexcept { return exercise_; }
    const std::shared_ptr<Settings>& settings() const noexcept { return settings_; }
    SettlementType settlement_type() const noexcept { return settlement_type_; }
    SettlementMethod settlement_method() const noexcept { return settlement_method_; }
    SwapType swap_type() const noexcept { return swap_->swap_type(); }

    // Whether the last exercise date has occurred under the swaption's
    // settings ("no evaluation date set: an event needs a reference date"
    // without an evaluation date).
    bool is_expired() const override;
    // Takes only a `SwaptionArguments` block. The swap's failures (a coupon
    // amount that cannot be computed) pass through and leave the rest of the
    // block as it was.
    void setup_arguments(PricingEngineArguments& arguments) const override;

  private:
    std::shared_ptr<FixedVsFloatingSwap> swap_;
    std::shared_ptr<const Exercise> exercise_;
    std::shared_ptr<Settings> settings_;
    SettlementType settlement_type_;
    SettlementMethod settlement_method_;
};

}  // namespace kestrone
