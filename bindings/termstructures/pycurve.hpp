#pragma once
// The Python yield curves of zelmar.termstructures and the conversion of curve
// arguments.
//
// `YieldTermStructure` holds a handle to the core curve; the handle's
// keep-alive slot holds the curve's owner where it has one (the group that
// bootstraps a joint curve), so every copy of the handle, taken by an index,
// an engine or a helper built on the curve, keeps the owner alive too. The
// concrete curves are class levels below it that add nothing: they differ
// only in their constructors.

#include "core.hpp"
#include "handle.hpp"
#include "termstructures/yieldtermstructure.hpp"

namespace zelmar::curve {

using CurveHandle = kestrone::Handle<kestrone::YieldTermStructure>;

class PyYieldTermStructure : public Wrapped<PyYieldTermStructure, CurveHandle> {
  public:
    static constexpr const char* type_path = "zelmar::curve::PyYieldTermStructure";
    static constexpr const char* python_name = "YieldTermStructure";
    using Wrapped::Wrapped;
};

class PyFlatForward : public Subclass<PyFlatForward, PyYieldTermStructure> {
  public:
    static constexpr const char* type_path = "zelmar::curve::PyFlatForward";
    static constexpr const char* python_name = "FlatForward";
    using Subclass::Subclass;
};

class PyZeroCurve : public Subclass<PyZeroCurve, PyYieldTermStructure> {
  public:
    static constexpr const char* type_path = "zelmar::curve::PyZeroCurve";
    static constexpr const char* python_name = "ZeroCurve";
    using Subclass::Subclass;
};

class PyDiscountCurve : public Subclass<PyDiscountCurve, PyYieldTermStructure> {
  public:
    static constexpr const char* type_path = "zelmar::curve::PyDiscountCurve";
    static constexpr const char* python_name = "DiscountCurve";
    using Subclass::Subclass;
};

class PyForwardCurve : public Subclass<PyForwardCurve, PyYieldTermStructure> {
  public:
    static constexpr const char* type_path = "zelmar::curve::PyForwardCurve";
    static constexpr const char* python_name = "ForwardCurve";
    using Subclass::Subclass;
};

}  // namespace zelmar::curve

namespace zelmar {

// A `YieldTermStructure` argument (any curve class): a view of its handle,
// owner included; a body that keeps the curve beyond the call copies it.
const curve::CurveHandle& extract_yield_term_structure(Call& call, nb::handle object, const char* parameter);
// As above, None giving null.
const curve::CurveHandle* extract_optional_yield_term_structure(Call& call, nb::handle object,
                                                                const char* parameter);

}  // namespace zelmar
