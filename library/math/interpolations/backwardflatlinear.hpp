#pragma once
// Interpolation over a grid that is backward-flat in x and linear in y: on
// (x[i-1], x[i]] the column of x[i] is used, interpolated linearly in y.

#include <algorithm>
#include <cstddef>
#include <vector>

#include "math/interpolations/bilinear.hpp"

namespace kestrone {

class BackwardFlatLinearInterpolation {
  public:
    BackwardFlatLinearInterpolation(std::vector<double> x, std::vector<double> y,
                                    std::vector<std::vector<double>> z);

    void check_point(double vx, double vy) const {
        if (!point_is_acceptable(x_, allow_extrapolation_, vx) ||
            !point_is_acceptable(y_, allow_extrapolation_, vy)) [[unlikely]]
            reject(vx, vy);
    }

    double value(double vx, double vy) const {
        check_point(vx, vy);
        // The first node at or after vx; the last one past the grid.
        const std::size_t i = std::min(count_below(x_, vx), x_.size() - 1);
        const std::size_t j = locate(y_, vy);
        const double t = (vy - y_[j]) / (y_[j + 1] - y_[j]);
        return (1 - t) * z_[j][i] + t * z_[j + 1][i];
    }
    // Flat extrapolation in both directions.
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

}  // namespace kestrone
