/*
 * Builds a market cap or floor from the floating leg that `MakeVanillaSwap` lays out, giving every
 * coupon the single strike. The constructor decides once, from the forward start, whether the
 * first caplet is dropped. `build` then takes a fresh leg, removes that coupon if needed, picks
 * cap or floor by type and attaches the stored engine if there is one. A collar is refused only
 * inside `build`, after the leg has been built.
 */
#include "instruments/makecapfloor.hpp"

#include <optional>
#include <utility>
#include <vector>

#include "errors.hpp"

namespace kestrone {

namespace {

// Neither shorter nor longer than no time at all.
bool is_zero_period(Period p) {
    // A period counts as zero only when both comparisons with zero days are definitely false; an
    // undecidable comparison (an empty optional) makes it non-zero, so such a cap keeps its first
    // caplet.
    const Period zero(0, TimeUnit::Days);
    return Period::less_than(p, zero) == std::optional<bool>(false) &&
           Period::less_than(zero, p) == std::optional<bool>(false);
}

}  // namespace

MakeCapFloor::MakeCapFloor(CapFloorType type, Period tenor, std::shared_ptr<IborIndex> index, double strike,
                           Period forward_start, std::shared_ptr<Settings> settings)
    // Only the floating leg is ever built: the fixed rate plays no part.
    : make_vanilla_swap_(tenor, std::move(index), 0.0, forward_start, settings),
      settings_(std::move(settings)),
      strike_(strike),
      first_caplet_excluded_(is_zero_period(forward_start)),
      type_(type) {}

MakeCapFloor& MakeCapFloor::with_pricing_engine(std::shared_ptr<PricingEngine> engine) {
    pricing_engine_ = std::move(engine);
    return *this;
}

std::shared_ptr<CapFloor> MakeCapFloor::build() const {
    std::vector<std::shared_ptr<IborCoupon>> leg = make_vanilla_swap_.build_floating_leg();
    // The emptiness check keeps `erase(begin())` from running on an empty leg.
    if (first_caplet_excluded_ && !leg.empty()) leg.erase(leg.begin());
    std::shared_ptr<CapFloor> cap_floor;
    switch (type_) {
        case CapFloorType::Cap:
            cap_floor = CapFloor::cap(std::move(leg), {strike_}, settings_);
            break;
        case CapFloorType::Floor:
            cap_floor = CapFloor::floor(std::move(leg), {strike_}, settings_);
            break;
        case CapFloorType::Collar:
            KS_FAIL("MakeCapFloor builds only caps and floors, not collars");
    }
    // Without a stored engine the cap/floor is returned with none set.
    if (pricing_engine_) cap_floor->set_pricing_engine(pricing_engine_);
    return cap_floor;
}

}  // namespace kestrone
