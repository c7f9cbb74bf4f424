// zelmar.pricingengines.DiscountingSwapEngine: values every leg of a swap by
// discounting its remaining cash flows on one curve.

#include "pricingengines/pyswapengine.hpp"

#include <utility>

#include "modules.hpp"
#include "pysettings.hpp"

namespace zelmar {

// Returns a reference to the pointer inside the Python object, not a new owner. A caller that
// keeps the engine beyond the call must copy the `shared_ptr`, and so become a further owner of
// the same engine.
const inflation::SwapEnginePtr& extract_discounting_swap_engine(Call& call, nb::handle object,
                                                                const char* parameter) {
    return extract_value<inflation::PyDiscountingSwapEngine>(call, object, parameter);
}

inflation::SwapEnginePtr discounting_swap_engine(const curve::CurveHandle& curve,
                                                 std::shared_ptr<kestrone::Settings> settings) {
    // The settings pointer is moved in because its by-value copy is not used afterwards. The curve
    // handle is passed as given, so the engine and every other holder of that curve see the same
    // link.
    return std::make_shared<kestrone::DiscountingSwapEngine>(curve, std::nullopt, std::nullopt, std::nullopt,
                                                             std::move(settings));
}

}  // namespace zelmar

void zelmar::register_swap_engine(Modules& modules) {
    using inflation::PyDiscountingSwapEngine;
    // The first docstring line before "--" is the text signature Python reads for help and
    // introspection; the rest is the class description.
    Class<PyDiscountingSwapEngine> cls(
        modules.pricingengines,
        ClassRow{"zelmar.pricingengines",
                  "DiscountingSwapEngine(discount, settings)\n--\n\n"
                  "The engine that values every leg of a swap by discounting its cash flows on one curve.\n\n"
                  "Instruments that take an engine object share it: one engine may price several instruments "
                  "built against the same Settings, and relinking its curve reaches all of them. Settlement and "
                  "NPV dates are the curve's reference date; flows paid on it follow the Settings."});
    cls.constructor(
        "(self, discount: zelmar.termstructures.YieldTermStructure, settings: zelmar.Settings) -> None",
        [](Call& call, nb::handle discount, nb::handle settings) {
            // The curve is extracted before the settings, so a call that is wrong in both
            // arguments reports "discount" first.
            const curve::CurveHandle& curve = extract_yield_term_structure(call, discount, "discount");
            const auto& context = extract_settings(call, settings, "settings");
            // Each call builds a new library engine, whose first owner is the returned Python
            // object; two constructions on the same curve give two engines.
            return PyDiscountingSwapEngine(discounting_swap_engine(curve, context));
        },
        arg("discount"), arg("settings"),
        "Build the engine.\n\n"
        "An empty curve or a Settings without evaluation date shows only when a swap is valued.\n\n"
        "Args:\n    discount (YieldTermStructure): the discounting curve, shared.\n"
        "    settings (Settings): the evaluation date and the cash-flow conventions.");
}
