#pragma once
// The Python caplet/floorlet volatility surfaces of zelmar.termstructures and
// the conversion of surface arguments.
//
// `OptionletVolatilityStructure` holds a handle to the core surface that a
// subclass constructor built; engines built on it copy the handle and share
// the surface.

#include "core.hpp"
#include "handle.hpp"
#include "termstructures/volatility/optionlet/optionletvolatilitystructure.hpp"

namespace zelmar::optionletvol {

using OptionletVolHandle = kestrone::Handle<kestrone::OptionletVolatilityStructure>;

class PyOptionletVolatilityStructure : public Wrapped<PyOptionletVolatilityStructure, OptionletVolHandle> {
  public:
    static constexpr const char* type_path = "zelmar::optionletvol::PyOptionletVolatilityStructure";
    static constexpr const char* python_name = "OptionletVolatilityStructure";
    using Wrapped::Wrapped;
};

}  // namespace zelmar::optionletvol

namespace zelmar {

// An `OptionletVolatilityStructure` argument (any subclass): a view of its
// handle.
const optionletvol::OptionletVolHandle& extract_optionlet_volatility_structure(Call& call, nb::handle object,
                                                                              const char* parameter);

}  // namespace zelmar
