#pragma once
// The market-standard cap or floor on an IBOR index.
//
// The leg is the floating leg of the vanilla swap of the cap's length on the
// index (laid out by `MakeVanillaSwap`: spot start from the evaluation date,
// moved by the forward start, schedule at the index tenor), and every coupon
// gets the one strike. A spot-starting cap (a forward start of zero, in any
// unit) leaves out its first coupon, whose fixing is already known.
//
// The builder is a value; `build` may be called again, and each call derives
// the dates from the evaluation date afresh.

#include <memory>

#include "indexes/iborindex.hpp"
#include "instruments/capfloor.hpp"
#include "instruments/makevanillaswap.hpp"
#include "pricingengine.hpp"
#include "settings.hpp"
#include "time/period.hpp"

namespace kestrone {

class MakeCapFloor {
  public:
    MakeCapFloor(CapFloorType type, Period tenor, std::shared_ptr<IborIndex> index, double strike,
                 Period forward_start, std::shared_ptr<Settings> settings);

    // Installed on every cap/floor built (replacing the one held before).
    MakeCapFloor& with_pricing_engine(std::shared_ptr<PricingEngine> engine);

    // The leg's errors first ("no evaluation date set: MakeVanillaSwap needs
    // a reference date to derive the start date", schedule and index
    // errors), then "MakeCapFloor builds only caps and floors, not collars".
    std::shared_ptr<CapFloor> build() const;

    bool first_caplet_excluded() const noexcept { return first_caplet_excluded_; }

  private:
    MakeVanillaSwap make_vanilla_swap_;
    std::shared_ptr<Settings> settings_;
    std::shared_ptr<PricingEngine> pricing_engine_;
    double strike_;
    bool first_caplet_excluded_;
    CapFloorType type_;
};

}  // namespace kestrone
