#pragma once
// Piecewise cubic interpolation with a continuous first derivative. Each
// segment's cubic runs between the two nodes with prescribed slopes there; the
// variants differ in how those node slopes are chosen (five local schemes or a
// global spline under boundary conditions), optionally clipped by the Hyman
// filter so that monotone data stay monotone. Coefficients are computed once;
// evaluation is a bisection and a Horner step.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "math/interpolations/interpolation.hpp"

namespace kestrone {

enum class CubicDerivativeApprox : std::uint8_t {
    Parabolic = 0,
    Kruger = 1,
    FritschButland = 2,
    Harmonic = 3,
    Akima = 4,
    Spline = 5,
};

// Only the `Spline` approximation reads the boundary conditions.
enum class CubicBoundaryCondition : std::uint8_t {
    SecondDerivative = 0,
    FirstDerivative = 1,
    NotAKnot = 2,
    Lagrange = 3,
};

struct CubicOptions {
    // Value of the left condition (y'' or y' at x[0]); ignored by the others.
    double left_value = 0.0;
    double right_value = 0.0;
    CubicDerivativeApprox derivative_approx = CubicDerivativeApprox::Kruger;
    CubicBoundaryCondition left_condition = CubicBoundaryCondition::SecondDerivative;
    CubicBoundaryCondition right_condition = CubicBoundaryCondition::SecondDerivative;
    bool monotonic = false;

    // The natural spline: y'' = 0 at both ends.
    static CubicOptions natural_spline() {
        return {0.0, 0.0, CubicDerivativeApprox::Spline, CubicBoundaryCondition::SecondDerivative,
                CubicBoundaryCondition::SecondDerivative, false};
    }
};

class CubicInterpolation {
  public:
    CubicInterpolation(std::vector<double> x, std::vector<double> y, const CubicOptions& options);

    // Rebuilds on new nodes in the storage already held, under the same
    // options, with the constructor's checks made before anything is
    // written; see `LinearInterpolation::assign`. The local slope schemes
    // allocate nothing once the storage has grown; the spline solves its
    // system in fresh storage.
    void assign(std::span<const double> x, std::span<const double> y);

    void check_point(double v) const {
        if (!point_is_acceptable(x_, allow_extrapolation_, v)) [[unlikely]]
            reject(v);
    }

    double value(double v) const {
        check_point(v);
        const std::size_t i = locate(x_, v);
        const double h = v - x_[i];
        return ((d_[i] * h + c_[i]) * h + b_[i]) * h + y_[i];
    }
    double derivative(double v) const {
        check_point(v);
        const std::size_t i = locate(x_, v);
        const double h = v - x_[i];
        return (3.0 * d_[i] * h + 2.0 * c_[i]) * h + b_[i];
    }

    // Node derivatives of the five local schemes from the segment widths dx
    // and slopes s (n - 1 each; Akima needs n >= 4, the others n >= 2).
    static std::vector<double> approximate_derivatives(CubicDerivativeApprox approx,
                                                       std::span<const double> dx,
                                                       std::span<const double> s);
    // The same into t, resized to n.
    static void approximate_derivatives_into(CubicDerivativeApprox approx, std::span<const double> dx,
                                             std::span<const double> s, std::vector<double>& t);
    // Node derivatives of the spline under the options' boundary conditions;
    // throws when the conditions need more nodes or the system is singular.
    static std::vector<double> spline_derivatives(const CubicOptions& options,
                                                  std::span<const double> x,
                                                  std::span<const double> y,
                                                  std::span<const double> dx,
                                                  std::span<const double> s);
    // Clips the node derivatives t in place so that the cubic keeps the
    // monotonicity of the data.
    static void hyman_filter(std::vector<double>& t, std::span<const double> dx,
                             std::span<const double> s);

    const std::vector<double>& x() const noexcept { return x_; }
    const std::vector<double>& y() const noexcept { return y_; }
    // Per segment i, with h = x - x[i]: y[i] + b[i] h + c[i] h^2 + d[i] h^3.
    const std::vector<double>& b() const noexcept { return b_; }
    const std::vector<double>& c() const noexcept { return c_; }
    const std::vector<double>& d() const noexcept { return d_; }
    const CubicOptions& options() const noexcept { return options_; }

    bool allow_extrapolation() const noexcept { return allow_extrapolation_; }
    void set_allow_extrapolation(bool allow) noexcept { allow_extrapolation_ = allow; }

  private:
    [[noreturn, gnu::cold]] void reject(double v) const;
    // The constructor's checks, in its order.
    void check_nodes(std::span<const double> x, std::span<const double> y) const;
    // Widths, slopes and node derivatives of new nodes into the scratch
    // vectors; writes nothing else, so a failure leaves the interpolation
    // as it was.
    void compute_node_derivatives(std::span<const double> x, std::span<const double> y);
    // The coefficients from the scratch vectors.
    void tabulate();

    std::vector<double> x_;
    std::vector<double> y_;
    std::vector<double> b_;
    std::vector<double> c_;
    std::vector<double> d_;
    // Scratch of the last build (segment widths, slopes, node derivatives),
    // kept so that a rebuild reuses its storage.
    std::vector<double> dx_;
    std::vector<double> s_;
    std::vector<double> t_;
    CubicOptions options_;
    bool allow_extrapolation_ = false;
};

// Solves a tridiagonal system by elimination without pivoting: sub-diagonal
// `l` (l[i-1] multiplies t[i-1] in row i), diagonal `m`, super-diagonal `u`,
// right side `r`. Throws on an exactly zero pivot; a NaN pivot is carried.
std::vector<double> solve_tridiagonal(const std::vector<double>& l, const std::vector<double>& m,
                                      const std::vector<double>& u, const std::vector<double>& r);

// The factory of the curves: Kruger slopes, no monotonicity filter.
struct Cubic {
    using interpolation_type = CubicInterpolation;
    static constexpr std::size_t required_points = 2;
    static constexpr bool global = true;

    CubicInterpolation interpolate(std::span<const double> x, std::span<const double> y) const {
        return CubicInterpolation({x.begin(), x.end()}, {y.begin(), y.end()}, CubicOptions{});
    }
    void reinterpolate(CubicInterpolation& target, std::span<const double> x, std::span<const double> y) const {
        target.assign(x, y);
    }
};

}  // namespace kestrone
