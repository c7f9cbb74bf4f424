#pragma once
// Log-linear interpolation: linear in ln y, so the function stays positive.
// Only ln y is kept; the inner linear interpolation always extrapolates, and
// this object's own flag governs the range.

#include <cmath>
#include <cstddef>
#include <span>
#include <vector>

#include "math/interpolations/linear.hpp"

namespace kestrone {

class LogLinearInterpolation {
  public:
    // Every y must be positive (checked first, before the length), then the
    // linear checks run on (x, ln y).
    LogLinearInterpolation(std::vector<double> x, std::vector<double> y);

    // Rebuilds on new nodes in the storage already held, with the
    // constructor's checks made before anything is written; see
    // `LinearInterpolation::assign`.
    void assign(std::span<const double> x, std::span<const double> y);

    void check_point(double v) const {
        if (!point_is_acceptable(linear_.x(), allow_extrapolation_, v)) [[unlikely]]
            reject(v);
    }

    double value(double v) const {
        check_point(v);
        return std::exp(linear_.unchecked_value(v));
    }
    // The value times the slope of ln y on the segment.
    double derivative(double v) const {
        check_point(v);
        const std::size_t i = locate(linear_.x(), v);
        const double slope = linear_.slopes()[i];
        return std::exp(linear_.y()[i] + (v - linear_.x()[i]) * slope) * slope;
    }

    const std::vector<double>& x() const noexcept { return linear_.x(); }
    // ln y at the nodes.
    const std::vector<double>& log_y() const noexcept { return linear_.y(); }
    const LinearInterpolation& linear() const noexcept { return linear_; }

    bool allow_extrapolation() const noexcept { return allow_extrapolation_; }
    void set_allow_extrapolation(bool allow) noexcept { allow_extrapolation_ = allow; }

  private:
    [[noreturn, gnu::cold]] void reject(double v) const;

    // The values ln y was taken of: a rebuild on the same abscissae takes
    // the logarithm of the values that changed only (a bootstrap trial
    // moves one node).
    std::vector<double> y_;
    LinearInterpolation linear_;
    bool allow_extrapolation_ = false;
};

struct LogLinear {
    using interpolation_type = LogLinearInterpolation;
    static constexpr std::size_t required_points = 2;
    static constexpr bool global = false;

    LogLinearInterpolation interpolate(std::span<const double> x, std::span<const double> y) const {
        return LogLinearInterpolation({x.begin(), x.end()}, {y.begin(), y.end()});
    }
    void reinterpolate(LogLinearInterpolation& target, std::span<const double> x,
                       std::span<const double> y) const {
        target.assign(x, y);
    }
};

}  // namespace kestrone
