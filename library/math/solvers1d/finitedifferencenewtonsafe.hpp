#pragma once
// A safeguarded Newton method that needs only function values: the slope is
// that of the secant through the last two evaluated points. It keeps a bracket
// oriented by sign and bisects whenever the Newton step would leave it or does
// not shrink fast enough. Suited to warm starts, where the guess is good and a
// few steps suffice.
//
// Unlike `Brent` it returns its root without evaluating the objective there:
// a caller whose objective stores the trial value must set the root itself.

#include <cmath>
#include <cstdint>

#include "errors.hpp"
#include "math/comparison.hpp"
#include "math/solver1d.hpp"

namespace kestrone {

class FiniteDifferenceNewtonSafe : public BracketingMethod<FiniteDifferenceNewtonSafe> {
  public:
    using BracketingMethod::BracketingMethod;

    // The iteration from a ready bracket whose root is the guess.
    template <class F>
    static double solve_bracket(F&& f, const SolverBracket& bracket, double accuracy,
                                std::uint64_t max_evaluations);

    // Two bisection estimates this close are treated as the same point, so the
    // next secant is taken against the far end of the bracket instead.
    static constexpr double stall_tolerance = 2500 * Solver1D::epsilon;
};

template <class F>
double FiniteDifferenceNewtonSafe::solve_bracket(F&& f, const SolverBracket& bracket,
                                                 double accuracy, std::uint64_t max_evaluations) {
    const double x_min = bracket.x_min;
    const double x_max = bracket.x_max;
    double xl, xh;
    if (bracket.f_min < 0.0) {
        xl = x_min;
        xh = x_max;
    } else {
        xl = x_max;
        xh = x_min;
    }

    double root = bracket.root;
    std::uint64_t evaluation_number = bracket.evaluation_number;
    double froot = Solver1D::evaluate(f, root);
    ++evaluation_number;

    // The first slope is taken towards the nearer end of the bracket.
    double dfroot = (x_max - root < root - x_min) ? (bracket.f_max - froot) / (x_max - root)
                                                  : (bracket.f_min - froot) / (x_min - root);

    KS_REQUIRE(evaluation_number <= max_evaluations,
               "maximum number of function evaluations ({}) exceeded", max_evaluations);

    double dx = x_max - x_min;
    for (;;) {
        double rootold = root;
        double frootold = froot;
        const double dxold = dx;

        const bool leaves_bracket =
            ((root - xh) * dfroot - froot) * ((root - xl) * dfroot - froot) > 0.0;
        const bool too_slow = std::fabs(2.0 * froot) > std::fabs(dxold * dfroot);
        if (leaves_bracket || too_slow) {
            dx = (xh - xl) / 2.0;
            root = xl + dx;
            if (approx_equal_within(root, rootold, stall_tolerance)) {
                // A secant through two nearly equal points would be noise.
                frootold = Solver1D::evaluate(f, xh);
                rootold = xh;
            }
        } else {
            dx = froot / dfroot;
            root -= dx;
        }

        if (std::fabs(dx) < accuracy) return root;

        froot = Solver1D::evaluate(f, root);
        if (froot < 0.0)
            xl = root;
        else
            xh = root;
        ++evaluation_number;
        dfroot = (frootold - froot) / (rootold - root);
        KS_REQUIRE(evaluation_number <= max_evaluations,
                   "maximum number of function evaluations ({}) exceeded", max_evaluations);
    }
}

}  // namespace kestrone
