#pragma once
// Bicubic spline over a grid: a natural cubic spline along x through each row
// of z, then, at every evaluation, a natural spline along y through the row
// splines' values. The column spline is built anew per call (one tridiagonal
// solve over the y nodes).

#include <vector>

#include "math/interpolations/cubic.hpp"

namespace kestrone {

class BicubicSpline {
  public:
    BicubicSpline(std::vector<double> x, std::vector<double> y,
                  const std::vector<std::vector<double>>& z);

    void check_point(double vx, double vy) const {
        if (!point_is_acceptable(x_, allow_extrapolation_, vx) ||
            !point_is_acceptable(y_, allow_extrapolation_, vy)) [[unlikely]]
            reject(vx, vy);
    }

    double value(double vx, double vy) const;

    const std::vector<double>& x() const noexcept { return x_; }
    const std::vector<double>& y() const noexcept { return y_; }
    // One natural spline along x per y node; each extrapolates.
    const std::vector<CubicInterpolation>& row_splines() const noexcept { return row_splines_; }

    bool allow_extrapolation() const noexcept { return allow_extrapolation_; }
    void set_allow_extrapolation(bool allow) noexcept { allow_extrapolation_ = allow; }

  private:
    [[noreturn, gnu::cold]] void reject(double vx, double vy) const;

    std::vector<double> x_;
    std::vector<double> y_;
    std::vector<CubicInterpolation> row_splines_;
    bool allow_extrapolation_ = false;
};

}  // namespace kestrone
