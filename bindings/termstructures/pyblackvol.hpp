#pragma once
// The Python Black volatility surfaces of zelmar.termstructures and the
// conversion of their arguments.
//
// `BlackVolTermStructure` holds a handle to the core surface that a subclass
// constructor built; holders beyond a call copy the handle and share the
// surface, its extrapolation switch included.

#include "core.hpp"
#include "enums.hpp"
#include "handle.hpp"
#include "termstructures/volatility/equityfx/blackvariancecurve.hpp"
#include "termstructures/volatility/equityfx/blackvoltermstructure.hpp"

namespace zelmar::vol {

// Python values as the library's.
struct BlackVolTimeExtrapolationTag {
    static constexpr const char* name = "BlackVolTimeExtrapolation";
    static constexpr const char* members[] = {"FlatVolatility", "UseInterpolator", "LinearVariance"};
};
using BlackVolTimeExtrapolationEnum = Enumeration<BlackVolTimeExtrapolationTag>;
static_assert(static_cast<int>(kestrone::BlackVolTimeExtrapolation::FlatVolatility) == 0 &&
              static_cast<int>(kestrone::BlackVolTimeExtrapolation::UseInterpolator) == 1 &&
              static_cast<int>(kestrone::BlackVolTimeExtrapolation::LinearVariance) == 2);

using BlackVolHandle = kestrone::Handle<kestrone::BlackVolTermStructure>;

class PyBlackVolTermStructure : public Wrapped<PyBlackVolTermStructure, BlackVolHandle> {
  public:
    static constexpr const char* type_path = "zelmar::vol::PyBlackVolTermStructure";
    static constexpr const char* python_name = "BlackVolTermStructure";
    using Wrapped::Wrapped;
};

// The concrete surfaces differ only in their constructors.
class PyBlackConstantVol : public Subclass<PyBlackConstantVol, PyBlackVolTermStructure> {
  public:
    static constexpr const char* type_path = "zelmar::vol::PyBlackConstantVol";
    static constexpr const char* python_name = "BlackConstantVol";
    using Subclass::Subclass;
};

class PyBlackVarianceCurve : public Subclass<PyBlackVarianceCurve, PyBlackVolTermStructure> {
  public:
    static constexpr const char* type_path = "zelmar::vol::PyBlackVarianceCurve";
    static constexpr const char* python_name = "BlackVarianceCurve";
    using Subclass::Subclass;
};

class PyBlackVarianceSurface : public Subclass<PyBlackVarianceSurface, PyBlackVolTermStructure> {
  public:
    static constexpr const char* type_path = "zelmar::vol::PyBlackVarianceSurface";
    static constexpr const char* python_name = "BlackVarianceSurface";
    using Subclass::Subclass;
};

}  // namespace zelmar::vol

namespace zelmar {

inline kestrone::BlackVolTimeExtrapolation extract_black_vol_time_extrapolation(nb::handle object,
                                                                                const char* parameter) {
    return static_cast<kestrone::BlackVolTimeExtrapolation>(
        vol::BlackVolTimeExtrapolationEnum::extract(object, parameter));
}

// A `BlackVolTermStructure` argument (any subclass): a view of its handle.
const vol::BlackVolHandle& extract_black_vol_term_structure(Call& call, nb::handle object, const char* parameter);

}  // namespace zelmar
