#pragma once
// Brent's root finder: inverse quadratic interpolation or the secant step
// where they make good progress, bisection where they do not, always inside
// a bracket whose ends have values of opposite signs.
//
// When the iteration converges the objective is evaluated once more at the
// returned root (not counted), so an objective with side effects (a curve node
// set to the trial value, a quote) is left in the state of the root. A root
// that the set-up met at an end of the bracket is returned without that
// extra evaluation.

#include <cmath>
#include <cstdint>

#include "errors.hpp"
#include "math/comparison.hpp"
#include "math/solver1d.hpp"

namespace kestrone {

class Brent : public BracketingMethod<Brent> {
  public:
    using BracketingMethod::BracketingMethod;

    // The iteration from a ready bracket, for callers that ran a set-up of
    // their own; the count continues that of the set-up.
    template <class F>
    static double solve_bracket(F&& f, const SolverBracket& bracket, double accuracy,
                                std::uint64_t max_evaluations);
};

template <class F>
double Brent::solve_bracket(F&& f, const SolverBracket& bracket, double accuracy,
                            std::uint64_t max_evaluations) {
    constexpr double two_epsilon = 2.0 * Solver1D::epsilon;

    double root = bracket.root;
    double x_min = bracket.x_min;
    double x_max = bracket.x_max;
    double f_min = bracket.f_min;
    double f_max = bracket.f_max;
    std::uint64_t evaluation_number = bracket.evaluation_number;

    double froot = Solver1D::evaluate(f, root);
    ++evaluation_number;
    KS_REQUIRE(evaluation_number <= max_evaluations,
               "maximum number of function evaluations ({}) exceeded", max_evaluations);

    // The contrapoint is the end whose value has the sign opposite to froot;
    // x_min keeps the previous estimate, which starts out as that same end.
    if (froot * f_min < 0.0) {
        x_max = x_min;
        f_max = f_min;
    } else {
        x_min = x_max;
        f_min = f_max;
    }
    double d = root - x_max;
    double e = d;

    for (;;) {
        if ((froot > 0.0 && f_max > 0.0) || (froot < 0.0 && f_max < 0.0)) {
            // The last step crossed the root: the previous estimate becomes
            // the contrapoint.
            x_max = x_min;
            f_max = f_min;
            d = root - x_min;
            e = d;
        }
        if (std::fabs(f_max) < std::fabs(froot)) {
            x_min = root;
            root = x_max;
            x_max = x_min;
            f_min = froot;
            froot = f_max;
            f_max = f_min;
        }

        const double tol1 = two_epsilon * std::fabs(root) + 0.5 * accuracy;
        const double xm = (x_max - root) * 0.5;
        if (std::fabs(xm) <= tol1 || approx_equal(froot, 0.0)) {
            // Leaves the objective's captured state at the root returned.
            Solver1D::evaluate(f, root);
            return root;
        }

        if (std::fabs(e) >= tol1 && std::fabs(f_min) > std::fabs(froot)) {
            const double s = froot / f_min;
            double p, q;
            if (approx_equal(x_min, x_max)) {
                p = 2.0 * xm * s;
                q = 1.0 - s;
            } else {
                const double q0 = f_min / f_max;
                const double r = froot / f_max;
                p = s * (2.0 * xm * q0 * (q0 - r) - (root - x_min) * (r - 1.0));
                q = (q0 - 1.0) * (r - 1.0) * (s - 1.0);
            }
            if (p > 0.0) q = -q;
            p = std::fabs(p);

            const double min1 = 3.0 * xm * q - std::fabs(tol1 * q);
            const double min2 = std::fabs(e * q);
            // A NaN bound (from an infinite step e) is ignored.
            double bound;
            if (std::isnan(min1))
                bound = min2;
            else if (std::isnan(min2))
                bound = min1;
            else
                bound = min1 < min2 ? min1 : min2;
            if (2.0 * p < bound) {
                e = d;
                d = p / q;
            } else {
                d = xm;
                e = d;
            }
        } else {
            d = xm;
            e = d;
        }

        x_min = root;
        f_min = froot;
        if (std::fabs(d) > tol1)
            root += d;
        else
            root += xm >= 0.0 ? tol1 : -tol1;

        froot = Solver1D::evaluate(f, root);
        ++evaluation_number;
        KS_REQUIRE(evaluation_number <= max_evaluations,
                   "maximum number of function evaluations ({}) exceeded", max_evaluations);
    }
}

}  // namespace kestrone
