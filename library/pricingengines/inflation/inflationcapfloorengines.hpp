#pragma once
// The engine of year-on-year inflation caps, floors and collars: optionlet
// by optionlet, the forward is the coupon's own index fixing, read through
// the engine's index exactly as the coupon reads it (its accrual end, lag
// and interpolation): the stored rate once published, else the forecast off
// the index's curve. The standard deviation comes off an optionlet
// volatility surface at the coupon's fixing date, the discount off a nominal
// curve, and the price from the distribution chosen at construction. So a
// cap less a floor at one strike is the year-on-year swap at that strike,
// whatever the fixing days, and the forward is the one the optionlet coupon
// pricer takes on the same coupon.
//
// An optionlet paid on or before the nominal curve's reference date is
// worth 0. One whose fixing is published, or whose fixing date is on or
// before the surface's base date, has no variance: it is worth its
// discounted intrinsic value on its forward.
//
// Results, besides the NPV, one entry per optionlet in leg order:
// "optionletsPrice" (a collar's entry is caplet minus floorlet),
// "optionletsAtmForward" and, except for a collar, "optionletsStdDev".
// The valuation allocates only those three lists.

#include <memory>

#include "cashflows/yoyinflationoptionletpricer.hpp"
#include "handle.hpp"
#include "indexes/inflationindex.hpp"
#include "instruments/inflationcapfloor.hpp"
#include "pricingengine.hpp"
#include "termstructures/volatility/inflation/mod.hpp"
#include "termstructures/yieldtermstructure.hpp"

namespace kestrone {

class YoYInflationCapFloorEngine final
    : public GenericEngine<YoYInflationCapFloorArguments, InstrumentResults> {
  public:
    // Observes the index, the volatility handle and the nominal-curve
    // handle. Never fails.
    YoYInflationCapFloorEngine(std::shared_ptr<YoYInflationIndex> index, YoYOptionletVolatilityHandle volatility,
                               Handle<YieldTermStructure> nominal_curve, YoYOptionletDistribution distribution);

    static std::shared_ptr<YoYInflationCapFloorEngine> black(std::shared_ptr<YoYInflationIndex> index,
                                                             YoYOptionletVolatilityHandle volatility,
                                                             Handle<YieldTermStructure> nominal_curve);
    static std::shared_ptr<YoYInflationCapFloorEngine> unit_displaced(std::shared_ptr<YoYInflationIndex> index,
                                                                      YoYOptionletVolatilityHandle volatility,
                                                                      Handle<YieldTermStructure> nominal_curve);
    static std::shared_ptr<YoYInflationCapFloorEngine> bachelier(std::shared_ptr<YoYInflationIndex> index,
                                                                 YoYOptionletVolatilityHandle volatility,
                                                                 Handle<YieldTermStructure> nominal_curve);

    // In this order: the nominal curve and its reference date, the surface
    // and its base date, the index's curve ("empty Handle cannot be
    // dereferenced" for an empty handle), "cap/floor type not set", then per
    // optionlet the discount, the forward (a missing published fixing), the
    // variance and the formula.
    // A failure writes no results.
    void calculate() override;

    YoYOptionletDistribution distribution() const noexcept { return distribution_; }
    const std::shared_ptr<YoYInflationIndex>& index() const noexcept { return index_; }
    const YoYOptionletVolatilityHandle& volatility() const noexcept { return volatility_; }
    const Handle<YieldTermStructure>& nominal_curve() const noexcept { return nominal_curve_; }

  private:
    std::shared_ptr<YoYInflationIndex> index_;
    YoYOptionletVolatilityHandle volatility_;
    Handle<YieldTermStructure> nominal_curve_;
    YoYOptionletDistribution distribution_;
};

}  // namespace kestrone
