#pragma once
// The engine of year-on-year inflation caps, floors and collars: optionlet
// by optionlet, the forward read off the year-on-year curve its own index is
// linked to (at the fixing date, the rate of the period holding it), the
// standard deviation off an optionlet volatility surface, the discount off a
// nominal curve, priced under the distribution chosen at construction.
//
// It does not ask the coupons for their fixings (the optionlet coupon pricer
// does): the argument block's index is only required to be there. An
// optionlet paid on or before the nominal curve's reference date is worth 0;
// one fixed on or before the surface's base date has no variance and is
// worth its discounted intrinsic value on the curve forward.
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
    // optionlet the discount, the forward, the variance and the formula.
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
