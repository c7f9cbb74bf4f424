#pragma once
// The Python indexes of zelmar.indexes and the conversions of index arguments.
//
// Every index object holds one shared reference to the library index. The
// classes below `IborIndex` and `OvernightIndex` (the named families, and
// `CustomIborIndex`) are class levels that hold a second shared reference to
// the same library index, which their own methods read: both reach one
// record, so fixings stored through either are seen by both, and a consumer
// handed the index by a conversion becomes a further owner of that record,
// never of a copy. `Sofr` adds no methods and holds only its base part.
//
// The C++ namespaces are the type paths that the thread rule names.

#include <cstdint>
#include <memory>

#include "core.hpp"
#include "indexes/iborindex.hpp"
#include "indexes/swapindex.hpp"
#include "termstructures/pycurve.hpp"

namespace zelmar::hullwhite {

using IborIndexPtr = std::shared_ptr<kestrone::IborIndex>;

class PyIborIndex : public Wrapped<PyIborIndex, IborIndexPtr> {
  public:
    static constexpr const char* type_path = "zelmar::hullwhite::PyIborIndex";
    static constexpr const char* python_name = "IborIndex";
    using Wrapped::Wrapped;
};

// One class level of an Ibor family: the base part and its own reference.
template <class Self>
class IborFamily : public SubclassWith<Self, PyIborIndex, IborIndexPtr> {
  public:
    explicit IborFamily(const IborIndexPtr& index) : SubclassWith<Self, PyIborIndex, IborIndexPtr>(index, index) {}
    IborFamily(const IborFamily&) = default;
};

class PyCustomIborIndex : public IborFamily<PyCustomIborIndex> {
  public:
    static constexpr const char* type_path = "zelmar::hullwhite::PyCustomIborIndex";
    static constexpr const char* python_name = "CustomIborIndex";
    using IborFamily::IborFamily;
};

class PyEuribor : public IborFamily<PyEuribor> {
  public:
    static constexpr const char* type_path = "zelmar::hullwhite::PyEuribor";
    static constexpr const char* python_name = "Euribor";
    using IborFamily::IborFamily;
};

class PyEurLibor : public IborFamily<PyEurLibor> {
  public:
    static constexpr const char* type_path = "zelmar::hullwhite::PyEurLibor";
    static constexpr const char* python_name = "EurLibor";
    using IborFamily::IborFamily;
};

class PyGbpLibor : public IborFamily<PyGbpLibor> {
  public:
    static constexpr const char* type_path = "zelmar::hullwhite::PyGbpLibor";
    static constexpr const char* python_name = "GbpLibor";
    using IborFamily::IborFamily;
};

class PyJpyLibor : public IborFamily<PyJpyLibor> {
  public:
    static constexpr const char* type_path = "zelmar::hullwhite::PyJpyLibor";
    static constexpr const char* python_name = "JpyLibor";
    using IborFamily::IborFamily;
};

class PyUsdLibor : public IborFamily<PyUsdLibor> {
  public:
    static constexpr const char* type_path = "zelmar::hullwhite::PyUsdLibor";
    static constexpr const char* python_name = "UsdLibor";
    using IborFamily::IborFamily;
};

}  // namespace zelmar::hullwhite

namespace zelmar::helpers {

using OvernightIndexPtr = std::shared_ptr<kestrone::OvernightIndex>;

class PyOvernightIndex : public Wrapped<PyOvernightIndex, OvernightIndexPtr> {
  public:
    static constexpr const char* type_path = "zelmar::helpers::PyOvernightIndex";
    static constexpr const char* python_name = "OvernightIndex";
    using Wrapped::Wrapped;
};

class PyEonia : public SubclassWith<PyEonia, PyOvernightIndex, OvernightIndexPtr> {
  public:
    static constexpr const char* type_path = "zelmar::helpers::PyEonia";
    static constexpr const char* python_name = "Eonia";
    explicit PyEonia(const OvernightIndexPtr& index) : SubclassWith(index, index) {}
    PyEonia(const PyEonia&) = default;
};

class PyEstr : public SubclassWith<PyEstr, PyOvernightIndex, OvernightIndexPtr> {
  public:
    static constexpr const char* type_path = "zelmar::helpers::PyEstr";
    static constexpr const char* python_name = "Estr";
    explicit PyEstr(const OvernightIndexPtr& index) : SubclassWith(index, index) {}
    PyEstr(const PyEstr&) = default;
};

}  // namespace zelmar::helpers

namespace zelmar::overnightfuture {

class PySofr : public Subclass<PySofr, helpers::PyOvernightIndex> {
  public:
    static constexpr const char* type_path = "zelmar::overnightfuture::PySofr";
    static constexpr const char* python_name = "Sofr";
    using Subclass::Subclass;
};

}  // namespace zelmar::overnightfuture

namespace zelmar::swapindex {

class PySwapIndex : public Wrapped<PySwapIndex, std::shared_ptr<kestrone::SwapIndex>> {
  public:
    static constexpr const char* type_path = "zelmar::swapindex::PySwapIndex";
    static constexpr const char* python_name = "SwapIndex";
    using Wrapped::Wrapped;
};

}  // namespace zelmar::swapindex

namespace zelmar {

// An `IborIndex` argument (the class or any subclass, a Python one included):
// a view of the shared library index its `IborIndex` part holds; a body that
// keeps the index copies the reference. An overnight index is refused.
const hullwhite::IborIndexPtr& extract_ibor_index(Call& call, nb::handle object, const char* parameter);
// An `OvernightIndex` argument (`Eonia`, `Estr`, `Sofr` or a Python subclass).
const helpers::OvernightIndexPtr& extract_overnight_index(Call& call, nb::handle object, const char* parameter);
const std::shared_ptr<kestrone::SwapIndex>& extract_swap_index(Call& call, nb::handle object, const char* parameter);

// A count of days that the library takes as a signed 32-bit number, given as
// an unsigned 32-bit Python integer (a negative one or one beyond 32 bits is
// refused by the conversion, naming the parameter). A count beyond the
// signed range is refused with a ZelmarError naming the parameter, so it is
// never read as a negative lag.
std::int32_t extract_day_count(nb::handle object, const char* parameter);
// The same refusal for a count already converted.
std::int32_t signed_day_count(std::uint32_t days, const char* parameter);

// --- Shared by the index classes -----------------------------------------------

// The forwarding handle of an optional curve argument: a copy of the curve's
// handle (sharing its link and its owner), or a fresh empty handle for None.
curve::CurveHandle forwarding_handle(Call& call, nb::handle curve, const char* parameter);

// The fixing rule of every index: the arguments `fixing_date` and
// `forecast_todays_fixing`, then the library's fixing.
double index_fixing(const kestrone::InterestRateIndex& index, Call& call, nb::handle fixing_date,
                    nb::handle forecast_todays_fixing);

// Stores a past fixing. A value that is not finite is refused first, with
// "fixing must be finite" as `non_finite_error` (null for ZelmarError).
void add_index_fixing(const kestrone::Index& index, Call& call, nb::handle date, const char* date_parameter,
                      nb::handle value, PyObject* non_finite_error);

}  // namespace zelmar
