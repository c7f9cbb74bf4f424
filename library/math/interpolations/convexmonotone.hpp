#pragma once
// Convex-monotone interpolation of forward rates. The nodes are read as
// discrete forwards: y[i] (i >= 1) is the average of the function over
// (x[i-1], x[i]]; y[0] is never read. Each section is an analytic shape (flat,
// linear, quadratic, or one of the convex-monotone shapes, optionally kept
// non-negative) whose average is the section's y, with its running integral.
//
// The shapes are held by value in a closed set of kinds, so evaluation is a
// bisection and one dispatch on the kind, with no heap object per section.

#include <cstddef>
#include <optional>
#include <span>
#include <type_traits>
#include <variant>
#include <vector>

#include "math/interpolations/interpolation.hpp"

namespace kestrone {

// In every shape s is the section width and u = (x - x_prev) / s; P0 is the
// integral from x[0] to the section's left end; fP and fN are the node
// forwards at the section's ends and fA the section's average; gP = fP - fA
// and gN = fN - fA.

struct FlatSectionHelper {
    double v, p0, x0;
    double value(double) const { return v; }
    double primitive(double x) const { return (x - x0) * v + p0; }
    double next_value() const { return v; }
};

struct LinearSectionHelper {
    double f_prev, p0, x_prev, gradient, f_next;
    double value(double x) const { return f_prev + (x - x_prev) * gradient; }
    double primitive(double x) const;
    double next_value() const { return f_next; }
};

// The quadratic with end values fP, fN and average fA.
struct QuadraticSectionHelper {
    QuadraticSectionHelper(double x_prev, double x_next, double f_prev, double f_next, double f_avg,
                           double p0);
    double value(double x) const;
    double primitive(double x) const;
    double next_value() const { return f_next; }

    double x_prev, s, a, b, c, f_next, p0;
};

// The quadratic kept at or above zero: when it would dip below, it is shifted
// up to touch zero and compressed onto both ends of the section, zero between.
struct PositiveQuadraticSectionHelper {
    PositiveQuadraticSectionHelper(double x_prev, double x_next, double f_prev, double f_next,
                                   double f_avg, double p0);
    double value(double x) const;
    double primitive(double x) const;
    double next_value() const { return f_next; }

    double x1, x2, x3, x4, a, b, c, p1, p2, f_next, big_s, r;
    bool split;
};

struct FlatThenQuadraticHelper {
    double x_prev, s, g_prev, g_next, f_avg, eta, p0;
    double value(double x) const;
    double primitive(double x) const;
    double next_value() const { return f_avg + g_next; }
};

struct QuadraticThenFlatHelper {
    double x_prev, s, g_prev, g_next, f_avg, eta, p0;
    double value(double x) const;
    double primitive(double x) const;
    double next_value() const { return f_avg + g_next; }
};

struct TwoQuadraticsHelper {
    TwoQuadraticsHelper(double x_prev, double x_next, double g_prev, double g_next, double f_avg,
                        double eta, double p0);
    double value(double x) const;
    double primitive(double x) const;
    double next_value() const { return f_avg + g_next; }

    double x_prev, s, g_prev, g_next, f_avg, eta, p0, a;
};

// Two quadratics kept at or above zero: when their minimum fA + A would not be
// positive, the shape is shifted up and compressed onto both ends, zero between.
struct PositiveTwoQuadraticsHelper {
    PositiveTwoQuadraticsHelper(double x_prev, double x_next, double g_prev, double g_next,
                                double f_avg, double eta, double p0);
    double value(double x) const;
    double primitive(double x) const;
    double next_value() const { return f_avg + g_next; }

    double x_prev, s, g_prev, g_next, f_avg, eta, p0, a, r, x2, x3;
    bool split;

  private:
    double left(double u) const;
    double right(double u) const;
    double left_primitive(double scale, double v) const;
    double right_primitive(double scale, double v) const;
};

// Every shape but the blend.
using SectionShape =
    std::variant<FlatSectionHelper, LinearSectionHelper, QuadraticSectionHelper,
                 PositiveQuadraticSectionHelper, FlatThenQuadraticHelper, QuadraticThenFlatHelper,
                 TwoQuadraticsHelper, PositiveTwoQuadraticsHelper>;

// q times the quadratic shape plus (1 - q) times the convex-monotone one.
struct BlendedSectionHelper {
    SectionShape quadratic;
    SectionShape convex_monotone;
    double q;
    double value(double x) const;
    double primitive(double x) const;
    double next_value() const;
};

// One section of the interpolation: a shape or a blend of two.
class SectionHelper {
  public:
    template <class Shape>
        requires(!std::is_same_v<Shape, SectionShape>)
    explicit SectionHelper(Shape shape) : kind_(std::move(shape)) {}
    explicit SectionHelper(const SectionShape& shape)
        : kind_(std::visit([](const auto& h) -> Kind { return h; }, shape)) {}

