#include "math/interpolations/linear.hpp"

#include "errors.hpp"

namespace kestrone {

LinearInterpolation::LinearInterpolation(std::vector<double> x, std::vector<double> y)
    : x_(std::move(x)), y_(std::move(y)) {
    detail::check_equal_length(x_, y_);
    KS_REQUIRE(x_.size() >= 2, "linear interpolation needs at least 2 points, got {}", x_.size());
    detail::check_finite_increasing(x_, y_);

    const std::size_t n = x_.size();
    slopes_.resize(n - 1);
    primitive_.resize(n);
    primitive_[0] = 0.0;
    for (std::size_t i = 0; i + 1 < n; ++i) {
        const double dx = x_[i + 1] - x_[i];
        slopes_[i] = (y_[i + 1] - y_[i]) / dx;
        primitive_[i + 1] = primitive_[i] + (0.5 * dx * slopes_[i] + y_[i]) * dx;
    }
}

void LinearInterpolation::reject(double v) const {
    detail::reject_point(x_, v, std::source_location::current());
}

double LinearInterpolation::extrapolated_value(double v) const {
    double a;
    if (v < x_.front())
        a = x_.front();
    else if (v > x_.back())
        a = x_.back();
    else
        return value(v);
    return value(a) + (v - a) * derivative(a);
}

}  // namespace kestrone
