#pragma once
// The Python caps and floors of zelmar.instruments: the instrument, its type
// enumeration and its argument conversion.
//
// A `CapFloor` object is the only owner of its library instrument; the
// coupons, the Settings and the engine it installs are shared.

#include <memory>

#include "core.hpp"
#include "enums.hpp"
#include "instruments/capfloor.hpp"

namespace zelmar::capfloor {

// Python values as the library's.
struct CapFloorTypeTag {
    static constexpr const char* name = "CapFloorType";
    static constexpr const char* members[] = {"Cap", "Floor", "Collar"};
};
using CapFloorTypeEnum = Enumeration<CapFloorTypeTag>;
static_assert(static_cast<int>(kestrone::CapFloorType::Cap) == 0 &&
              static_cast<int>(kestrone::CapFloorType::Floor) == 1 &&
              static_cast<int>(kestrone::CapFloorType::Collar) == 2);

class PyCapFloor : public Wrapped<PyCapFloor, std::shared_ptr<kestrone::CapFloor>> {
  public:
    static constexpr const char* type_path = "zelmar::capfloor::PyCapFloor";
    static constexpr const char* python_name = "CapFloor";
    using Wrapped::Wrapped;
};

}  // namespace zelmar::capfloor

namespace zelmar {

inline kestrone::CapFloorType extract_cap_floor_type(nb::handle object, const char* parameter) {
    return static_cast<kestrone::CapFloorType>(capfloor::CapFloorTypeEnum::extract(object, parameter));
}

}  // namespace zelmar
