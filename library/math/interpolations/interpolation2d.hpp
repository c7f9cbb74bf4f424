#pragma once
// Two-dimensional interpolation behind an interface, for the volatility
// structures that hold one as an owned object, and the grid choice of the
// SABR cube's parameter surfaces.

#include <memory>
#include <span>
#include <variant>

#include "math/interpolations/backwardflatlinear.hpp"
#include "math/interpolations/bilinear.hpp"
#include "math/matrix.hpp"

namespace kestrone {

class Interpolation2D {
  public:
    virtual ~Interpolation2D() = default;

    virtual double value(double x, double y) const = 0;
    virtual double x_min() const = 0;
    virtual double x_max() const = 0;
    virtual double y_min() const = 0;
    virtual double y_max() const = 0;
    // Inside the node ranges, both ends included; NaN is never in range.
    virtual bool is_in_range(double x, double y) const = 0;
    virtual void set_allow_extrapolation(bool allow) = 0;

  protected:
    Interpolation2D() = default;
    Interpolation2D(const Interpolation2D&) = default;
    Interpolation2D& operator=(const Interpolation2D&) = default;
};

// Bilinear, with the range rule of its own flag.
class BilinearInterpolation2D : public Interpolation2D {
  public:
    explicit BilinearInterpolation2D(BilinearInterpolation interpolation)
        : interpolation_(std::move(interpolation)) {}

    double value(double x, double y) const override { return interpolation_.value(x, y); }
    double x_min() const override { return interpolation_.x().front(); }
    double x_max() const override { return interpolation_.x().back(); }
    double y_min() const override { return interpolation_.y().front(); }
    double y_max() const override { return interpolation_.y().back(); }
    bool is_in_range(double x, double y) const override;
    void set_allow_extrapolation(bool allow) override {
        interpolation_.set_allow_extrapolation(allow);
    }

    const BilinearInterpolation& interpolation() const noexcept { return interpolation_; }

  protected:
    BilinearInterpolation interpolation_;
};

// Bilinear with flat extrapolation in both directions.
class FlatBilinearInterpolation2D final : public BilinearInterpolation2D {
  public:
    using BilinearInterpolation2D::BilinearInterpolation2D;
    double value(double x, double y) const override { return interpolation_.value_clamped(x, y); }
};

// The grid interpolation of a matrix with one row per first coordinate and
// one column per second coordinate. Backward-flat linear runs with x = first;
// bilinear with x = second. Both are evaluated here by (first, second).
class GridInterpolation {
  public:
    using Kind = std::variant<BilinearInterpolation, BackwardFlatLinearInterpolation>;
    explicit GridInterpolation(Kind kind) : kind_(std::move(kind)) {}

    double value(double first, double second) const;
    double value_clamped(double first, double second) const;

    const Kind& kind() const noexcept { return kind_; }

  private:
    Kind kind_;
};

GridInterpolation make_interpolation_2d(std::span<const double> first,
                                        std::span<const double> second, const Matrix& matrix,
                                        bool allow_extrapolation, bool backward_flat);

}  // namespace kestrone
