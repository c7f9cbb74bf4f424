// zelmar.termstructures: the Black volatility base and its time-extrapolation
// rule.

#include "modules.hpp"
#include "termstructures/pyblackvol.hpp"

namespace zelmar {

const vol::BlackVolHandle& extract_black_vol_term_structure(Call& call, nb::handle object, const char* parameter) {
    return extract_value<vol::PyBlackVolTermStructure>(call, object, parameter);
}

}  // namespace zelmar

namespace zelmar::vol {

namespace {

constexpr const char* module_path = "zelmar.termstructures";

constexpr ClassRow black_vol_term_structure_class{
    module_path, "Shared base of the Black volatility surfaces: spot and forward volatility and variance.",
    /*subclassable=*/true};

}  // namespace

}  // namespace zelmar::vol

void zelmar::register_black_volatility(Modules& modules) {
    using namespace vol;
    nb::handle module = modules.termstructures;
    Class<PyBlackVolTermStructure> base(module, black_vol_term_structure_class);
    BlackVolTimeExtrapolationEnum::define(module, module_path,
                                          "How a variance curve extrapolates past its last node: FlatVolatility, "
                                          "UseInterpolator or LinearVariance.");
}
