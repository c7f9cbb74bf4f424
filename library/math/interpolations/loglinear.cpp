#include "math/interpolations/loglinear.hpp"

#include "errors.hpp"

namespace kestrone {

namespace {

// Runs before any other check, the length check included; a NaN is "not
// greater than 0" too.
std::vector<double> positive_logs(std::vector<double> y) {
    for (std::size_t i = 0; i < y.size(); ++i)
        KS_REQUIRE(y[i] > 0.0, "log-linear interpolation requires positive y values, got y[{}] = {}",
                   i, y[i]);
    for (double& v : y) v = std::log(v);
    return y;
}

}  // namespace

LogLinearInterpolation::LogLinearInterpolation(std::vector<double> x, std::vector<double> y)
    : linear_(std::move(x), positive_logs(std::move(y))) {
    linear_.set_allow_extrapolation(true);
}

void LogLinearInterpolation::reject(double v) const {
    detail::reject_point(linear_.x(), v, std::source_location::current());
}

}  // namespace kestrone
