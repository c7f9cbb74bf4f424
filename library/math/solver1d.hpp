#pragma once
// The front end shared by the one-dimensional root finders: settings, input
// validation, the two ways of obtaining a bracket (given by the caller, or
// grown outward from a guess) and the finiteness checks on every evaluation.
//
// Everything that touches the objective is a template over it, so a whole
// solve (front end and method) is instantiated once per objective and each
// evaluation is a direct, inlinable call. Nothing here allocates except the
// text of an error.
//
// An objective maps a double to a double; a failure inside it is thrown and
// passes through the solver unchanged.

#include <cmath>
#include <cstdint>
#include <optional>

#include "errors.hpp"
#include "math/comparison.hpp"

namespace kestrone {

// The working state that a set-up hands to a method: the current estimate,
// the bracket with its values and the evaluations counted so far.
struct SolverBracket {
    double root = 0.0;
    double x_min = 0.0;
    double x_max = 0.0;
    double f_min = 0.0;
    double f_max = 0.0;
    std::uint64_t evaluation_number = 0;
};

// The outcome of a set-up that did not fail: either a root met on the way
// (the solve ends with it and no method runs) or a bracket ready for a method.
struct SolverSetup {
    std::optional<double> root;
    SolverBracket bracket;

    bool found_root() const noexcept { return root.has_value(); }
};

// The settings of one solve, filled in by the caller: the solver supplies no
// defaults that a caller could come to rely on by accident, so a settings
// value left at zero evaluations fails every solve loudly.
struct Solver1D {
    std::uint64_t max_evaluations = 0;
    std::optional<double> lower_bound;
    std::optional<double> upper_bound;

    // Machine epsilon of a double, the floor of every working accuracy.
    static constexpr double epsilon = 2.220446049250313e-16;
    // Factor by which a grown bracket widens at each step.
    static constexpr double growth_factor = 1.6;

    // Checks the inputs of a bracketed solve and returns the accuracy to use,
    // max(accuracy, epsilon).
    static double validate_inputs(double accuracy, double guess, double x_min, double x_max);
    // The same for a solve that grows its bracket from a guess by a step.
    static double validate_stepped_inputs(double accuracy, double guess, double step);

    static double check_finite_value(double x, double value) {
        if (!std::isfinite(value)) [[unlikely]]
            KS_FAIL("function value must be finite, got f({}) = {}", x, value);
        return value;
    }

    static double check_finite_derivative(double x, double derivative) {
        if (!std::isfinite(derivative)) [[unlikely]]
            KS_FAIL("function derivative must be finite, got f'({}) = {}", x, derivative);
        return derivative;
    }

    // One checked evaluation of the objective (or of its derivative).
    template <class F>
    static double evaluate(F& f, double x) {
        return check_finite_value(x, static_cast<double>(f(x)));
    }
    template <class D>
    static double evaluate_derivative(D& df, double x) {
        return check_finite_derivative(x, static_cast<double>(df(x)));
    }

    // Checks the caller's bracket and evaluates both ends (counted as two
    // evaluations). An end whose value is zero up to rounding is the root;
    // otherwise the ends must straddle a sign change and the guess must lie
    // strictly inside. The ends are evaluated before the guess is checked, so
    // an end that is a root is returned even for a guess outside.
    template <class F>
    SolverSetup prepare_bracketed_solve(F&& f, double guess, double x_min, double x_max) const;

    // Grows a bracket outward from the (bound-clamped) guess, starting with a
    // bracket of width `step` on the side that the sign of f(guess) suggests
    // and widening by `growth_factor` on the side with the smaller |f|. The
    // bracket handed on has its midpoint as root.
    template <class F>
    SolverSetup bracket_from_guess(F&& f, double guess, double step) const;

