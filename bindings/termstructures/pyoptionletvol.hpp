#pragma once
// The Python caplet/floorlet volatility surfaces of zelmar.termstructures, the
// optionlet stripper, and the conversion of their arguments.
//
// `OptionletVolatilityStructure` holds a handle to the core surface that a
// subclass constructor built; the handle is never relinked, and engines built
// on it copy the handle and share the surface, its extrapolation switch
// included. `OptionletStripper1` holds one shared reference to its core
// stripper, which every adapter built on it shares, so all read one strip.

#include <memory>

#include "core.hpp"
#include "handle.hpp"
#include "termstructures/volatility/optionlet/optionletstripper1.hpp"
#include "termstructures/volatility/optionlet/optionletvolatilitystructure.hpp"

namespace zelmar::optionletvol {

using OptionletVolHandle = kestrone::Handle<kestrone::OptionletVolatilityStructure>;

class PyOptionletVolatilityStructure : public Wrapped<PyOptionletVolatilityStructure, OptionletVolHandle> {
  public:
    static constexpr const char* type_path = "zelmar::optionletvol::PyOptionletVolatilityStructure";
    static constexpr const char* python_name = "OptionletVolatilityStructure";
    using Wrapped::Wrapped;
};

// The concrete surfaces differ only in their constructors.
class PyConstantOptionletVolatility
    : public Subclass<PyConstantOptionletVolatility, PyOptionletVolatilityStructure> {
  public:
    static constexpr const char* type_path = "zelmar::optionletvol::PyConstantOptionletVolatility";
    static constexpr const char* python_name = "ConstantOptionletVolatility";
    using Subclass::Subclass;
};

class PyStrippedOptionletAdapter : public Subclass<PyStrippedOptionletAdapter, PyOptionletVolatilityStructure> {
  public:
    static constexpr const char* type_path = "zelmar::optionletvol::PyStrippedOptionletAdapter";
    static constexpr const char* python_name = "StrippedOptionletAdapter";
    using Subclass::Subclass;
};

using OptionletStripper1Ptr = std::shared_ptr<kestrone::OptionletStripper1>;

class PyOptionletStripper1 : public Wrapped<PyOptionletStripper1, OptionletStripper1Ptr> {
  public:
    static constexpr const char* type_path = "zelmar::optionletvol::PyOptionletStripper1";
    static constexpr const char* python_name = "OptionletStripper1";
    using Wrapped::Wrapped;
};

}  // namespace zelmar::optionletvol

namespace zelmar {

// An `OptionletVolatilityStructure` argument (any subclass): a view of its
// handle.
const optionletvol::OptionletVolHandle& extract_optionlet_volatility_structure(Call& call, nb::handle object,
                                                                              const char* parameter);

// An `OptionletStripper1` argument: a view of the shared core stripper, which
// a holder beyond the call copies.
const optionletvol::OptionletStripper1Ptr& extract_optionlet_stripper1(Call& call, nb::handle object,
                                                                       const char* parameter);

}  // namespace zelmar
