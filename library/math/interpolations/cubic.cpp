/*
 * Computes slopes at the nodes of a piecewise cubic and turns them into per-segment coefficients.
 * The constructor and assign both run check_nodes, then compute_node_derivatives, then tabulate,
 * in that order. compute_node_derivatives fills the widths dx_ and chord slopes s_, takes node
 * slopes t_ either from the tridiagonal spline system or from one local scheme, and may clip them
 * with hyman_filter. tabulate reads x_, dx_, s_ and t_ to fill b_, c_ and d_, so it must come
 * after the nodes are stored.
 */
#include "math/interpolations/cubic.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "errors.hpp"

namespace kestrone {

namespace {

// FritschButland gives a node this magnitude when 2·min + max of its neighbouring slopes is zero
// but their product is not.
constexpr double max_double = std::numeric_limits<double>::max();

// Zero counts as positive, so clip of a zero slope returns +0.
double sign_of(double v) { return v < 0.0 ? -1.0 : 1.0; }

// Three-point estimate of the slope at the end node `e` of the two segments
// next to it: `near` is the segment touching the end, `far` the other one.
double three_point_end(double dx_near, double dx_far, double s_near, double s_far) {
    // Slope at the end of the parabola through the three end nodes; with widths 1 and 1, s_near =
    // 1 and s_far = 2, this gives (3·1 − 1·2)/2 = 0.5.
    return ((2.0 * dx_near + dx_far) * s_near - dx_near * s_far) / (dx_near + dx_far);
}

// Derivative at z0 of the cubic through (z0, f0) .. (z3, f3), from Newton's
// divided differences: p'(z0) = f[z0,z1] + f[z0,z1,z2](z0 - z1)
//                               + f[z0..z3](z0 - z1)(z0 - z2).
double end_derivative_of_cubic_through(const double z[4], const double f[4]) {
    // Check with f = z² on z = 0, 1, 2, 3: d01 = 1, d012 = 1, d0123 = 0, so the result is 1 + 1·(0
    // − 1) = 0. The other three nodes may come in any order, which the right Lagrange condition
    // uses by passing nodes in reverse.
    const double d01 = (f[1] - f[0]) / (z[1] - z[0]);
    const double d12 = (f[2] - f[1]) / (z[2] - z[1]);
    const double d23 = (f[3] - f[2]) / (z[3] - z[2]);
    const double d012 = (d12 - d01) / (z[2] - z[0]);
    const double d123 = (d23 - d12) / (z[3] - z[1]);
    const double d0123 = (d123 - d012) / (z[3] - z[0]);
    return d01 + d012 * (z[0] - z[1]) + d0123 * (z[0] - z[1]) * (z[0] - z[2]);
}

// Needs at least four nodes, as it reads s[0] to s[2] and s[n-4]. The loop sets only nodes with
// two segments on each side. The branches for equal slopes catch every case where a + b would be
// zero, so the final weighted average never divides by zero. Example with slopes 0, 1, 3, 4 around
// node 2: a = 1, b = 1, t = (1 + 3)/2 = 2.
void akima(std::vector<double>& t, std::span<const double> s) {
    using std::fabs;
    const std::size_t n = t.size();
    {
        const double a = fabs(s[1] - s[0]);
        const double b = fabs(2.0 * s[0] * s[1] - 4.0 * s[0] * s[0] * s[1]);
        const double den = a + b;
        t[0] = den == 0.0 ? s[0] : (a * 2.0 * s[0] * s[1] + b * s[0]) / den;
    }
    {
        const double a = fabs(s[2] - s[1]);
        const double b = fabs(s[0] - 2.0 * s[0] * s[1]);
        const double den = a + b;
        t[1] = den == 0.0 ? s[1] : (a * s[0] + b * s[1]) / den;
    }
    for (std::size_t i = 2; i + 2 < n; ++i) {
        if (s[i - 2] == s[i - 1] && s[i] != s[i + 1]) {
            t[i] = s[i - 1];
        } else if (s[i - 2] != s[i - 1] && s[i] == s[i + 1]) {
            t[i] = s[i];
        } else if (s[i] == s[i - 1]) {
            t[i] = s[i];
        } else if (s[i - 2] == s[i - 1]) {
            t[i] = (s[i - 1] + s[i]) / 2.0;
        } else {
            const double a = fabs(s[i + 1] - s[i]);
            const double b = fabs(s[i - 1] - s[i - 2]);
            t[i] = (a * s[i - 1] + b * s[i]) / (a + b);
        }
    }
    {
        const double a = fabs(2.0 * s[n - 2] * s[n - 3] - s[n - 2]);
        const double b = fabs(s[n - 3] - s[n - 4]);
        const double den = a + b;
        t[n - 2] = den == 0.0 ? s[n - 3] : (a * s[n - 3] + b * s[n - 2]) / den;
    }
    {
        const double a = fabs(4.0 * s[n - 2] * s[n - 2] * s[n - 3] - 2.0 * s[n - 2] * s[n - 3]);
        const double b = fabs(s[n - 2] - s[n - 3]);
        const double den = a + b;
        t[n - 1] = den == 0.0 ? s[n - 2] : (a * s[n - 2] + b * 2.0 * s[n - 2] * s[n - 3]) / den;
    }
}

}  // namespace

// Returns a fresh vector; the _into form lets the caller reuse storage.
std::vector<double> CubicInterpolation::approximate_derivatives(CubicDerivativeApprox approx,
                                                                std::span<const double> dx,
                                                                std::span<const double> s) {
    std::vector<double> t;
    approximate_derivatives_into(approx, dx, s, t);
    return t;
}

void CubicInterpolation::approximate_derivatives_into(CubicDerivativeApprox approx, std::span<const double> dx,
                                                      std::span<const double> s, std::vector<double>& t) {
    KS_STOP_UNLESS(!s.empty() && dx.size() == s.size(),
                   "node derivatives need one width per slope and at least one segment, got {} and {}",
                   dx.size(), s.size());
    // n is the node count, one more than the segment count.
    const std::size_t n = s.size() + 1;
    t.assign(n, 0.0);
    // A single segment has only its chord slope, so both ends get it.
    if (n == 2) {
        t[0] = t[1] = s[0];
        return;
    }
    // Taken before the switch because they need a second segment, which exists once n ≥ 3.
    const double l3 = three_point_end(dx[0], dx[1], s[0], s[1]);
    const double r3 = three_point_end(dx[n - 2], dx[n - 3], s[n - 2], s[n - 3]);

    switch (approx) {
        case CubicDerivativeApprox::Parabolic:
            // Each slope is weighted by the width of the other segment; with widths 1 and 3 and
            // slopes 1 and 2, t = (3·1 + 1·2)/4 = 1.25.
            for (std::size_t i = 1; i + 1 < n; ++i)
                t[i] = (dx[i] * s[i - 1] + dx[i - 1] * s[i]) / (dx[i - 1] + dx[i]);
            t[0] = l3;
            t[n - 1] = r3;
            break;
        case CubicDerivativeApprox::Kruger:
            // Harmonic mean of the neighbouring slopes, set to zero at a sign change or a flat
            // segment; slopes 1 and 3 give 2/(1 + 1/3) = 1.5.
            for (std::size_t i = 1; i + 1 < n; ++i) {
                if (s[i - 1] * s[i] < 0.0 || s[i - 1] == 0.0 || s[i] == 0.0)
                    t[i] = 0.0;
                else
                    t[i] = 2.0 / (1.0 / s[i - 1] + 1.0 / s[i]);
            }
            // Makes the end slope and its neighbour average to 1.5 times the end chord slope.
            t[0] = (3.0 * s[0] - t[1]) / 2.0;
            t[n - 1] = (3.0 * s[n - 2] - t[n - 2]) / 2.0;
            break;
        case CubicDerivativeApprox::FritschButland:
            // 3·lo·hi/(2·lo + hi), with lo the smaller slope; slopes 1 and 2 give 6/4 = 1.5.
            for (std::size_t i = 1; i + 1 < n; ++i) {
                const double lo = std::min(s[i - 1], s[i]);
                const double hi = std::max(s[i - 1], s[i]);
                const double den = 2.0 * lo + hi;
                if (den != 0.0)
                    t[i] = 3.0 * lo * hi / den;
                else if (lo * hi < 0.0)
                    t[i] = -max_double;
                else if (lo * hi == 0.0)
                    t[i] = 0.0;
                else
                    t[i] = max_double;
            }
            t[0] = l3;
            t[n - 1] = r3;
            break;
        case CubicDerivativeApprox::Harmonic:
            // Harmonic mean weighted by w1 and w2, which mix the two widths; it is zero unless
            // both slopes have the same strict sign.
            for (std::size_t i = 1; i + 1 < n; ++i) {
                if (s[i - 1] * s[i] <= 0.0) {
                    t[i] = 0.0;
                } else {
                    const double w1 = 2.0 * dx[i] + dx[i - 1];
                    const double w2 = dx[i] + 2.0 * dx[i - 1];
                    t[i] = (w1 + w2) / (w1 / s[i - 1] + w2 / s[i]);
                }
            }
            // An end slope against the end chord's sign becomes zero; when the first two slopes
            // change sign, it is capped at three times the end chord slope.
            t[0] = l3;
            if (l3 * s[0] < 0.0)
                t[0] = 0.0;
            else if (s[0] * s[1] < 0.0 && std::fabs(l3) > std::fabs(3.0 * s[0]))
                t[0] = 3.0 * s[0];
            t[n - 1] = r3;
            if (r3 * s[n - 2] < 0.0)
                t[n - 1] = 0.0;
            else if (s[n - 3] * s[n - 2] < 0.0 && std::fabs(r3) > std::fabs(3.0 * s[n - 2]))
                t[n - 1] = 3.0 * s[n - 2];
            break;
        case CubicDerivativeApprox::Akima:
            // Checked again here because this function can be called without check_nodes.
            KS_STOP_UNLESS(n >= 4, "Akima slopes computed on {} nodes", n);
            akima(t, s);
            break;
        case CubicDerivativeApprox::Spline:
            // Spline slopes come from a global system in spline_derivatives, so asking for them
            // here stops.
            KS_STOP("spline slopes are not a local scheme");
    }
}

// Thomas algorithm, with no pivoting. l[i-1] and u[i] are the sub- and super-diagonal entries of
// row i. The forward sweep divides each row by its pivot, and any zero pivot stops the solve.
std::vector<double> solve_tridiagonal(const std::vector<double>& l, const std::vector<double>& m,
                                      const std::vector<double>& u, const std::vector<double>& r) {
    const std::size_t n = m.size();
    KS_STOP_UNLESS(n >= 1 && l.size() + 1 == n && u.size() + 1 == n && r.size() == n,
                   "tridiagonal system of {} rows given {} sub-diagonal, {} super-diagonal and {} right-side "
                   "entries",
                   n, l.size(), u.size(), r.size());
    KS_REQUIRE(m[0] != 0.0, "tridiagonal system is singular (zero pivot at row {})", 0);
    std::vector<double> up(n, 0.0);
    std::vector<double> rp(n, 0.0);
    if (n > 1) up[0] = u[0] / m[0];
    rp[0] = r[0] / m[0];
    for (std::size_t i = 1; i < n; ++i) {
        const double p = m[i] - l[i - 1] * up[i - 1];
        KS_REQUIRE(p != 0.0, "tridiagonal system is singular (zero pivot at row {})", i);
        if (i + 1 < n) up[i] = u[i] / p;
        rp[i] = (r[i] - l[i - 1] * rp[i - 1]) / p;
    }
    std::vector<double> t(n);
    t[n - 1] = rp[n - 1];
    // i-- > 0 runs i from n-2 down to 0 without the unsigned index wrapping.
    for (std::size_t i = n - 1; i-- > 0;) t[i] = rp[i] - up[i] * t[i + 1];
    return t;
}

std::vector<double> CubicInterpolation::spline_derivatives(const CubicOptions& options,
                                                           std::span<const double> x,
                                                           std::span<const double> y,
                                                           std::span<const double> dx,
                                                           std::span<const double> s) {
    using BC = CubicBoundaryCondition;
    const std::size_t n = x.size();
    KS_STOP_UNLESS(n >= 2 && y.size() == n && dx.size() + 1 == n && s.size() + 1 == n,
                   "spline derivatives need matching nodes, widths and slopes, got {}, {}, {} and {}", n,
                   y.size(), dx.size(), s.size());
    const BC left = options.left_condition;
    const BC right = options.right_condition;
    // Row counts each condition needs: not-a-knot at one end needs three nodes, at both ends four,
    // and Lagrange four.
    if (left == BC::NotAKnot) {
        KS_REQUIRE(n >= 3,
                   "the not-a-knot spline boundary condition requires at least 3 points, got {}", n);
        KS_REQUIRE(!(right == BC::NotAKnot && n == 3),
                   "two not-a-knot spline boundary conditions require at least 4 points, got {}", n);
    } else {
        KS_REQUIRE(!(right == BC::NotAKnot && n < 3),
                   "the not-a-knot spline boundary condition requires at least 3 points, got {}", n);
        KS_REQUIRE(!(left == BC::Lagrange && n < 4),
                   "the Lagrange spline boundary condition requires at least 4 points, got {}", n);
    }
    KS_REQUIRE(!(right == BC::Lagrange && n < 4),
               "the Lagrange spline boundary condition requires at least 4 points, got {}", n);

    std::vector<double> l(n - 1, 0.0), m(n, 0.0), u(n - 1, 0.0), r(n, 0.0);
    // Row i sets the second derivative from the left and right cubics equal at x[i]: dx[i]·t[i-1]
    // + 2(dx[i-1] + dx[i])·t[i] + dx[i-1]·t[i+1] = 3(dx[i]·s[i-1] + dx[i-1]·s[i]).
    for (std::size_t i = 1; i + 1 < n; ++i) {
        l[i - 1] = dx[i];
        m[i] = 2.0 * (dx[i - 1] + dx[i]);
        u[i] = dx[i - 1];
        r[i] = 3.0 * (dx[i] * s[i - 1] + dx[i - 1] * s[i]);
    }

    const double lv = options.left_value;
    switch (left) {
        // 2·t0 + t1 = 3·s0 − lv·dx0/2 makes the first cubic's second derivative at x[0] equal lv.
        case BC::SecondDerivative:
            m[0] = 2.0;
            u[0] = 1.0;
            r[0] = 3.0 * s[0] - 0.5 * lv * dx[0];
            break;
        case BC::FirstDerivative:
            // An identity row, so t0 = lv exactly.
            m[0] = 1.0;
            u[0] = 0.0;
            r[0] = lv;
            break;
        case BC::NotAKnot:
            // Makes the third derivative continuous across x[1], so the first two segments share
            // one cubic.
            m[0] = dx[1] * (dx[0] + dx[1]);
            u[0] = (dx[0] + dx[1]) * (dx[0] + dx[1]);
            r[0] = s[0] * dx[1] * (3.0 * dx[0] + 2.0 * dx[1]) + s[1] * dx[0] * dx[0];
            break;
        case BC::Lagrange: {
            // t0 becomes the slope at x[0] of the cubic through the first four nodes.
            m[0] = 1.0;
            u[0] = 0.0;
            const double z[4] = {x[0], x[1], x[2], x[3]};
            const double f[4] = {y[0], y[1], y[2], y[3]};
            r[0] = end_derivative_of_cubic_through(z, f);
            break;
        }
    }

    const double rv = options.right_value;
    // Mirrors the left cases on the last row, with l[n-2] as its off-diagonal entry.
    switch (right) {
        case BC::SecondDerivative:
            l[n - 2] = 1.0;
            m[n - 1] = 2.0;
            r[n - 1] = 3.0 * s[n - 2] + 0.5 * rv * dx[n - 2];
            break;
        case BC::FirstDerivative:
            l[n - 2] = 0.0;
            m[n - 1] = 1.0;
            r[n - 1] = rv;
            break;
        case BC::NotAKnot:
            l[n - 2] = -(dx[n - 2] + dx[n - 3]) * (dx[n - 2] + dx[n - 3]);
            m[n - 1] = -dx[n - 3] * (dx[n - 3] + dx[n - 2]);
            r[n - 1] = -s[n - 3] * dx[n - 2] * dx[n - 2] -
                       s[n - 2] * dx[n - 3] * (3.0 * dx[n - 2] + 2.0 * dx[n - 3]);
            break;
        case BC::Lagrange: {
            l[n - 2] = 0.0;
            m[n - 1] = 1.0;
            const double z[4] = {x[n - 1], x[n - 2], x[n - 3], x[n - 4]};
            const double f[4] = {y[n - 1], y[n - 2], y[n - 3], y[n - 4]};
            r[n - 1] = end_derivative_of_cubic_through(z, f);
            break;
        }
    }
    return solve_tridiagonal(l, m, u, r);
}

// Clips node slopes so each segment stays monotone where the data is. An end slope is zeroed
// unless it has its chord's sign, then capped at three times that chord. An interior slope is
// zeroed unless it has the sign of pm, the parabolic estimate, then capped at 3·min(|s[i-1]|,
// |s[i]|, |pm|). Example with equal widths and slopes 1 and 2: pm = 1.5, bound = 3, so t = 4
// becomes 3.
void CubicInterpolation::hyman_filter(std::vector<double>& t, std::span<const double> dx,
                                      std::span<const double> s) {
    using std::fabs;
    const std::size_t n = t.size();
    KS_STOP_UNLESS(n >= 2 && dx.size() + 1 == n && s.size() + 1 == n,
                   "the monotonicity filter needs one width and slope per segment, got {} nodes, {} and {}", n,
                   dx.size(), s.size());
    auto clip = [](double ti, double bound) { return sign_of(ti) * std::min(fabs(ti), bound); };

    t[0] = t[0] * s[0] > 0.0 ? clip(t[0], 3.0 * fabs(s[0])) : 0.0;
    t[n - 1] = t[n - 1] * s[n - 2] > 0.0 ? clip(t[n - 1], 3.0 * fabs(s[n - 2])) : 0.0;

    for (std::size_t i = 1; i + 1 < n; ++i) {
        const double pm = (s[i - 1] * dx[i] + s[i] * dx[i - 1]) / (dx[i - 1] + dx[i]);
        double bound = 3.0 * std::min({fabs(s[i - 1]), fabs(s[i]), fabs(pm)});
        // Where the slopes trend the same way over the two segments to the left, the bound may
        // widen to 1.5·min(|pm|, |pd|), with pd the three-point estimate from those segments.
        if (i >= 2 && (s[i] - s[i - 1]) * (s[i - 1] - s[i - 2]) > 0.0 &&
            (s[i - 1] - s[i - 2]) * pm > 0.0) {
            const double pd = ((2.0 * dx[i - 1] + dx[i - 2]) * s[i - 1] - dx[i - 1] * s[i - 2]) /
                              (dx[i - 1] + dx[i - 2]);
            if (pm * pd > 0.0) bound = std::max(bound, 1.5 * std::min(fabs(pm), fabs(pd)));
        }
        // i + 3 ≤ n means s[i+1] exists, so pu, the three-point estimate from the right, can be
        // formed.
        if (i + 3 <= n && (s[i + 1] - s[i]) * (s[i] - s[i - 1]) > 0.0) {
            const double pu = ((2.0 * dx[i] + dx[i + 1]) * s[i] - dx[i] * s[i + 1]) /
                              (dx[i] + dx[i + 1]);
            if (pm * pu > 0.0 && -pm * (s[i] - s[i - 1]) > 0.0)
                bound = std::max(bound, 1.5 * std::min(fabs(pm), fabs(pu)));
        }
        t[i] = t[i] * pm > 0.0 ? clip(t[i], bound) : 0.0;
    }
}

CubicInterpolation::CubicInterpolation(std::vector<double> x, std::vector<double> y,
                                       const CubicOptions& options)
    : x_(std::move(x)), y_(std::move(y)), options_(options) {
    // The members were moved in first, so the checks read the stored nodes.
    check_nodes(x_, y_);
    compute_node_derivatives(x_, y_);
    tabulate();
}

void CubicInterpolation::assign(std::span<const double> x, std::span<const double> y) {
    // Checks and derivatives read the spans before x_ and y_ are overwritten, so a rejected input
    // leaves the nodes unchanged.
    check_nodes(x, y);
    compute_node_derivatives(x, y);
    x_.assign(x.begin(), x.end());
    y_.assign(y.begin(), y.end());
    tabulate();
}

void CubicInterpolation::check_nodes(std::span<const double> x, std::span<const double> y) const {
    detail::check_equal_length(x, y);
    const std::size_t n = x.size();
    KS_REQUIRE(n >= 2, "cubic interpolation needs at least 2 points, got {}", n);
    detail::check_finite_increasing(x, y);
    // Checked here so a short Akima input fails before any derivative work.
    KS_REQUIRE(!(options_.derivative_approx == CubicDerivativeApprox::Akima && n < 4),
               "Akima approximation requires at least 4 points, got {}", n);
}

void CubicInterpolation::compute_node_derivatives(std::span<const double> x, std::span<const double> y) {
    const std::size_t n = x.size();
    dx_.resize(n - 1);
    s_.resize(n - 1);
    for (std::size_t i = 0; i + 1 < n; ++i) {
        dx_[i] = x[i + 1] - x[i];
        s_[i] = (y[i + 1] - y[i]) / dx_[i];
    }
    // Spline slopes need x and y for the Lagrange condition; the local schemes need only widths
    // and slopes.
    if (options_.derivative_approx == CubicDerivativeApprox::Spline)
        t_ = spline_derivatives(options_, x, y, dx_, s_);
    else
        approximate_derivatives_into(options_.derivative_approx, dx_, s_, t_);
    if (options_.monotonic) hyman_filter(t_, dx_, s_);
}

void CubicInterpolation::tabulate() {
    const std::size_t n = x_.size();
    b_.resize(n - 1);
    c_.resize(n - 1);
    d_.resize(n - 1);
    // With h = x − x[i], the cubic y[i] + b·h + c·h² + d·h³ takes slope t[i] at x[i], and value
    // y[i+1] with slope t[i+1] at x[i+1]. When both node slopes equal the chord slope s, c and d
    // are zero and the segment is the straight chord.
    for (std::size_t i = 0; i + 1 < n; ++i) {
        b_[i] = t_[i];
        c_[i] = (3.0 * s_[i] - t_[i + 1] - 2.0 * t_[i]) / dx_[i];
        d_[i] = (t_[i + 1] + t_[i] - 2.0 * s_[i]) / (dx_[i] * dx_[i]);
    }
}

void CubicInterpolation::reject(double v) const {
    // Passes this call site's location to the shared rejection helper.
    detail::reject_point(x_, v, std::source_location::current());
}

}  // namespace kestrone
