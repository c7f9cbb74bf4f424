// zelmar.instruments: caps, floors and collars.

#include "instruments/pycapfloor.hpp"

#include "modules.hpp"

namespace zelmar::capfloor {

namespace {

constexpr const char* module_path = "zelmar.instruments";

}  // namespace

}  // namespace zelmar::capfloor

void zelmar::register_cap_floors(Modules& modules) {
    using namespace capfloor;
    CapFloorTypeEnum::define(modules.instruments, module_path,
                             "Whether the instrument caps, floors or collars its floating leg; a collar is built "
                             "only through CapFloor.collar, the CapFloor(...) constructor refuses it.");
}
