// zelmar.termstructures: the swaption volatility base and the volatility type.

#include "termstructures/pyswaptionvol.hpp"

#include "modules.hpp"

namespace zelmar {

const swaptionvol::SwaptionVolHandle& extract_swaption_volatility_structure(Call& call, nb::handle object,
                                                                           const char* parameter) {
    return extract_value<swaptionvol::PySwaptionVolatilityStructure>(call, object, parameter);
}

}  // namespace zelmar

namespace zelmar::swaptionvol {

namespace {

constexpr const char* module_path = "zelmar.termstructures";

constexpr ClassRow swaption_volatility_structure_class{
    module_path,
    "Shared base for every swaption volatility surface: volatility, Black\n"
    "variance and lognormal shift, addressed by option and swap tenor.",
    /*subclassable=*/true};

}  // namespace

}  // namespace zelmar::swaptionvol

void zelmar::register_swaption_volatility(Modules& modules) {
    using namespace swaptionvol;
    nb::handle module = modules.termstructures;
    VolatilityTypeEnum::define(module, module_path,
                               "Whether a surface quotes shifted-lognormal (Black) or normal (Bachelier)\n"
                               "volatilities. A mismatch with the engine's formula surfaces at pricing time.");
    Class<PySwaptionVolatilityStructure> base(module, swaption_volatility_structure_class);
}