    // The guess clamped to the enforced bounds.
    double enforce_bounds(double x) const noexcept {
        if (lower_bound && x < *lower_bound) return *lower_bound;
        if (upper_bound && x > *upper_bound) return *upper_bound;
        return x;
    }
};

template <class F>
SolverSetup Solver1D::prepare_bracketed_solve(F&& f, double guess, double x_min,
                                              double x_max) const {
    KS_REQUIRE(x_min < x_max, "invalid range: x_min ({}) >= x_max ({})", x_min, x_max);
    KS_REQUIRE(!(lower_bound && *lower_bound > x_min), "x_min ({}) < enforced lower bound ({})",
               x_min, lower_bound.value_or(0.0));
    KS_REQUIRE(!(upper_bound && *upper_bound < x_max), "x_max ({}) > enforced upper bound ({})",
               x_max, upper_bound.value_or(0.0));

    SolverSetup setup;
    const double f_min = evaluate(f, x_min);
    if (approx_equal(f_min, 0.0)) {
        setup.root = x_min;
        return setup;
    }
    const double f_max = evaluate(f, x_max);
    if (approx_equal(f_max, 0.0)) {
        setup.root = x_max;
        return setup;
    }
    KS_REQUIRE(std::signbit(f_min) != std::signbit(f_max),
               "root not bracketed: f[{}, {}] -> [{}, {}]", x_min, x_max, f_min, f_max);
    KS_REQUIRE(guess > x_min, "guess ({}) < x_min ({})", guess, x_min);
    KS_REQUIRE(guess < x_max, "guess ({}) > x_max ({})", guess, x_max);
    setup.bracket = SolverBracket{guess, x_min, x_max, f_min, f_max, 2};
    return setup;
}

template <class F>
SolverSetup Solver1D::bracket_from_guess(F&& f, double guess, double step) const {
    SolverSetup setup;
    const double x0 = enforce_bounds(guess);
    const double f0 = evaluate(f, x0);
    if (approx_equal(f0, 0.0)) {
        setup.root = x0;
        return setup;
    }

    double x_min, x_max, f_min, f_max;
    if (f0 > 0.0) {
        x_min = enforce_bounds(x0 - step);
        f_min = evaluate(f, x_min);
        x_max = x0;
        f_max = f0;
    } else {
        x_min = x0;
        f_min = f0;
        x_max = enforce_bounds(x0 + step);
        f_max = evaluate(f, x_max);
    }

    std::uint64_t evaluation_number = 2;
    const auto check_count = [&] {
        KS_REQUIRE(evaluation_number <= max_evaluations,
                   "unable to bracket root in {} function evaluations (last bracket attempt: "
                   "f[{}, {}] -> [{}, {}])",
                   max_evaluations, x_min, x_max, f_min, f_max);
    };
    check_count();

    // On equal magnitudes the ends take turns, the lower one first; a lower
    // move made on such a tie is charged one extra evaluation.
    bool lower_moves_on_tie = true;
    for (;;) {
        if (f_min * f_max <= 0.0) {
            if (approx_equal(f_min, 0.0)) {
                setup.root = x_min;
            } else if (approx_equal(f_max, 0.0)) {
                setup.root = x_max;
            } else {
                setup.bracket =
                    SolverBracket{(x_min + x_max) * 0.5, x_min, x_max, f_min, f_max, evaluation_number};
            }
            return setup;
        }
        const double a_min = std::fabs(f_min);
        const double a_max = std::fabs(f_max);
        bool move_lower;
        if (a_min < a_max) {
            move_lower = true;
        } else if (a_min > a_max) {
            move_lower = false;
        } else {
            move_lower = lower_moves_on_tie;
            if (move_lower) ++evaluation_number;
            lower_moves_on_tie = !lower_moves_on_tie;
        }
        if (move_lower) {
            x_min = enforce_bounds(x_min + growth_factor * (x_min - x_max));
            f_min = evaluate(f, x_min);
        } else {
            x_max = enforce_bounds(x_max + growth_factor * (x_max - x_min));
            f_max = evaluate(f, x_max);
        }
        ++evaluation_number;
        check_count();
    }
}

// The entries every bracketing method shares: validate the inputs, set up the
// bracket (given by the caller or grown from the guess), then hand it to the
// method's own iteration, `Method::solve_bracket`.
template <class Method>
class BracketingMethod {
  public:
    explicit BracketingMethod(const Solver1D& settings) : settings_(settings) {}

    const Solver1D& settings() const noexcept { return settings_; }

    // Root in [x_min, x_max]; the guess must lie strictly inside.
    template <class F>
    double solve(F&& f, double accuracy, double guess, double x_min, double x_max) const {
        const double working_accuracy = Solver1D::validate_inputs(accuracy, guess, x_min, x_max);
        const SolverSetup setup = settings_.prepare_bracketed_solve(f, guess, x_min, x_max);
        if (setup.root) return *setup.root;
        return Method::solve_bracket(f, setup.bracket, working_accuracy, settings_.max_evaluations);
    }

    // Root of a bracket grown outward from the guess, starting with `step`.
    template <class F>
    double solve_with_step(F&& f, double accuracy, double guess, double step) const {
        const double working_accuracy = Solver1D::validate_stepped_inputs(accuracy, guess, step);
        const SolverSetup setup = settings_.bracket_from_guess(f, guess, step);
        if (setup.root) return *setup.root;
        return Method::solve_bracket(f, setup.bracket, working_accuracy, settings_.max_evaluations);
    }

  private:
    Solver1D settings_;
};

}  // namespace kestrone
