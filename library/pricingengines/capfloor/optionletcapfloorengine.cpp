/*
 * Holds the non-template parts of the shared optionlet cap/floor engine. These are registering the
 * engine on both market handles, building the flat-volatility handle used by the with_flat_vol
 * factories, and writing results. The template valuation calls write_cap_floor_results only after
 * every coupon and the total have passed the model's checks.
 */
#include "pricingengines/capfloor/optionletcapfloorengine.hpp"

#include <any>
#include <string>
#include <utility>

#include "termstructures/volatility/optionlet/constantoptionletvol.hpp"
#include "time/calendar.hpp"

namespace kestrone {

// Registering on both handles means a relink of, or a change to, either the curve or the surface
// notifies the engine.
void OptionletCapFloorEngine::register_with_market() {
    discount_.register_observer(observer());
    volatility_.register_observer(observer());
}

Handle<OptionletVolatilityStructure> OptionletCapFloorEngine::flat_volatility(QuoteHandle volatility,
                                                                              DayCounter day_counter,
                                                                              VolatilityType type, double displacement,
                                                                              std::shared_ptr<Settings> settings) {
    // Zero settlement days with the null calendar keep the structure's reference date on the
    // evaluation date of the given settings.
    return Handle<OptionletVolatilityStructure>(ConstantOptionletVolatility::with_quote_handle(
        TermStructureBase::moving(0, Calendar::null_calendar(), std::move(day_counter), std::move(settings)),
        BusinessDayConvention::Following, std::move(volatility), type, displacement));
}

namespace detail {

void write_cap_floor_results(InstrumentResults& results, double npv, double vega, std::vector<double> prices) {
    // The keys are built once and shared by every call.
    static const std::string vega_key = "vega";
    static const std::string prices_key = "optionletsPrice";
    results.npv = npv;
    // insert_or_assign replaces the entries of an earlier valuation instead of keeping stale
    // values.
    results.additional_results.insert_or_assign(vega_key, std::make_shared<const std::any>(vega));
    // One price per coupon, zero for the coupons that were skipped.
    results.additional_results.insert_or_assign(prices_key, std::make_shared<const std::any>(std::move(prices)));
}

}  // namespace detail

}  // namespace kestrone
