#pragma once
// The Python swaption volatility surfaces of zelmar.termstructures and the
// conversion of surface and volatility-type arguments.
//
// `SwaptionVolatilityStructure` holds a handle to the core surface that a
// subclass constructor built; the handle is never relinked, and engines and
// cubes built on the surface copy it, so they share the surface. The concrete
// surfaces are class levels below it; the two cubes also keep a reference to
// the concrete cube, for the one query that is not a surface query.

#include <cstddef>
#include <memory>
#include <string_view>

#include "core.hpp"
#include "enums.hpp"
#include "grid.hpp"
#include "handle.hpp"
#include "termstructures/volatility/swaption/swaptionvolstructure.hpp"
#include "termstructures/volatility/volatilitytype.hpp"

namespace kestrone {
class InterpolatedSwaptionVolatilityCube;
class SabrSwaptionVolatilityCube;
}  // namespace kestrone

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

class PyConstantSwaptionVolatility : public Subclass<PyConstantSwaptionVolatility, PySwaptionVolatilityStructure> {
  public:
    static constexpr const char* type_path = "zelmar::swaptionvol::PyConstantSwaptionVolatility";
    static constexpr const char* python_name = "ConstantSwaptionVolatility";
    using Subclass::Subclass;
};

class PySwaptionVolatilityMatrix : public Subclass<PySwaptionVolatilityMatrix, PySwaptionVolatilityStructure> {
  public:
    static constexpr const char* type_path = "zelmar::swaptionvol::PySwaptionVolatilityMatrix";
    static constexpr const char* python_name = "SwaptionVolatilityMatrix";
    using Subclass::Subclass;
};

class PySabrSwaptionVolatilityCube
    : public SubclassWith<PySabrSwaptionVolatilityCube, PySwaptionVolatilityStructure,
                          std::shared_ptr<kestrone::SabrSwaptionVolatilityCube>> {
  public:
    static constexpr const char* type_path = "zelmar::swaptionvol::PySabrSwaptionVolatilityCube";
    static constexpr const char* python_name = "SabrSwaptionVolatilityCube";
    using SubclassWith::SubclassWith;
};

class PyInterpolatedSwaptionVolatilityCube
    : public SubclassWith<PyInterpolatedSwaptionVolatilityCube, PySwaptionVolatilityStructure,
                          std::shared_ptr<kestrone::InterpolatedSwaptionVolatilityCube>> {
  public:
    static constexpr const char* type_path = "zelmar::swaptionvol::PyInterpolatedSwaptionVolatilityCube";
    static constexpr const char* python_name = "InterpolatedSwaptionVolatilityCube";
    using SubclassWith::SubclassWith;
};

inline constexpr const char* module_path = "zelmar.termstructures";

// The class levels of the other sources of this area; the base is created
// first.
void register_matrix(nb::handle module);
void register_cubes(nb::handle module);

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

// The shape check of the swaption grids, named in its messages ("volatility"
// and "shift" for the matrix, "vol spread" and "parameters guess" for the
// cubes): the common row length. The quote rows of a checked grid become
// handles through `quote_handle_rows_from_quotes` (grid.hpp).
inline constexpr GridShapeTexts swaption_grid_texts{"swaption {} grid must have at least one row",
                                                   "swaption {} grid rows must have at least one column",
                                                   "swaption {} grid rows must all have the same length"};

template <class Row>
std::size_t check_swaption_grid(const std::vector<Row>& rows, std::string_view grid_name) {
    return check_grid_shape(rows, swaption_grid_texts, grid_name);
}

// A checked swaption grid of floats as a matrix.
kestrone::Matrix swaption_grid_matrix(const FloatRows& rows, std::string_view grid_name);

}  // namespace zelmar
