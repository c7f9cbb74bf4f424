/*
 * Out-of-line members of the backward-flat linear grid. The constructor checks the grid through
 * detail::check_grid, value_clamped pulls the point onto the grid before calling value, and reject
 * raises the NaN or range complaint.
 */
#include "math/interpolations/backwardflatlinear.hpp"

namespace kestrone {

BackwardFlatLinearInterpolation::BackwardFlatLinearInterpolation(std::vector<double> x,
                                                                 std::vector<double> y,
                                                                 std::vector<std::vector<double>> z)
    : x_(std::move(x)), y_(std::move(y)), z_(std::move(z)) {
    detail::check_grid("backward-flat linear interpolation needs at least 2 {} points, got {}", x_,
                       y_, z_);
}

double BackwardFlatLinearInterpolation::value_clamped(double vx, double vy) const {
    return value(detail::clamp_to(x_, vx), detail::clamp_to(y_, vy));
}

void BackwardFlatLinearInterpolation::reject(double vx, double vy) const {
    detail::reject_grid_point(x_, y_, vx, vy, std::source_location::current());
}

}  // namespace kestrone
