#pragma once
// The Python swaption volatility surfaces of zelmar.termstructures and the
// conversion of surface and volatility-type arguments.
//
// `SwaptionVolatilityStructure` holds a handle to the core surface that a
// subclass constructor built; the handle is never relinked, and engines and
// cubes built on the surface copy it, so they share the surface.

#include "core.hpp"
#include "enums.hpp"
#include "handle.hpp"
#include "termstructures/volatility/swaption/swaptionvolstructure.hpp"
#include "termstructures/volatility/volatilitytype.hpp"

namespace zelmar::swaptionvol {

// Python values as the library's.
struct VolatilityTypeTag {
    static constexpr const char* name = "VolatilityType";
    static constexpr const char* members[] = {"ShiftedLognormal", "Normal"};
};
using VolatilityTypeEnum = Enumeration<VolatilityTypeTag>;
static_assert(static_cast<int>(kestrone::VolatilityType::ShiftedLognormal) == 0 &&
              static_cast<int>(kestrone::VolatilityType::Normal) == 1);

using SwaptionVolHandle = kestrone::Handle<kestrone::SwaptionVolatilityStructure>;

class PySwaptionVolatilityStructure : public Wrapped<PySwaptionVolatilityStructure, SwaptionVolHandle> {
  public:
    static constexpr const char* type_path = "zelmar::swaptionvol::PySwaptionVolatilityStructure";
    static constexpr const char* python_name = "SwaptionVolatilityStructure";
    using Wrapped::Wrapped;
};

}  // namespace zelmar::swaptionvol

namespace zelmar {

// A `VolatilityType` member (an integer is refused).
inline kestrone::VolatilityType extract_volatility_type(nb::handle object, const char* parameter) {
    return static_cast<kestrone::VolatilityType>(swaptionvol::VolatilityTypeEnum::extract(object, parameter));
}

// A `SwaptionVolatilityStructure` argument (any subclass): a view of its
// handle for the call; a holder beyond the call copies it.
const swaptionvol::SwaptionVolHandle& extract_swaption_volatility_structure(Call& call, nb::handle object,
                                                                           const char* parameter);

}  // namespace zelmar