    double value(double x) const;
    double primitive(double x) const;
    double next_value() const;

    using Kind = std::variant<FlatSectionHelper, LinearSectionHelper, QuadraticSectionHelper,
                              PositiveQuadraticSectionHelper, FlatThenQuadraticHelper,
                              QuadraticThenFlatHelper, TwoQuadraticsHelper,
                              PositiveTwoQuadraticsHelper, BlendedSectionHelper>;
    const Kind& kind() const noexcept { return kind_; }

  private:
    Kind kind_;
};

// Sections already fixed by a previous interpolation of a growing curve.
struct ExistingHelpers {
    std::size_t count;
    // The right-end value of the last of them.
    double next_value;
};

class ConvexMonotoneInterpolation {
  public:
    ConvexMonotoneInterpolation(std::vector<double> x, std::vector<double> y, double quadraticity,
                                double monotonicity, bool force_positive,
                                bool flat_last_section = false,
                                std::optional<ExistingHelpers> existing = std::nullopt);

    // Rebuilds as a fresh, final interpolation (no settled sections, no flat
    // last section) on new nodes, in the storage already held, with the
    // constructor's checks made before anything is written; see
    // `LinearInterpolation::assign`.
    void assign(std::span<const double> x, std::span<const double> y, double quadraticity,
                double monotonicity, bool force_positive);

    // The local bootstrap's growing window: the first window (localisation + 1
    // nodes) is built afresh; later ones continue from the node forward where
    // the previous window's settled sections end. Every window but the final
    // one ends with a flat section.
    static ConvexMonotoneInterpolation new_local(std::vector<double> x, std::vector<double> y,
                                                 std::size_t localisation,
                                                 const ConvexMonotoneInterpolation* previous,
                                                 std::size_t final_size, double quadraticity,
                                                 double monotonicity, bool force_positive);

    void check_point(double v) const {
        if (!point_is_acceptable(x_, allow_extrapolation_, v)) [[unlikely]]
            reject(v);
    }

    double value(double v) const {
        check_point(v);
        return helper_at(v).value(v);
    }
    // Integral from x[0] to v.
    double primitive(double v) const {
        check_point(v);
        return helper_at(v).primitive(v);
    }

    const std::vector<double>& x() const noexcept { return x_; }
    const std::vector<SectionHelper>& section_helpers() const noexcept { return section_helpers_; }
    const SectionHelper& extrapolation_helper() const noexcept { return extrapolation_helper_; }
    bool flat_last_section() const noexcept { return flat_last_section_; }

    bool allow_extrapolation() const noexcept { return allow_extrapolation_; }
    void set_allow_extrapolation(bool allow) noexcept { allow_extrapolation_ = allow; }

  private:
    // A node belongs to the section on its right; the last node and beyond to
    // the extrapolation shape.
    const SectionHelper& helper_at(double v) const {
        if (v >= x_.back()) return extrapolation_helper_;
        return section_helpers_[locate(x_, v)];
    }
    [[noreturn, gnu::cold]] void reject(double v) const;
    static void check_nodes(std::span<const double> x, std::span<const double> y, double quadraticity,
                            double monotonicity, const std::optional<ExistingHelpers>& existing);
    // The sections over x_ and y, appended to the (empty) section list.
    void build_sections(std::span<const double> y, double quadraticity, double monotonicity,
                        bool force_positive, bool flat_last_section,
                        const std::optional<ExistingHelpers>& existing);

    std::vector<double> x_;
    std::vector<SectionHelper> section_helpers_;
    SectionHelper extrapolation_helper_;
    bool allow_extrapolation_ = false;
    bool flat_last_section_ = false;
};

struct ConvexMonotone {
    using interpolation_type = ConvexMonotoneInterpolation;
    static constexpr std::size_t required_points = 2;
    static constexpr bool global = true;

    double quadraticity = 0.3;
    double monotonicity = 0.7;
    bool force_positive = true;

    ConvexMonotoneInterpolation interpolate(std::span<const double> x,
                                            std::span<const double> y) const {
        return ConvexMonotoneInterpolation({x.begin(), x.end()}, {y.begin(), y.end()}, quadraticity,
                                           monotonicity, force_positive);
    }
    void reinterpolate(ConvexMonotoneInterpolation& target, std::span<const double> x,
                       std::span<const double> y) const {
        target.assign(x, y, quadraticity, monotonicity, force_positive);
    }

    ConvexMonotoneInterpolation local_interpolate(std::span<const double> x,
                                                  std::span<const double> y,
                                                  std::size_t localisation,
                                                  const ConvexMonotoneInterpolation* previous,
                                                  std::size_t final_size) const {
        return ConvexMonotoneInterpolation::new_local({x.begin(), x.end()}, {y.begin(), y.end()},
                                                      localisation, previous, final_size,
                                                      quadraticity, monotonicity, force_positive);
    }
};

}  // namespace kestrone
