#pragma once
// The Python calibration settings: the optimiser's stopping rule and
// tolerances of zelmar.optimization, the calibration error type of
// zelmar.models, and their argument conversions.
//
// `EndCriteria` and `LevenbergMarquardt` hold plain library values, fixed at
// construction. A calibration takes the optimiser exclusively for its whole
// run, so one `LevenbergMarquardt` object serves one calibration at a time.

#include <memory>
#include <vector>

#include "core.hpp"
#include "enums.hpp"
#include "math/optimization/endcriteria.hpp"
#include "math/optimization/levenbergmarquardt.hpp"
#include "models/calibrationhelper.hpp"
#include "pricingengine.hpp"

namespace zelmar::calibration {

// Python values as the library's.
struct CalibrationErrorTypeTag {
    static constexpr const char* name = "CalibrationErrorType";
    static constexpr const char* members[] = {"RelativePriceError", "PriceError", "ImpliedVolError"};
};
using CalibrationErrorTypeEnum = Enumeration<CalibrationErrorTypeTag>;
static_assert(static_cast<int>(kestrone::CalibrationErrorType::RelativePriceError) == 0 &&
              static_cast<int>(kestrone::CalibrationErrorType::PriceError) == 1 &&
              static_cast<int>(kestrone::CalibrationErrorType::ImpliedVolError) == 2);

class PyEndCriteria : public Wrapped<PyEndCriteria, kestrone::EndCriteria> {
  public:
    static constexpr const char* type_path = "zelmar::calibration::PyEndCriteria";
    static constexpr const char* python_name = "EndCriteria";
    using Wrapped::Wrapped;
};

class PyLevenbergMarquardt : public Wrapped<PyLevenbergMarquardt, kestrone::LevenbergMarquardt> {
  public:
    static constexpr const char* type_path = "zelmar::calibration::PyLevenbergMarquardt";
    static constexpr const char* python_name = "LevenbergMarquardt";
    using Wrapped::Wrapped;
};

// The optimiser of a calibration with its exclusive borrow, released when
// this record goes (at the end of the calling method).
struct BorrowedOptimizer {
    Borrow borrow;
    const kestrone::LevenbergMarquardt& method;
};

}  // namespace zelmar::calibration

namespace zelmar {

inline kestrone::CalibrationErrorType extract_calibration_error_type(nb::handle object, const char* parameter) {
    return static_cast<kestrone::CalibrationErrorType>(
        calibration::CalibrationErrorTypeEnum::extract(object, parameter));
}

// An `EndCriteria` argument: a view of its value for the call.
const kestrone::EndCriteria& extract_end_criteria(Call& call, nb::handle object, const char* parameter);

// A `LevenbergMarquardt` argument, borrowed exclusively while the result
// lives; a second borrow meanwhile is refused with the binding layer's
// borrow error, noted with the parameter. The caller keeps the object alive
// (an argument of its call is).
calibration::BorrowedOptimizer extract_levenberg_marquardt(nb::handle object, const char* parameter);

// The `helpers` argument of a calibration: any sequence but a str of
// helpers of class W, in order, each held shared for the call (so that one
// helper may appear more than once).
template <class W>
std::vector<typename W::value_type> extract_calibration_helpers(Call& call, nb::handle helpers) {
    std::vector<typename W::value_type> made;
    for_each_item(helpers, "helpers",
                  [&](nb::handle item) { made.push_back(extract_value<W>(call, item, "helpers")); });
    return made;
}

// Installs the one engine of a calibration in every helper, in list order,
// and hands the helpers over as the model's calibration takes them. The
// engine stays installed whatever the calibration's outcome.
template <class Helper>
std::vector<std::shared_ptr<kestrone::CalibrationHelper>> install_calibration_engine(
    const std::vector<std::shared_ptr<Helper>>& helpers, const std::shared_ptr<kestrone::PricingEngine>& engine) {
    std::vector<std::shared_ptr<kestrone::CalibrationHelper>> calibrated;
    calibrated.reserve(helpers.size());
    for (const std::shared_ptr<Helper>& helper : helpers) {
        helper->set_pricing_engine(engine);
        calibrated.push_back(helper);
    }
    return calibrated;
}

}  // namespace zelmar
