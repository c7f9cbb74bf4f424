#pragma once
// Bilinear interpolation of z over a grid of x and y nodes: z[j][i] is the
// value at (x[i], y[j]). Evaluation is two bisections and a weighted mean of
// the four corners of the cell; outside the grid (when allowed) the end cells
// continue.

#include <cstddef>
#include <source_location>
#include <string_view>
#include <vector>

#include "math/interpolations/interpolation.hpp"

namespace kestrone {

class BilinearInterpolation {
  public:
    BilinearInterpolation(std::vector<double> x, std::vector<double> y,
                          std::vector<std::vector<double>> z);

    void check_point(double vx, double vy) const {
        if (!point_is_acceptable(x_, allow_extrapolation_, vx) ||
            !point_is_acceptable(y_, allow_extrapolation_, vy)) [[unlikely]]
            reject(vx, vy);
    }

    double value(double vx, double vy) const {
        check_point(vx, vy);
        const std::size_t i = locate(x_, vx);
        const std::size_t j = locate(y_, vy);
        const double u = (vx - x_[i]) / (x_[i + 1] - x_[i]);
        const double t = (vy - y_[j]) / (y_[j + 1] - y_[j]);
        return (1 - u) * (1 - t) * z_[j][i] + u * (1 - t) * z_[j][i + 1] +
               (1 - u) * t * z_[j + 1][i] + u * t * z_[j + 1][i + 1];
    }
    // Flat extrapolation in both directions: the point is first moved onto
    // the grid.
    double value_clamped(double vx, double vy) const;

    const std::vector<double>& x() const noexcept { return x_; }
    const std::vector<double>& y() const noexcept { return y_; }
    const std::vector<std::vector<double>>& z() const noexcept { return z_; }

    bool allow_extrapolation() const noexcept { return allow_extrapolation_; }
    void set_allow_extrapolation(bool allow) noexcept { allow_extrapolation_ = allow; }

  private:
    [[noreturn, gnu::cold]] void reject(double vx, double vy) const;

    std::vector<double> x_;
    std::vector<double> y_;
    std::vector<std::vector<double>> z_;
    bool allow_extrapolation_ = false;
};

namespace detail {

// The grid checks of the bilinear kinds: each axis (at least 2 nodes, finite,
// strictly increasing; x first), then one row of z per y node and one finite
// value per x node in each row. `count_message` names the kind.
void check_grid(std::string_view count_message, const std::vector<double>& x,
                const std::vector<double>& y, const std::vector<std::vector<double>>& z,
                std::source_location where = std::source_location::current());

// The complaint of the two-dimensional pre-check: NaN first, then the range.
[[noreturn, gnu::cold]] void reject_grid_point(const std::vector<double>& x,
                                               const std::vector<double>& y, double vx, double vy,
                                               std::source_location where);

inline double clamp_to(const std::vector<double>& nodes, double v) noexcept {
    // NaN stays NaN, so the pre-check still reports it.
    const double low = v < nodes.front() ? nodes.front() : v;
    return nodes.back() < low ? nodes.back() : low;
}

}  // namespace detail

}  // namespace kestrone
