#pragma once
// The Bachelier cap/floor engine: every caplet and floorlet priced with the
// normal (Bachelier) formula on its forward, from a normal optionlet
// volatility structure (see optionletcapfloorengine.hpp for the valuation).
//
// Stricter than the Black engine on its inputs: the surface must still be
// normal at every valuation, a live coupon must have a forward, and every
// input and result must be finite.

#include <memory>

#include "pricingengines/capfloor/optionletcapfloorengine.hpp"

namespace kestrone {

class BachelierCapFloorEngine final : public OptionletCapFloorEngine {
  public:
    // Throws "empty Handle cannot be dereferenced" for an empty volatility
    // handle and "BachelierCapFloorEngine needs a normal optionlet surface".
    BachelierCapFloorEngine(Handle<YieldTermStructure> discount, Handle<OptionletVolatilityStructure> volatility);

    // On a constant normal volatility read from the quote (see
    // `OptionletCapFloorEngine::flat_volatility`).
    static std::shared_ptr<BachelierCapFloorEngine> with_flat_vol(Handle<YieldTermStructure> discount,
                                                                  QuoteHandle volatility, DayCounter day_counter,
                                                                  std::shared_ptr<Settings> settings);

    // In this order: the block's validation; the two handles; "normal surface
    // required"; the reference dates; then per live coupon "missing forward
    // for live cap/floor coupon", "non-finite cap/floor input", "invalid
    // cap/floor fixing time", and per option "cap rate missing" or "floor
    // rate missing", "non-finite cap/floor strike", "normal volatility must
    // be finite and non-negative", "non-finite normal volatility", then
    // "non-finite cap/floor optionlet result"; finally "non-finite cap/floor
    // result". The structures' and formulas' errors pass through.
    void calculate() override;
};

}  // namespace kestrone
