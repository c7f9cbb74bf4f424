#pragma once
// Backward-flat interpolation: on (x[i-1], x[i]] the function is y[i]. The
// running integral to each node is tabulated, so integrating the step function
// costs one bisection and a multiply-add.

#include <algorithm>
#include <cstddef>
#include <span>
#include <vector>

#include "math/interpolations/interpolation.hpp"

namespace kestrone {

class BackwardFlatInterpolation {
  public:
    // A single node is allowed.
    BackwardFlatInterpolation(std::vector<double> x, std::vector<double> y);

    // Rebuilds on new nodes in the storage already held, with the
    // constructor's checks made before anything is written; see
    // `LinearInterpolation::assign`.
    void assign(std::span<const double> x, std::span<const double> y);

    // The node checks shared with other step-function holders: equal
    // lengths, at least `minimum` nodes, finite values, x strictly increasing.
    static void check_nodes(std::span<const double> x, std::span<const double> y,
                            std::size_t minimum);

    void check_point(double v) const {
        if (!point_is_acceptable(x_, allow_extrapolation_, v)) [[unlikely]]
            reject(v);
    }

    // The y of the first node at or after v; y[0] at or below x[0] and y[n-1]
    // past the last node.
    double value(double v) const {
        check_point(v);
        return y_[std::min(count_below(x_, v), y_.size() - 1)];
    }

    // Integral from x[0] to v. Left of x[0] the first segment's level y[1]
    // continues, although `value` there gives y[0]: the integral keeps the
    // slope it has just right of x[0].
    double primitive(double v) const {
        check_point(v);
        if (x_.size() == 1) return (v - x_[0]) * y_[0];
        const std::size_t i = locate(x_, v);
        return primitive_[i] + (v - x_[i]) * y_[i + 1];
    }

    const std::vector<double>& x() const noexcept { return x_; }
    const std::vector<double>& y() const noexcept { return y_; }
    const std::vector<double>& primitives() const noexcept { return primitive_; }

    bool allow_extrapolation() const noexcept { return allow_extrapolation_; }
    void set_allow_extrapolation(bool allow) noexcept { allow_extrapolation_ = allow; }

  private:
    [[noreturn, gnu::cold]] void reject(double v) const;
    void tabulate();

    std::vector<double> x_;
    std::vector<double> y_;
    std::vector<double> primitive_;
    bool allow_extrapolation_ = false;
};

struct BackwardFlat {
    using interpolation_type = BackwardFlatInterpolation;
    static constexpr std::size_t required_points = 1;
    static constexpr bool global = false;

    BackwardFlatInterpolation interpolate(std::span<const double> x,
                                          std::span<const double> y) const {
        return BackwardFlatInterpolation({x.begin(), x.end()}, {y.begin(), y.end()});
    }
    void reinterpolate(BackwardFlatInterpolation& target, std::span<const double> x,
                       std::span<const double> y) const {
        target.assign(x, y);
    }
};

}  // namespace kestrone
