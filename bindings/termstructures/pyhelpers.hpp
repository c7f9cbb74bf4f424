#pragma once
// The Python rate helpers of zelmar.termstructures and the conversion of
// helper-list arguments.
//
// `RateHelper` holds the shared library helper as the bootstrap interface;
// each concrete class is a level below it that adds only its constructors.
// `FuturesRateHelper` also keeps the helper under its concrete type, for its
// one query of its own. A curve built over helpers shares the very library
// helpers, so a later change of a helper's quote reaches the curve.

#include <memory>
#include <vector>

#include "cashflows/rateaveraging.hpp"
#include "core.hpp"
#include "enums.hpp"
#include "termstructures/bootstraphelper.hpp"
#include "termstructures/yields/ratehelpers.hpp"

namespace zelmar::helpers {

// Shared by the OIS helper's and the OIS builder's arguments; Python values as
// the library's: Simple 0, Compound 1.
struct RateAveragingTag {
    static constexpr const char* name = "RateAveraging";
    static constexpr const char* members[] = {"Simple", "Compound"};
};
using RateAveragingEnum = Enumeration<RateAveragingTag>;
static_assert(static_cast<int>(kestrone::RateAveraging::Simple) == 0 &&
              static_cast<int>(kestrone::RateAveraging::Compound) == 1);

inline kestrone::RateAveraging extract_rate_averaging(nb::handle object, const char* parameter) {
    return static_cast<kestrone::RateAveraging>(RateAveragingEnum::extract(object, parameter));
}

using RateHelperPtr = std::shared_ptr<kestrone::RateHelper>;

class PyRateHelper : public Wrapped<PyRateHelper, RateHelperPtr> {
  public:
    static constexpr const char* type_path = "zelmar::helpers::PyRateHelper";
    static constexpr const char* python_name = "RateHelper";
    using Wrapped::Wrapped;
};

class PyDepositRateHelper : public Subclass<PyDepositRateHelper, PyRateHelper> {
  public:
    static constexpr const char* type_path = "zelmar::helpers::PyDepositRateHelper";
    static constexpr const char* python_name = "DepositRateHelper";
    using Subclass::Subclass;
};

class PyFraRateHelper : public Subclass<PyFraRateHelper, PyRateHelper> {
  public:
    static constexpr const char* type_path = "zelmar::helpers::PyFraRateHelper";
    static constexpr const char* python_name = "FraRateHelper";
    using Subclass::Subclass;
};

class PyFuturesRateHelper
    : public SubclassWith<PyFuturesRateHelper, PyRateHelper, std::shared_ptr<kestrone::FuturesRateHelper>> {
  public:
    static constexpr const char* type_path = "zelmar::helpers::PyFuturesRateHelper";
    static constexpr const char* python_name = "FuturesRateHelper";
    using SubclassWith::SubclassWith;
};

class PySwapRateHelper : public Subclass<PySwapRateHelper, PyRateHelper> {
  public:
    static constexpr const char* type_path = "zelmar::helpers::PySwapRateHelper";
    static constexpr const char* python_name = "SwapRateHelper";
    using Subclass::Subclass;
};

}  // namespace zelmar::helpers

namespace zelmar {

// A list (any sequence but a str) of `RateHelper` objects of any subclass:
// the shared library helpers, in list order.
std::vector<helpers::RateHelperPtr> extract_rate_helpers(Call& call, nb::handle object, const char* parameter);

}  // namespace zelmar
