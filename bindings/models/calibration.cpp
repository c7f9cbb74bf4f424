// zelmar.models and zelmar.optimization: how a calibration compares market
// and model.

#include "models/pycalibration.hpp"

#include "modules.hpp"

namespace zelmar::calibration {

namespace {

constexpr const char* models_path = "zelmar.models";

}  // namespace

}  // namespace zelmar::calibration

void zelmar::register_calibration(Modules& modules) {
    using namespace calibration;
    CalibrationErrorTypeEnum::define(modules.models, models_path,
                                     "How a calibration compares market and model: |market - model| / market, "
                                     "market - model, or the two implied volatilities.");
}
