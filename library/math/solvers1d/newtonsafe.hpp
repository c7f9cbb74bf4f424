#pragma once
// A safeguarded Newton method with an analytic derivative: Newton steps while
// they stay inside the bracket and shrink fast enough, bisection otherwise.
//
// The objective comes as two callables, value and derivative, or as one
// object with `operator()` for the value and `derivative(x)`. A value and its
// derivative at the same point count as one evaluation. On convergence by
// step size the objective is evaluated once more at the returned root (not
// counted), so an objective with side effects is left in the root's state.

#include <cmath>
#include <cstdint>

#include "errors.hpp"
#include "math/comparison.hpp"
#include "math/solver1d.hpp"

namespace kestrone {

class NewtonSafe {
  public:
    explicit NewtonSafe(const Solver1D& settings) : settings_(settings) {}

    const Solver1D& settings() const noexcept { return settings_; }

    // Root in [x_min, x_max]; the guess must lie strictly inside.
    template <class F, class D>
    double solve(F&& f, D&& df, double accuracy, double guess, double x_min, double x_max) const {
        const double working_accuracy = Solver1D::validate_inputs(accuracy, guess, x_min, x_max);
        const SolverSetup setup = settings_.prepare_bracketed_solve(f, guess, x_min, x_max);
        if (setup.root) return *setup.root;
        return solve_bracket(f, df, setup.bracket, working_accuracy, settings_.max_evaluations);
    }

    template <class F>
        requires requires(F& f, double x) { f.derivative(x); }
    double solve(F&& f, double accuracy, double guess, double x_min, double x_max) const {
        auto df = [&f](double x) { return f.derivative(x); };
        return solve(f, df, accuracy, guess, x_min, x_max);
    }

    // The iteration from a ready bracket whose root is the guess.
    template <class F, class D>
    static double solve_bracket(F&& f, D&& df, const SolverBracket& bracket, double accuracy,
                                std::uint64_t max_evaluations);

  private:
    Solver1D settings_;
};

template <class F, class D>
double NewtonSafe::solve_bracket(F&& f, D&& df, const SolverBracket& bracket, double accuracy,
                                 std::uint64_t max_evaluations) {
    double xl, xh;
    if (bracket.f_min < 0.0) {
        xl = bracket.x_min;
        xh = bracket.x_max;
    } else {
        xl = bracket.x_max;
        xh = bracket.x_min;
    }
    double dx_old = bracket.x_max - bracket.x_min;
    double dx = dx_old;

    double root = bracket.root;
    double froot = Solver1D::evaluate(f, root);
    if (approx_equal(froot, 0.0)) return root;
    double dfroot = Solver1D::evaluate_derivative(df, root);
    std::uint64_t evaluation_number = bracket.evaluation_number + 1;
    KS_REQUIRE(evaluation_number <= max_evaluations,
               "maximum number of function evaluations ({}) exceeded", max_evaluations);

    for (;;) {
        // Bisect when the Newton step would leave the bracket or would not
        // halve the step before last; a zero derivative always bisects.
        double step;
        if (((root - xh) * dfroot - froot) * ((root - xl) * dfroot - froot) > 0.0 ||
            std::fabs(2.0 * froot) > std::fabs(dx_old * dfroot)) {
            step = (xh - xl) * 0.5;
            root = xl + step;
        } else {
            step = froot / dfroot;
            root -= step;
        }
        dx_old = dx;
        dx = step;

        if (std::fabs(step) < accuracy) {
            // Leaves the objective's captured state at the root returned.
            Solver1D::evaluate(f, root);
            return root;
        }

        froot = Solver1D::evaluate(f, root);
        if (approx_equal(froot, 0.0)) return root;
        dfroot = Solver1D::evaluate_derivative(df, root);

        ++evaluation_number;
        if (froot < 0.0)
            xl = root;
        else
            xh = root;
        KS_REQUIRE(evaluation_number <= max_evaluations,
                   "maximum number of function evaluations ({}) exceeded", max_evaluations);
    }
}

}  // namespace kestrone
