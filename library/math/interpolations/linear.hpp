#pragma once
// Linear interpolation: straight lines between the nodes, with slopes and the
// running trapezoid integral tabulated once at construction.

#include <cstddef>
#include <source_location>
#include <span>
#include <vector>

#include "math/interpolations/interpolation.hpp"

namespace kestrone {

class LinearInterpolation {
  public:
    // Takes the nodes over; throws on invalid nodes (fewer than 2, unequal
    // lengths, non-finite values, x not strictly increasing).
    LinearInterpolation(std::vector<double> x, std::vector<double> y);

    // Rebuilds on copies of new nodes in the storage already held, so a
    // rebuild on no more nodes than before allocates nothing. The nodes are
    // checked before anything is written: a refused rebuild leaves the
    // interpolation as it was. The extrapolation flag is kept.
    void assign(std::span<const double> x, std::span<const double> y);

    // The checks every evaluation makes first: NaN, then the node range unless
    // extrapolation is allowed.
    void check_point(double v) const {
        if (!point_is_acceptable(x_, allow_extrapolation_, v)) [[unlikely]]
            reject(v);
    }

    double value(double v) const {
        check_point(v);
        return unchecked_value(v);
    }
    double derivative(double v) const {
        check_point(v);
        return unchecked_derivative(v);
    }
    // Integral from x[0] to v; negative below x[0].
    double primitive(double v) const {
        check_point(v);
        const std::size_t i = locate(x_, v);
        const double h = v - x_[i];
        return primitive_[i] + (0.5 * h * slopes_[i] + y_[i]) * h;
    }

    // Linear continuation on both sides whatever the flag: the end node's value
    // plus the distance times the end slope.
    double extrapolated_value(double v) const;

    // The end segment's formula at any non-NaN point, for holders that have
    // made their own checks.
    double unchecked_value(double v) const noexcept {
        const std::size_t i = locate(x_, v);
        return y_[i] + (v - x_[i]) * slopes_[i];
    }
    double unchecked_derivative(double v) const noexcept { return slopes_[locate(x_, v)]; }

    const std::vector<double>& x() const noexcept { return x_; }
    const std::vector<double>& y() const noexcept { return y_; }
    const std::vector<double>& slopes() const noexcept { return slopes_; }
    // The integral from x[0] to each node.
    const std::vector<double>& primitives() const noexcept { return primitive_; }

    bool allow_extrapolation() const noexcept { return allow_extrapolation_; }
    void set_allow_extrapolation(bool allow) noexcept { allow_extrapolation_ = allow; }

  private:
    friend class LogLinearInterpolation;
    [[noreturn, gnu::cold]] void reject(double v) const;
    // The constructor's checks, in its order.
    static void check_nodes(std::span<const double> x, std::span<const double> y,
                            std::source_location where = std::source_location::current());
    // Slopes and running integrals from x_ and y_.
    void tabulate();

    std::vector<double> x_;
    std::vector<double> y_;
    std::vector<double> slopes_;
    std::vector<double> primitive_;
    bool allow_extrapolation_ = false;
};

// The factory through which curves build their linear interpolation.
struct Linear {
    using interpolation_type = LinearInterpolation;
    static constexpr std::size_t required_points = 2;
    static constexpr bool global = false;

    LinearInterpolation interpolate(std::span<const double> x, std::span<const double> y) const {
        return LinearInterpolation({x.begin(), x.end()}, {y.begin(), y.end()});
    }
    void reinterpolate(LinearInterpolation& target, std::span<const double> x, std::span<const double> y) const {
        target.assign(x, y);
    }
};

}  // namespace kestrone
