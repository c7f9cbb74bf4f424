/*
 * Builds a convex-monotone curve over sections (x[i-1], x[i]] whose averages are y[i]; y[0] is
 * only checked for finiteness. build_sections derives a forward at each node from the neighbouring
 * averages. It then gives each section a shape whose mean over the section is y[i]: linear,
 * quadratic, flat-then-quadratic, quadratic-then-flat, two quadratics, their positive variants, or
 * a blend weighted by quadraticity. Each shape carries p0, the integral up to its start, so
 * primitives join across sections. The constructor and assign check the nodes before building, and
 * new_local grows a curve window by window, pinning one node forward to the previous curve's
 * value.
 */
#include "math/interpolations/convexmonotone.hpp"

#include <algorithm>
#include <cmath>

#include "errors.hpp"

namespace kestrone {

namespace {

// Positions inside the pieces of a positive shape squeezed onto the ends of
// its section. A zero section average squeezes both pieces to single points,
// the section's ends, where the division by r would give 0 / 0.
inline double squeezed_left(double u, double r) { return r > 0 ? u / r : 0.0; }
// These map a point of the squeezed left or right piece back to unit-section coordinates. With r =
// 0.5, u = 0.25 becomes 0.5 on the left, and u = 0.75 becomes 0.5 on the right.
inline double squeezed_right(double u, double r) { return r > 0 ? 1 - (1 - u) / r : 1.0; }

}  // namespace

// ---- section shapes -------------------------------------------------------------

double LinearSectionHelper::primitive(double x) const {
    // The exact integral of the straight line from f_prev with slope gradient, added to the
    // section's starting primitive.
    const double h = x - x_prev;
    return p0 + h * (f_prev + 0.5 * gradient * h);
}

QuadraticSectionHelper::QuadraticSectionHelper(double x_prev_, double x_next, double f_prev,
                                               double f_next_, double f_avg, double p0_)
    : x_prev(x_prev_),
      s(x_next - x_prev_),
      a(3 * f_prev + 3 * f_next_ - 6 * f_avg),
      b(-(4 * f_prev + 2 * f_next_ - 6 * f_avg)),
      c(f_prev),
      f_next(f_next_),
      p0(p0_) {}

double QuadraticSectionHelper::value(double x) const {
    const double u = (x - x_prev) / s;
    return a * u * u + b * u + c;
}

double QuadraticSectionHelper::primitive(double x) const {
    const double u = (x - x_prev) / s;
    // s times the integral of the quadratic from 0 to u; at u = 1 it adds s f_avg.
    return p0 + s * u * (a / 3 * u * u + b / 2 * u + c);
}

// Starts from the same quadratic as QuadraticSectionHelper. When split is set, a shifted quadratic
// that touches zero at its vertex is compressed onto the two ends of the section, with zero
// between. The compression r is chosen so the section's average stays f_avg.
PositiveQuadraticSectionHelper::PositiveQuadraticSectionHelper(double x_prev, double x_next,
                                                               double f_prev, double f_next_,
                                                               double f_avg, double p0)
    : x1(x_prev),
      x2(0),
      x3(0),
      x4(x_next),
      a(3 * f_prev + 3 * f_next_ - 6 * f_avg),
      b(-(4 * f_prev + 2 * f_next_ - 6 * f_avg)),
      c(f_prev),
      p1(p0),
      p2(0),
      f_next(f_next_),
      big_s(x_next - x_prev),
      r(1),
      split(false) {
    // Real roots: the quadratic may dip below zero. `shift` is the average of
    // the quadratic with the same end values that just touches zero at its
    // vertex; only an average below it dips below zero inside the section.
    // At or above it the quadratic is already non-negative there, and the
    // compression below (by fA / shift > 1) would break the section's average,
    // so it is kept as it is.
    if (b * b > 4 * a * c) {
        const double bv = -24 * (f_prev + f_next_);
        // bv^2 - 576 (fP^2 + fP fN + fN^2) reduces to 576 fP fN. Taken as the
        // difference it cancels to a rounding error of either sign when one
        // end forward is 0 (exactly where force_positive has floored it), and
        // a negative one would leave the dipping quadratic unsplit.
        const double dv = 576 * (f_prev * f_next_);
        // shift is the smaller root of the touching condition, solved for the average. For f_prev
        // = f_next = 1: bv = -48, dv = 576, shift = (48 - 24)/72 = 1/3. The quadratic 4u^2 - 4u +
        // 1 = (2u - 1)^2 then touches zero at u = 0.5.
        const double shift = dv >= 0 ? (-bv - std::sqrt(dv)) / 72 : 0.0;
        if (dv >= 0 && f_avg < shift) {
            a = 3 * f_prev + 3 * f_next_ - 6 * shift;
            b = -(4 * f_prev + 2 * f_next_ - 6 * shift);
            // The vertex in the unit section, where the shifted quadratic is 0.
            const double w = -b / (2 * a);
            // The shifted quadratic averages shift over a width big_s = S r, so its pieces
            // contribute S r shift = S f_avg, the section's integral. With shift = 1/3 and f_avg =
            // 0.1, r = 0.3, and the two pieces cover 30% of the section.
            r = f_avg / shift;
            big_s = (x4 - x1) * r;
            x2 = x1 + w * big_s;
            x3 = x4 - (1 - w) * big_s;
            // p2 is the primitive at x2; it is held flat across the zero gap up to x3.
            p2 = p1 + big_s * w * (a / 3 * w * w + b / 2 * w + c);
            split = true;
        }
    }
}

// In a split section, points left of x2 are stretched back onto the shifted quadratic's left half.
// Between x2 and x3 the value is zero, and from x3 on points are stretched onto the right half.
double PositiveQuadraticSectionHelper::value(double x) const {
    double u = (x - x1) / (x4 - x1);
    if (split) {
        if (x <= x2)
            u = squeezed_left(u, r);
        else if (x < x3)
            return 0.0;
        else
            u = squeezed_right(u, r);
    }
    return a * u * u + b * u + c;
}

double PositiveQuadraticSectionHelper::primitive(double x) const {
    double u = (x - x1) / (x4 - x1);
    if (split) {
        if (x < x2)
            u = squeezed_left(u, r);
        else if (x < x3)
            return p2;
        else
            u = squeezed_right(u, r);
    }
    // big_s is S when unsplit and S r when split. At x3 the right mapping gives u = w, so the
    // result equals p2 there; at x4 it adds S f_avg.
    return p1 + big_s * u * (a / 3 * u * u + b / 2 * u + c);
}

// Flat at f_prev up to eta, then a quadratic to f_next at u = 1. Its mean is f_avg exactly when
// eta = (2 gp + gn) / (gn - gp), the eta that build_sections passes.
double FlatThenQuadraticHelper::value(double x) const {
    const double u = (x - x_prev) / s;
    if (u <= eta) return f_avg + g_prev;
    const double d = u - eta;
    return f_avg + g_prev + (g_next - g_prev) * d * d / ((1 - eta) * (1 - eta));
}

// Once u passes eta, adds s times the integral of the quadratic part, (u - eta)^3 / 3 expanded.
double FlatThenQuadraticHelper::primitive(double x) const {
    const double u = (x - x_prev) / s;
    double result = p0 + s * (f_avg * u + g_prev * u);
    if (u > eta)
        result += s * (g_next - g_prev) / ((1 - eta) * (1 - eta)) *
                  ((u * u * u - eta * eta * eta) / 3 - eta * u * u + eta * eta * u);
    return result;
}

// A quadratic from f_prev at u = 0 to f_next at eta, flat afterwards. The mean is f_avg when eta =
// 3 gn / (gn - gp).
double QuadraticThenFlatHelper::value(double x) const {
    const double u = (x - x_prev) / s;
    if (u <= eta) {
        const double d = eta - u;
        return f_avg + g_next + (g_prev - g_next) * d * d / (eta * eta);
    }
    return f_avg + g_next;
}

double QuadraticThenFlatHelper::primitive(double x) const {
    const double u = (x - x_prev) / s;
    // k is the integral of (eta - t)^2 from 0 to min(u, eta).
    const double k = u <= eta ? u * u * u / 3 - eta * u * u + eta * eta * u : eta * eta * eta / 3;
    return p0 + s * (f_avg * u + g_next * u + (g_prev - g_next) / (eta * eta) * k);
}

// Two quadratics meet at their common vertex u = eta, with value f_avg + a. The section's mean is
// f_avg + 2a/3 + (eta gp + (1 - eta) gn)/3, so a = -0.5(eta gp + (1 - eta) gn) makes it exactly
// f_avg.
TwoQuadraticsHelper::TwoQuadraticsHelper(double x_prev_, double x_next, double g_prev_,
                                         double g_next_, double f_avg_, double eta_, double p0_)
    : x_prev(x_prev_),
      s(x_next - x_prev_),
      g_prev(g_prev_),
      g_next(g_next_),
      f_avg(f_avg_),
      eta(eta_),
      p0(p0_),
      a(-0.5 * (eta_ * g_prev_ + (1 - eta_) * g_next_)) {}

// eta reaches 0 or 1 only with monotonicity 1, when the section's average
// equals one of its end forwards: the quadratic on that side shrinks to the
// section's end, where it takes the end forward.

double TwoQuadraticsHelper::value(double x) const {
    const double u = (x - x_prev) / s;
    if (u <= eta) {
        if (eta == 0) return f_avg + g_prev;
        const double d = eta - u;
        return f_avg + a + (g_prev - a) * d * d / (eta * eta);
    }
    const double d = u - eta;
    return f_avg + a + (g_next - a) * d * d / ((1 - eta) * (1 - eta));
}

double TwoQuadraticsHelper::primitive(double x) const {
    const double u = (x - x_prev) / s;
    if (u <= eta) {
        if (eta == 0) return p0 + s * u * (f_avg + g_prev);
        // Left piece: u(eta^2 - eta u + u^2/3) / eta^2 is the integral of ((eta - t)/eta)^2 from 0
        // to u.
        return p0 + s * u * (f_avg + a + (g_prev - a) / (eta * eta) * (eta * eta - eta * u + u * u / 3));
    }
    // Right piece: the whole left piece, (g_prev - a) eta / 3 above the level, plus the cubic
    // growth (u - eta)^3 / 3 of the right quadratic.
    return p0 + s * (f_avg * u + a * u + (g_prev - a) * eta / 3 +
                     (g_next - a) / ((1 - eta) * (1 - eta)) *
                         (u * u * u / 3 - eta * u * u + eta * eta * u - eta * eta * eta / 3));
}

// The shift lifts the average to f_avg' = (eta f_prev + (1 - eta) f_next)/3. This makes the new
// vertex offset a equal to -f_avg', so the minimum f_avg' + a is exactly zero. The pieces are then
// squeezed onto the section's ends by r = f_avg / f_avg'. For eta = 0.5, f_prev = f_next = 1 and
// f_avg = 0.1: f_avg' = 1/3 and r = 0.3.
PositiveTwoQuadraticsHelper::PositiveTwoQuadraticsHelper(double x_prev_, double x_next,
                                                         double g_prev_, double g_next_,
                                                         double f_avg_, double eta_, double p0_)
    : x_prev(x_prev_),
      s(x_next - x_prev_),
      g_prev(g_prev_),
      g_next(g_next_),
      f_avg(f_avg_),
      eta(eta_),
      p0(p0_),
      a(-0.5 * (eta_ * g_prev_ + (1 - eta_) * g_next_)),
      r(0),
      x2(0),
      x3(0),
      split(false) {
    // The shape's minimum fA + A is not positive: shift it up and squeeze it
    // onto both ends of the section, with zero between.
    if (f_avg + a <= 0.0) {
        const double f_prev_value = g_prev + f_avg;
        const double f_next_value = g_next + f_avg;
        const double shift = (eta * f_prev_value + (1 - eta) * f_next_value) / 3 - f_avg;
        f_avg += shift;
        g_prev = f_prev_value - f_avg;
        g_next = f_next_value - f_avg;
        a = -0.5 * (eta * g_prev + (1 - eta) * g_next);
        const double period = s * shift / f_avg;
        // Never negative: with a zero average the shift is the whole new
        // average and the rounding of s * shift / fA' may overshoot s.
        const double adjusted = std::max(0.0, s - period);
        r = adjusted / s;
        x2 = x_prev + eta * adjusted;
        x3 = x_prev + s - (1 - eta) * adjusted;
        split = true;
    }
}

// When eta is 0 (here) or 1 (in right), that piece has no width. The guard returns the end forward
// instead of dividing by a zero width.
double PositiveTwoQuadraticsHelper::left(double u) const {
    if (eta == 0) return f_avg + g_prev;
    const double d = eta - u;
    return f_avg + a + (g_prev - a) * d * d / (eta * eta);
}

double PositiveTwoQuadraticsHelper::right(double u) const {
    if (eta == 1) return f_avg + g_next;
    const double d = u - eta;
    return f_avg + a + (g_next - a) * d * d / ((1 - eta) * (1 - eta));
}

// A split section maps points through the same squeezed coordinates as the positive quadratic,
// with zero between x2 and x3.
double PositiveTwoQuadraticsHelper::value(double x) const {
    const double u = (x - x_prev) / s;
    if (!split) return u <= eta ? left(u) : right(u);
    if (x <= x2) return left(squeezed_left(u, r));
    if (x < x3) return 0.0;
    return right(squeezed_right(u, r));
}

// The integral of the left (right) quadratic from u = 0 to v, times scale.
double PositiveTwoQuadraticsHelper::left_primitive(double scale, double v) const {
    if (eta == 0) return scale * v * (f_avg + g_prev);
    return scale * v * (f_avg + a + (g_prev - a) / (eta * eta) * (eta * eta - eta * v + v * v / 3));
}

// With eta == 1 the right piece has no width and adds nothing beyond the left piece's integral.
double PositiveTwoQuadraticsHelper::right_primitive(double scale, double v) const {
    const double rising = eta == 1 ? 0.0
                                   : (g_next - a) / ((1 - eta) * (1 - eta)) *
                                         (v * v * v / 3 - eta * v * v + eta * eta * v - eta * eta * eta / 3);
    return scale * (f_avg * v + a * v + (g_prev - a) * eta / 3 + rising);
}

double PositiveTwoQuadraticsHelper::primitive(double x) const {
    const double u = (x - x_prev) / s;
    if (!split) return p0 + (u <= eta ? left_primitive(s, u) : right_primitive(s, u));
    if (x <= x2) return p0 + left_primitive(s * r, squeezed_left(u, r));
    // The value is zero between x2 and x3, so the primitive stays at the full left piece's
    // integral, scaled by s r.
    if (x <= x3) return p0 + s * r * (f_avg * eta + a * eta + (g_prev - a) * eta / 3);
    return p0 + right_primitive(s * r, squeezed_right(u, r));
}

namespace {

// Dispatch over the shapes a blend can hold.
double shape_value(const SectionShape& p, double x) {
    return std::visit([x](const auto& h) { return h.value(x); }, p);
}
double shape_primitive(const SectionShape& p, double x) {
    return std::visit([x](const auto& h) { return h.primitive(x); }, p);
}
double shape_next_value(const SectionShape& p) {
    return std::visit([](const auto& h) { return h.next_value(); }, p);
}

}  // namespace

// Both parts have mean f_avg over the section and start from the same p0. So the q-weighted mix
// keeps the average, and its primitive is the same mix of the two primitives.
double BlendedSectionHelper::value(double x) const {
    return q * shape_value(quadratic, x) + (1 - q) * shape_value(convex_monotone, x);
}
double BlendedSectionHelper::primitive(double x) const {
    return q * shape_primitive(quadratic, x) + (1 - q) * shape_primitive(convex_monotone, x);
}
double BlendedSectionHelper::next_value() const {
    return q * shape_next_value(quadratic) + (1 - q) * shape_next_value(convex_monotone);
}

double SectionHelper::value(double x) const {
    return std::visit([x](const auto& h) { return h.value(x); }, kind_);
}
double SectionHelper::primitive(double x) const {
    return std::visit([x](const auto& h) { return h.primitive(x); }, kind_);
}
double SectionHelper::next_value() const {
    return std::visit([](const auto& h) { return h.next_value(); }, kind_);
}

// ---- the interpolation --------------------------------------------------

ConvexMonotoneInterpolation::ConvexMonotoneInterpolation(std::vector<double> x,
                                                         std::vector<double> y, double quadraticity,
                                                         double monotonicity, bool force_positive,
                                                         bool flat_last_section,
                                                         std::optional<ExistingHelpers> existing)
    : extrapolation_helper_(FlatSectionHelper{0, 0, 0}) {
    // x is checked before it is moved. extrapolation_helper_ starts as a placeholder, and
    // build_sections replaces it on both of its return paths.
    check_nodes(x, y, quadraticity, monotonicity, existing);
    x_ = std::move(x);
    build_sections(y, quadraticity, monotonicity, force_positive, flat_last_section, existing);
}

void ConvexMonotoneInterpolation::assign(std::span<const double> x, std::span<const double> y,
                                         double quadraticity, double monotonicity,
                                         bool force_positive) {
    // All checks come before any member changes.
    check_nodes(x, y, quadraticity, monotonicity, std::nullopt);
    x_.assign(x.begin(), x.end());
    section_helpers_.clear();
    flat_last_section_ = false;
    // The curve is rebuilt from scratch, with no pinned forward and no flat last section.
    build_sections(y, quadraticity, monotonicity, force_positive, false, std::nullopt);
}

void ConvexMonotoneInterpolation::check_nodes(std::span<const double> x, std::span<const double> y,
                                              double quadraticity, double monotonicity,
                                              const std::optional<ExistingHelpers>& existing) {
    const std::size_t n = x.size();
    KS_REQUIRE(n == y.size(), "x and y must have equal length ({} vs {})", n, y.size());
    KS_REQUIRE(monotonicity >= 0.0 && monotonicity <= 1.0,
               "monotonicity must lie between 0 and 1, got {}", monotonicity);
    KS_REQUIRE(quadraticity >= 0.0 && quadraticity <= 1.0,
               "quadraticity must lie between 0 and 1, got {}", quadraticity);
    KS_REQUIRE(n >= 2,
               "single point provided, not supported by convex monotone method as first point is "
               "ignored");
    for (double v : x) KS_REQUIRE(std::isfinite(v), "x values must be finite, got {}", v);
    for (double v : y) KS_REQUIRE(std::isfinite(v), "y values must be finite, got {}", v);
    for (std::size_t i = 1; i < n; ++i)
        KS_REQUIRE(x[i - 1] < x[i], "x values must be strictly increasing");
    // count must stay below n - 1; with 5 nodes, up to 3 existing helpers are accepted.
    KS_REQUIRE(!(existing && existing->count + 1 >= n),
               "too many existing helpers have been supplied");
}

void ConvexMonotoneInterpolation::build_sections(std::span<const double> y, double quadraticity,
                                                 double monotonicity, bool force_positive,
                                                 bool flat_last_section,
                                                 const std::optional<ExistingHelpers>& existing) {
    const std::size_t n = x_.size();
    // Two nodes make a single section, flat at its average y[1]; the same flat level serves for
    // extrapolation.
    if (n == 2) {
        section_helpers_.emplace_back(FlatSectionHelper{y[1], 0.0, x_[0]});
        extrapolation_helper_ = SectionHelper(FlatSectionHelper{y[1], 0.0, x_[0]});
        return;
    }
    flat_last_section_ = flat_last_section;

    // Node forwards: inside, the width-weighted mix of the two neighbouring
    // averages (or the end value of the settled sections); at the ends,
    // extrapolated so the end section keeps its average. Computed where
    // they are read, so a build allocates nothing beyond its sections.
    const auto inner_forward = [&](std::size_t i) {
        // The node where the previous curve's sections end takes that curve's end value, so the
        // two curves agree there.
        if (existing && existing->count == i) return existing->next_value;
        const double dp = x_[i] - x_[i - 1];
        const double dn = x_[i + 1] - x_[i];
        // Each average is weighted by the other section's width. With dp = 1, dn = 3, y[i] = 2 and
        // y[i+1] = 6, the forward is 0.25 * 6 + 0.75 * 2 = 3.
        return dp / (dp + dn) * y[i + 1] + dn / (dp + dn) * y[i];
    };
    // For example, y[1] = 2 and f(1) = 3 give f_first = 1.5.
    double f_first = 1.5 * y[1] - 0.5 * inner_forward(1);
    double f_last = 1.5 * y[n - 1] - 0.5 * inner_forward(n - 2);
    // Only the two end forwards are floored at zero; the inner ones are left as computed.
    if (force_positive) {
        if (f_first < 0) f_first = 0;
        if (f_last < 0) f_last = 0;
    }
    const auto f = [&](std::size_t i) {
        if (i == 0) return f_first;
        if (i == n - 1) return f_last;
        return inner_forward(i);
    };

    const double q = quadraticity;
    // b2 and b3 bound eta. Monotonicity 1 gives the full range [0, 1]; monotonicity 0 pins both
    // bounds to 0.5.
    const double b2 = (1 + monotonicity) / 2;
    const double b3 = (1 - monotonicity) / 2;
    double primitive = 0.0;
    // With flat_last_section the loop stops before the last section, which is added as a flat
    // section after the loop.
    const std::size_t end = flat_last_section ? n - 1 : n;
    section_helpers_.reserve(n - 1);

    for (std::size_t i = 1; i < end; ++i) {
        const double x_prev = x_[i - 1], x_next = x_[i];
        const double fp = f(i - 1), fn = f(i), fa = y[i];
        const double gp = fp - fa, gn = fn - fa;

        // If both end forwards lie within 1e-14 of the average, the section is the straight line
        // between them.
        if (std::fabs(gp) < 1e-14 && std::fabs(gn) < 1e-14) {
            section_helpers_.emplace_back(
                LinearSectionHelper{fp, primitive, x_prev, (fn - fp) / (x_next - x_prev), fn});
        } else {
            auto make_quadratic = [&](bool positive) -> SectionShape {
                if (positive) return PositiveQuadraticSectionHelper(x_prev, x_next, fp, fn, fa, primitive);
                return QuadraticSectionHelper(x_prev, x_next, fp, fn, fa, primitive);
            };
            auto make_two_quadratics = [&](double eta) -> SectionShape {
                if (force_positive)
                    return PositiveTwoQuadraticsHelper(x_prev, x_next, gp, gn, fa, eta, primitive);
                return TwoQuadraticsHelper(x_prev, x_next, gp, gn, fa, eta, primitive);
            };

            std::optional<SectionShape> quadratic;
            std::optional<SectionShape> convex_monotone;
            bool quadratic_region = false;
            // A quadratic is built whenever quadraticity is positive. Its positive variant is
            // built only under force_positive and the stated conditions on gp and gn.
            if (q > 0)
                quadratic = make_quadratic(force_positive && gp >= -2 * gn && gp > -0.5 * gn);
            if (q < 1) {
                // The quadratic's slopes at the two ends are proportional to -(2 gp + gn) and (gp
                // + 2 gn). It is therefore monotone over the section exactly when their product is
                // non-negative, that is, when gn lies between -2 gp and -0.5 gp. In that region it
                // is used alone, whatever the quadraticity.
                if ((gp > 0 && -2 * gp <= gn && gn <= -0.5 * gp) ||
                    (gp < 0 && -0.5 * gp <= gn && gn <= -2 * gp)) {
                    quadratic_region = true;
                    if (!quadratic) quadratic = make_quadratic(force_positive);
                } else if ((gp < 0 && gn > -2 * gp) || (gp > 0 && gn < -2 * gp)) {
                    // Flat start.
                    const double eta = (2 * gp + gn) / (gn - gp);
                    if (eta < b2)
                        convex_monotone = FlatThenQuadraticHelper{x_prev, x_next - x_prev, gp, gn,
                                                                  fa, eta, primitive};
                    else
                        convex_monotone = make_two_quadratics(b2);
                } else if ((gp > 0 && -0.5 * gp < gn && gn < 0) ||
                           (gp < 0 && 0 < gn && gn < -0.5 * gp)) {
                    // Flat end.
                    const double eta = 3 * gn / (gn - gp);
                    if (eta > b3)
                        convex_monotone = QuadraticThenFlatHelper{x_prev, x_next - x_prev, gp, gn,
                                                                  fa, eta, primitive};
                    else
                        convex_monotone = make_two_quadratics(b3);
                } else {
                    // Reached when gp and gn share a sign or one of them is zero. The vertex sits
                    // at gn / (gp + gn), clamped into [b3, b2]; for example, gp = 1 and gn = 3
                    // give 0.75.
                    double eta = gn / (gp + gn);
                    eta = std::max(std::min(eta, b2), b3);
                    convex_monotone = make_two_quadratics(eta);
                }
            }

            // The quadratic region overrides quadraticity. Otherwise a quadraticity of 1 or 0
            // picks a single shape, and values in between blend both.
            if (quadratic_region) {
                section_helpers_.emplace_back(std::move(*quadratic));
            } else if (q == 1) {
                KS_STOP_UNLESS(quadratic.has_value(),
                               "a quadratic helper is built whenever quadraticity is 1");
                section_helpers_.emplace_back(std::move(*quadratic));
            } else if (q == 0) {
                KS_STOP_UNLESS(convex_monotone.has_value(),
                               "a convex-monotone helper is built whenever quadraticity is 0");
                section_helpers_.emplace_back(std::move(*convex_monotone));
            } else {
                KS_STOP_UNLESS(quadratic.has_value(),
                               "a quadratic helper is built for a mixed quadraticity");
                KS_STOP_UNLESS(convex_monotone.has_value(),
                               "a convex-monotone helper is built for a mixed quadraticity");
                section_helpers_.emplace_back(
                    BlendedSectionHelper{std::move(*quadratic), std::move(*convex_monotone), q});
            }
        }
        // Each section adds its width times its average, so the next p0 is the exact integral so
        // far. Widths 1 and 2 with averages 3 and 4 give 11.
        primitive += y[i] * (x_next - x_prev);
    }

    // Past the last node the curve stays flat at the last section's end value.
    if (!flat_last_section) {
        const double v = section_helpers_.back().value(x_[n - 1]);
        extrapolation_helper_ = SectionHelper(FlatSectionHelper{v, primitive, x_[n - 1]});
    } else {
        // Here the last section and the extrapolation share the flat level y[n-1], starting at
        // x[n-2].
        section_helpers_.emplace_back(FlatSectionHelper{y[n - 1], primitive, x_[n - 2]});
        extrapolation_helper_ = SectionHelper(FlatSectionHelper{y[n - 1], primitive, x_[n - 2]});
    }
}

// The first window (localisation + 1 nodes) is built from scratch; later windows require previous.
// Every window shorter than final_size gets a flat last section.
ConvexMonotoneInterpolation ConvexMonotoneInterpolation::new_local(
    std::vector<double> x, std::vector<double> y, std::size_t localisation,
    const ConvexMonotoneInterpolation* previous, std::size_t final_size, double quadraticity,
    double monotonicity, bool force_positive) {
    const std::size_t size = x.size();
    const bool flat_last = size != final_size;
    if (size == localisation + 1)
        return ConvexMonotoneInterpolation(std::move(x), std::move(y), quadraticity, monotonicity,
                                           force_positive, flat_last);
    KS_REQUIRE(previous != nullptr,
               "a previous interpolation is required to grow the curve past the first "
               "localisation window");
    std::size_t count = previous->section_helpers_.size();
    // A flat last section of the previous curve is not counted, so the pinned node is where its
    // shaped sections end. For example, 4 sections ending in a flat one give count 3, and node 3
    // takes section 2's end value. A count of 0 pins nothing.
    if (previous->flat_last_section_) --count;
    std::optional<ExistingHelpers> existing;
    if (count > 0) existing = ExistingHelpers{count, previous->section_helpers_[count - 1].next_value()};
    return ConvexMonotoneInterpolation(std::move(x), std::move(y), quadraticity, monotonicity,
                                       force_positive, flat_last, existing);
}

void ConvexMonotoneInterpolation::reject(double v) const {
    detail::reject_point(x_, v, std::source_location::current());
}

}  // namespace kestrone
