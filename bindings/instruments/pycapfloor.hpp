#pragma once
// The Python caps and floors of zelmar.instruments: their type enumeration and
// its argument conversion.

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

}  // namespace zelmar::capfloor

namespace zelmar {

inline kestrone::CapFloorType extract_cap_floor_type(nb::handle object, const char* parameter) {
    return static_cast<kestrone::CapFloorType>(capfloor::CapFloorTypeEnum::extract(object, parameter));
}

}  // namespace zelmar
