/*
 * Builds linear interpolation: nodes are checked, stored, then tabulate computes per-segment
 * slopes and the running integral that value, derivative and primitive read. assign checks before
 * overwriting, so a refused rebuild leaves the old data.
 */
#include "math/interpolations/linear.hpp"

#include "errors.hpp"

namespace kestrone {

void LinearInterpolation::check_nodes(std::span<const double> x, std::span<const double> y,
                                      std::source_location where) {
    detail::check_equal_length(x, y, where);
    // tabulate sizes slopes_ as n - 1 and locate needs at least one segment.
    if (x.size() < 2) fail_at(where, "linear interpolation needs at least 2 points, got {}", x.size());
    detail::check_finite_increasing(x, y, where);
}

LinearInterpolation::LinearInterpolation(std::vector<double> x, std::vector<double> y)
    : x_(std::move(x)), y_(std::move(y)) {
    check_nodes(x_, y_);
    tabulate();
}

void LinearInterpolation::assign(std::span<const double> x, std::span<const double> y) {
    check_nodes(x, y);
    x_.assign(x.begin(), x.end());
    y_.assign(y.begin(), y.end());
    tabulate();
}

void LinearInterpolation::tabulate() {
    const std::size_t n = x_.size();
    slopes_.resize(n - 1);
    primitive_.resize(n);
    primitive_[0] = 0.0;
    for (std::size_t i = 0; i + 1 < n; ++i) {
        const double dx = x_[i + 1] - x_[i];
        slopes_[i] = (y_[i + 1] - y_[i]) / dx;
        // Trapezoid rule: mean height y[i] + dx*slope/2 times dx; x = {0, 2}, y = {1, 3} gives
        // slope 1 and primitives {0, 4}.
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
    // The end node a is inside the range, so value(a) and derivative(a) pass check_point whatever
    // the flag; the result is the end value plus the distance times the end slope.
    return value(a) + (v - a) * derivative(a);
}

}  // namespace kestrone
