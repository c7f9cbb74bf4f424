#include "math/interpolations/loglinear.hpp"

#include "errors.hpp"

namespace kestrone {

namespace {

// Runs before any other check, the length check included; a NaN is "not
// greater than 0" too.
void check_positive(std::span<const double> y) {
    for (std::size_t i = 0; i < y.size(); ++i)
        KS_REQUIRE(y[i] > 0.0, "log-linear interpolation requires positive y values, got y[{}] = {}",
                   i, y[i]);
}

std::vector<double> positive_logs(std::vector<double> y) {
    check_positive(y);
    for (double& v : y) v = std::log(v);
    return y;
}

}  // namespace

LogLinearInterpolation::LogLinearInterpolation(std::vector<double> x, std::vector<double> y)
    : linear_(std::move(x), positive_logs(std::move(y))) {
    linear_.set_allow_extrapolation(true);
}

void LogLinearInterpolation::assign(std::span<const double> x, std::span<const double> y) {
    check_positive(y);
    // For a positive y, ln y is finite exactly when y is, and an infinite y
    // prints as its logarithm does.
    LinearInterpolation::check_nodes(x, y);
    linear_.x_.assign(x.begin(), x.end());
    linear_.y_.resize(y.size());
    for (std::size_t i = 0; i < y.size(); ++i) linear_.y_[i] = std::log(y[i]);
    linear_.tabulate();
}

void LogLinearInterpolation::reject(double v) const {
    detail::reject_point(linear_.x(), v, std::source_location::current());
}

}  // namespace kestrone
