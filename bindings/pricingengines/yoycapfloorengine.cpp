// zelmar.pricingengines: the year-on-year inflation cap/floor engine.
//
// One object holds one shared library engine; every instrument given it
// (directly or through MakeYoYInflationCapFloor) installs that engine, which
// keeps the arguments and results of the contract it priced last. The
// volatility reaches the engine through a new handle on the surface's own
// library object, so a quote behind the surface reprices what it values.

#include <memory>
#include <string>

#include "modules.hpp"
#include "termstructures/pycurve.hpp"
#include "termstructures/pyinflation.hpp"

namespace zelmar {

// Unlike the swaption extractors, the caller names the parameter, so one function serves
// instruments whose engine argument has a different name.
const std::shared_ptr<kestrone::YoYInflationCapFloorEngine>& extract_yoy_inflation_cap_floor_engine(
    Call& call, nb::handle object, const char* parameter) {
    return extract_value<inflation::PyYoYInflationCapFloorEngine>(call, object, parameter);
}

}  // namespace zelmar

namespace zelmar::inflation {

namespace {

using kestrone::YoYInflationCapFloorEngine;
using kestrone::YoYOptionletDistribution;

// With no constructor, the three static factories below are the only way to obtain an engine from
// Python.
constexpr ClassRow yoy_cap_floor_engine_class{
    "zelmar.pricingengines",
    "The engine of year-on-year inflation caps, floors and collars, optionlet by optionlet.\n\n"
    "It has no constructor: black, unit_displaced and bachelier choose the optionlet model. Each optionlet's "
    "forward is its coupon's own fixing, read through the engine's index as the coupon reads it: the published "
    "rate once stored, else the forecast off the index's curve (the forward an optionlet coupon pricer takes). "
    "Its standard deviation comes from the volatility surface at the coupon's fixing date, and is 0 for a "
    "published fixing (the optionlet is then worth its discounted payoff); it is discounted on the nominal "
    "curve. A cap less a floor at one strike is thus the year-on-year swap at that strike, whatever the fixing "
    "days. The engine keeps the contract it priced last, so a cap and a floor priced side by "
    "side are given one engine each. The volatility surface and the instruments priced must be built on the "
    "same Settings: nothing compares them."};

using EngineFactory = std::shared_ptr<YoYInflationCapFloorEngine> (*)(
    std::shared_ptr<kestrone::YoYInflationIndex>, kestrone::YoYOptionletVolatilityHandle,
    kestrone::Handle<kestrone::YieldTermStructure>);

// The three factories differ only in the library function passed as `factory`; argument extraction
// and handle building are identical. The index arguments are extracted in the order index,
// volatility, nominal_ts, so the first bad one is reported.
PyYoYInflationCapFloorEngine make_engine(EngineFactory factory, Call& call, nb::handle index, nb::handle volatility,
                                         nb::handle nominal_ts) {
    const YoYIndexValue& yoy = extract_yoy_inflation_index(call, index, "index");
    const auto& surface = extract_constant_yoy_optionlet_volatility(call, volatility, "volatility");
    const curve::CurveHandle& nominal = extract_yield_term_structure(call, nominal_ts, "nominal_ts");
    // A fresh volatility handle is built around the surface, so the engine's link is its own and
    // no other holder of the surface can relink it. The index pointer and the nominal curve handle
    // go in as extracted.
    return PyYoYInflationCapFloorEngine(factory(yoy.index, kestrone::YoYOptionletVolatilityHandle(surface), nominal));
}

// Only the model phrase varies between the three docstrings: `engine_doc("the normal (Bachelier)
// model")` begins "Build an engine valuing optionlets under the normal (Bachelier) model." and
// shares the same Args block.
std::string engine_doc(const char* model) {
    return std::string("Build an engine valuing optionlets under ") + model +
           ".\n\nArgs:\n    index (YoYInflationIndex): the index whose curve gives the forwards, shared.\n"
           "    volatility (ConstantYoYOptionletVolatility): the surface, linked through a new handle of the "
           "engine's own.\n"
           "    nominal_ts (YieldTermStructure): the discounting curve, its handle shared.";
}

// By the library's kind: 0, 1, 2.
constexpr const char* distribution_names[] = {"black", "unit_displaced", "bachelier"};
// The cast in `distribution` indexes `distribution_names` by the library value. These asserts stop
// compilation if the library's kinds are renumbered, instead of returning a wrong name.
static_assert(static_cast<int>(YoYOptionletDistribution::Black) == 0 &&
              static_cast<int>(YoYOptionletDistribution::UnitDisplaced) == 1 &&
              static_cast<int>(YoYOptionletDistribution::Bachelier) == 2);

// The three factories take identical arguments, so they share one signature string and differ only
// in the factory pointer and docstring.
void register_yoy_cap_floor_engine(nb::handle module) {
    Class<PyYoYInflationCapFloorEngine> cls(module, yoy_cap_floor_engine_class);
    const std::string black_doc = engine_doc("Black's lognormal model");
    const std::string displaced_doc =
        engine_doc("the lognormal model in 1 + rate, the usual convention for a rate that may be negative");
    const std::string bachelier_doc = engine_doc("the normal (Bachelier) model");
    constexpr const char* signature =
        "(index: zelmar.indexes.YoYInflationIndex, volatility: zelmar.termstructures.ConstantYoYOptionletVolatility, "
        "nominal_ts: zelmar.termstructures.YieldTermStructure) -> zelmar.pricingengines.YoYInflationCapFloorEngine";
    cls.static_method(
           "black", signature,
           [](Call& call, nb::handle index, nb::handle volatility, nb::handle nominal_ts) {
               return make_engine(&YoYInflationCapFloorEngine::black, call, index, volatility, nominal_ts);
           },
           arg("index"), arg("volatility"), arg("nominal_ts"), black_doc.c_str())
        .static_method(
            "unit_displaced", signature,
            [](Call& call, nb::handle index, nb::handle volatility, nb::handle nominal_ts) {
                return make_engine(&YoYInflationCapFloorEngine::unit_displaced, call, index, volatility, nominal_ts);
            },
            arg("index"), arg("volatility"), arg("nominal_ts"), displaced_doc.c_str())
        .static_method(
            "bachelier", signature,
            [](Call& call, nb::handle index, nb::handle volatility, nb::handle nominal_ts) {
                return make_engine(&YoYInflationCapFloorEngine::bachelier, call, index, volatility, nominal_ts);
            },
            arg("index"), arg("volatility"), arg("nominal_ts"), bachelier_doc.c_str())
        .method(
            "distribution", Access::Shared, "(self) -> str",
            [](PyYoYInflationCapFloorEngine& self, Call&) {
                // The kind is cast to an index into the name table: for example, a Bachelier
                // engine gives 2 and therefore "bachelier". A new string is returned on each call.
                return std::string(distribution_names[static_cast<int>(self.value()->distribution())]);
            },
            "Return the optionlet model: \"black\", \"unit_displaced\" or \"bachelier\".");
}

}  // namespace

}  // namespace zelmar::inflation

// A single class is registered into the pricing-engines module.
void zelmar::register_yoy_cap_floor_engines(Modules& modules) {
    inflation::register_yoy_cap_floor_engine(modules.pricingengines);
}
