/*
 * Builds and evaluates the bicubic spline. The constructor checks y and the row count itself,
 * leaving x and the row lengths to each row's CubicInterpolation. value evaluates every row spline
 * at vx, then fits a fresh natural spline along y through those values.
 */
#include "math/interpolations/bicubic.hpp"

#include <cmath>

#include "errors.hpp"
#include "math/interpolations/bilinear.hpp"

namespace kestrone {

BicubicSpline::BicubicSpline(std::vector<double> x, std::vector<double> y,
                             const std::vector<std::vector<double>>& z)
    : x_(std::move(x)), y_(std::move(y)) {
    KS_REQUIRE(y_.size() >= 2, "bicubic spline needs at least 2 y points, got {}", y_.size());
    for (double v : y_) KS_REQUIRE(std::isfinite(v), "y values must be finite, got {}", v);
    for (std::size_t j = 1; j < y_.size(); ++j)
        KS_REQUIRE(y_[j - 1] < y_[j], "y values must be strictly increasing");
    KS_REQUIRE(z.size() == y_.size(), "z must have one row per y node ({} rows vs {} y values)",
               z.size(), y_.size());
    // The x nodes and the row lengths are checked by the row splines.
    row_splines_.reserve(z.size());
    for (const auto& row : z) {
        row_splines_.emplace_back(x_, row, CubicOptions::natural_spline());
        // Range control belongs to this class's check_point, so the row splines must not reject
        // points it accepts.
        row_splines_.back().set_allow_extrapolation(true);
    }
}

double BicubicSpline::value(double vx, double vy) const {
    check_point(vx, vy);
    // One allocation of y_.size() values per call.
    std::vector<double> column;
    column.reserve(row_splines_.size());
    for (const auto& row : row_splines_) column.push_back(row.value(vx));
    CubicInterpolation along_y(y_, std::move(column), CubicOptions::natural_spline());
    // Extrapolation is allowed here for the same reason as for the row splines.
    along_y.set_allow_extrapolation(true);
    return along_y.value(vy);
}

void BicubicSpline::reject(double vx, double vy) const {
    detail::reject_grid_point(x_, y_, vx, vy, std::source_location::current());
}

}  // namespace kestrone
