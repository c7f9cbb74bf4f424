#pragma once
// The Black cap/floor engine: every caplet and floorlet priced with the
// displaced Black formula on its forward, from a shifted-lognormal optionlet
// volatility structure (see optionletcapfloorengine.hpp for the valuation).
//
// The engine's displacement is fixed at construction, taken from the surface
// or checked against it. Since a relinked handle may point to another
// surface, every valuation checks the surface again: it must still be
// shifted-lognormal with the engine's displacement.
//
// A live coupon without a forward (paid before the evaluation date, after
// the curve's reference date) is worth 0.

#include <memory>
#include <optional>

#include "pricingengines/capfloor/optionletcapfloorengine.hpp"

namespace kestrone {

class BlackCapFloorEngine final : public OptionletCapFloorEngine {
  public:
    // Throws "empty Handle cannot be dereferenced" for an empty volatility
    // handle, "BlackCapFloorEngine needs a shifted-lognormal optionlet
    // surface", and, for a given displacement not exactly the surface's,
    // "displacement ({}) differs from the surface's ({})" (engine's first).
    BlackCapFloorEngine(Handle<YieldTermStructure> discount, Handle<OptionletVolatilityStructure> volatility,
                        std::optional<double> displacement = std::nullopt);

    // On a constant volatility read from the quote (see
    // `OptionletCapFloorEngine::flat_volatility`), shifted by `displacement`.
    static std::shared_ptr<BlackCapFloorEngine> with_flat_vol(Handle<YieldTermStructure> discount,
                                                              QuoteHandle volatility, DayCounter day_counter,
                                                              double displacement,
                                                              std::shared_ptr<Settings> settings);

    // The curves' and surface's errors pass through, after the surface checks
    // of the constructor (a displacement the formula refuses, a NaN taken
    // from the surface say, first fails with "displacement ({}) must be
    // non-negative"); then "cap/floor type not set", "lognormal volatility
    // must be finite and non-negative" for an option still to fix, and the
    // formulas' input checks.
    void calculate() override;

    double displacement() const noexcept { return displacement_; }

  private:
    double displacement_;
};

}  // namespace kestrone
