// zelmar.models: the one-factor Hull-White model.

#include "models/pyhullwhite.hpp"

#include "modules.hpp"

namespace zelmar {

const hullwhite::HullWhitePtr& extract_hull_white(Call& call, nb::handle object, const char* parameter) {
    return extract_value<hullwhite::PyHullWhite>(call, object, parameter);
}

}  // namespace zelmar

namespace zelmar::hullwhite {

namespace {

constexpr const char* module_path = "zelmar.models";

constexpr ClassRow hull_white_class{module_path, "One-factor Hull-White short-rate model."};

}  // namespace

}  // namespace zelmar::hullwhite

void zelmar::register_hull_white(Modules& modules) {
    using namespace hullwhite;
    Class<PyHullWhite> cls(modules.models, hull_white_class);
    define_cap_calibration(cls);
}
