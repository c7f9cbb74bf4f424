#pragma once
// The Python calibration settings: the calibration error type of
// zelmar.models and its argument conversion.

#include "core.hpp"
#include "enums.hpp"
#include "models/calibrationhelper.hpp"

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

}  // namespace zelmar::calibration

namespace zelmar {

inline kestrone::CalibrationErrorType extract_calibration_error_type(nb::handle object, const char* parameter) {
    return static_cast<kestrone::CalibrationErrorType>(
        calibration::CalibrationErrorTypeEnum::extract(object, parameter));
}

}  // namespace zelmar
