// zelmar.termstructures: the caplet/floorlet volatility base.

#include "modules.hpp"
#include "termstructures/pyoptionletvol.hpp"

namespace zelmar {

const optionletvol::OptionletVolHandle& extract_optionlet_volatility_structure(Call& call, nb::handle object,
                                                                              const char* parameter) {
    return extract_value<optionletvol::PyOptionletVolatilityStructure>(call, object, parameter);
}

}  // namespace zelmar

namespace zelmar::optionletvol {

namespace {

constexpr const char* module_path = "zelmar.termstructures";

constexpr ClassRow optionlet_volatility_structure_class{
    module_path, "Shared base of the caplet/floorlet volatility surfaces.", /*subclassable=*/true};

}  // namespace

}  // namespace zelmar::optionletvol

void zelmar::register_optionlet_volatility(Modules& modules) {
    using namespace optionletvol;
    Class<PyOptionletVolatilityStructure> base(modules.termstructures, optionlet_volatility_structure_class);
}
