/*
 * Grid validation and error reporting shared by the bilinear kinds, plus the out-of-line members
 * of BilinearInterpolation. check_grid validates each axis, then the shape and finiteness of z,
 * reporting at the source location its caller passes. reject_grid_point is the cold path behind
 * check_point.
 */
#include "math/interpolations/bilinear.hpp"

#include <cmath>

#include "errors.hpp"

namespace kestrone {

namespace detail {

namespace {

// count_message receives the axis name and its size; for example, a 1-node x axis yields "needs at
// least 2 x points, got 1". Finiteness is tested before order, so a NaN is reported as non-finite
// rather than as an ordering failure.
void check_axis(std::string_view count_message, std::string_view name,
                const std::vector<double>& v, std::source_location where) {
    using kestrone::fail_at;
    if (v.size() < 2) fail_at(where, count_message, name, v.size());
    for (double e : v)
        if (!std::isfinite(e)) fail_at(where, "{} values must be finite, got {}", name, e);
    for (std::size_t i = 1; i < v.size(); ++i)
        if (!(v[i - 1] < v[i])) fail_at(where, "{} values must be strictly increasing", name);
}

}  // namespace

void check_grid(std::string_view count_message, const std::vector<double>& x,
                const std::vector<double>& y, const std::vector<std::vector<double>>& z,
                std::source_location where) {
    using kestrone::fail_at;
    check_axis(count_message, "x", x, where);
    check_axis(count_message, "y", y, where);
    // The row count is checked before any row's length is compared with x.
    if (z.size() != y.size())
        fail_at(where, "z must have one row per y node ({} rows vs {} y values)", z.size(),
                y.size());
    for (std::size_t j = 0; j < z.size(); ++j) {
        if (z[j].size() != x.size())
            fail_at(where, "z row {} must have one column per x node ({} vs {})", j,
                    z[j].size(), x.size());
        for (std::size_t i = 0; i < z[j].size(); ++i)
            if (!std::isfinite(z[j][i]))
                fail_at(where, "z values must be finite, got z[{}][{}] = {}", j, i, z[j][i]);
    }
}

void reject_grid_point(const std::vector<double>& x, const std::vector<double>& y, double vx,
                       double vy, std::source_location where) {
    // A NaN coordinate also fails the range test, so it is reported first to avoid a misleading
    // range message.
    if (std::isnan(vx) || std::isnan(vy))
        kestrone::fail_at(where, "interpolation cannot be evaluated at NaN");
    kestrone::fail_at(where,
                      "interpolation range is [{}, {}] x [{}, {}]: extrapolation at ({}, {}) not "
                      "allowed",
                      x.front(), x.back(), y.front(), y.back(), vx, vy);
}

}  // namespace detail

BilinearInterpolation::BilinearInterpolation(std::vector<double> x, std::vector<double> y,
                                             std::vector<std::vector<double>> z)
    : x_(std::move(x)), y_(std::move(y)), z_(std::move(z)) {
    detail::check_grid("bilinear interpolation needs at least 2 {} points, got {}", x_, y_, z_);
}

double BilinearInterpolation::value_clamped(double vx, double vy) const {
    return value(detail::clamp_to(x_, vx), detail::clamp_to(y_, vy));
}

void BilinearInterpolation::reject(double vx, double vy) const {
    detail::reject_grid_point(x_, y_, vx, vy, std::source_location::current());
}

}  // namespace kestrone
