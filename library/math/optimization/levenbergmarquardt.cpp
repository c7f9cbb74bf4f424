/*
 * Runs a Levenberg-Marquardt minimisation of a Problem through the lmdif core and stores the
 * result in the Problem. minimize checks the start point, its residuals and, when asked, the cost
 * function's Jacobian. It then hands lmdif a ProblemCallback that wraps the Problem. The callback
 * replaces the residuals of infeasible points, and of failed or non-finite evaluations, with the
 * penalty. lmdif's code becomes an EndCriteriaType, and the final point and cost value go back
 * into the Problem.
 */
#include "math/optimization/levenbergmarquardt.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "errors.hpp"
#include "math/optimization/lmdif.hpp"

namespace kestrone {

namespace {

bool all_finite(std::span<const double> values) {
    return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

// What the core sees of the problem: residuals with the penalty in place of
// infeasible or unusable points, and optionally the cost function's Jacobian.
class ProblemCallback final : public LmdifCallback {
  public:
    ProblemCallback(Problem& problem, std::optional<Matrix> initial_jacobian, std::size_t m,
                    std::size_t n)
        : problem_(problem), initial_jacobian_(std::move(initial_jacobian)), m_(m), x_(n) {}

    void residuals(std::span<const double> x, std::span<double> fvec) override {
        std::copy(x.begin(), x.end(), x_.begin());
        // Infeasible points never reach the cost function, and they are not counted in
        // function_evaluations.
        if (!problem_.constraint.test(x_)) {
            std::fill(fvec.begin(), fvec.end(), LevenbergMarquardt::penalty);
            return;
        }
        ++problem_.function_evaluations;
        // A failed evaluation, or any NaN or infinity, turns every residual into the penalty, so a
        // partly written fvec never reaches the core.
        if (!problem_.cost_function.values_into(x_, fvec) || !all_finite(fvec))
            std::fill(fvec.begin(), fvec.end(), LevenbergMarquardt::penalty);
    }

    // A base that holds the penalty is no evaluation to copy from.
    void residuals_moved(std::span<const double> x, std::size_t j, std::span<const double> base,
                         std::span<double> fvec) override {
        // An exact comparison is enough because penalty residuals are written as the constant
        // itself. With such a base, a full evaluation at x replaces the moved one.
        if (std::find(base.begin(), base.end(), LevenbergMarquardt::penalty) != base.end()) {
            residuals(x, fvec);
            return;
        }
        std::copy(x.begin(), x.end(), x_.begin());
        if (!problem_.constraint.test(x_)) {
            std::fill(fvec.begin(), fvec.end(), LevenbergMarquardt::penalty);
            return;
        }
        ++problem_.function_evaluations;
        if (!problem_.cost_function.values_moved_into(x_, j, base, fvec) || !all_finite(fvec))
            std::fill(fvec.begin(), fvec.end(), LevenbergMarquardt::penalty);
    }

    bool has_jacobian() const override { return initial_jacobian_.has_value(); }

    void jacobian(std::span<const double> x, std::span<double> fjac) override {
        KS_STOP_UNLESS(initial_jacobian_.has_value(),
                       "jacobian callback requires an initial jacobian");
        std::copy(x.begin(), x.end(), x_.begin());
        if (problem_.constraint.test(x_)) {
            Matrix j = Matrix::zeros(m_, x_.size());
            problem_.cost_function.jacobian(j, x_);
            if (all_finite(j.data())) {
                write_column_major(j, fjac);
                return;
            }
        }
        // Infeasible point or unusable Jacobian: fall back on the initial one.
        write_column_major(*initial_jacobian_, fjac);
    }

  private:
    // fjac holds element (i, col) at col * m + i, the layout lmdif reads. With m = 3, element (1,
    // 2) goes to index 7.
    static void write_column_major(const Matrix& j, std::span<double> fjac) {
        const std::size_t m = j.rows();
        for (std::size_t col = 0; col < j.cols(); ++col)
            for (std::size_t i = 0; i < m; ++i) fjac[col * m + i] = j(i, col);
    }

    Problem& problem_;
    std::optional<Matrix> initial_jacobian_;
    std::size_t m_;
    // Scratch copy of the point, reused at every evaluation.
    Array x_;
};

}  // namespace

EndCriteriaType LevenbergMarquardt::minimize(Problem& problem,
                                             const EndCriteria& end_criteria) const {
    problem.reset();
    const Array x0 = problem.current_value;
    const std::size_t n = x0.size();

    KS_REQUIRE(problem.constraint.test(x0), "initial guess {} is not in the feasible region", x0);
    // The residual count m comes from this first evaluation and fixes the sizes of fvec and the
    // Jacobian for the whole run.
    const Array r0 = problem.cost_function.values(x0);
    const std::size_t m = r0.size();
    KS_REQUIRE(all_finite(r0), "initial cost values {} are not all finite", r0);

    std::optional<Matrix> j0;
    // Building j0 makes the callback report has_jacobian, so lmdif uses the cost function's
    // Jacobian instead of forward differences.
    if (use_cost_functions_jacobian_) {
        j0 = Matrix::zeros(m, n);
        problem.cost_function.jacobian(*j0, x0);
        KS_REQUIRE(all_finite(j0->data()), "initial jacobian is not all finite");
    }

    std::size_t maxfev = 0;
    // lmdif counts n evaluations per Jacobian and one per trial point, hence n + 1. For example,
    // 1000 iterations with 3 variables give 4000. The builtin returns true when the product does
    // not fit.
    KS_REQUIRE(!__builtin_mul_overflow(end_criteria.max_iterations(), n + 1, &maxfev),
               "maxIterations ({}) times {} evaluations per iteration overflows the evaluation "
               "budget",
               end_criteria.max_iterations(), n + 1);
    KS_REQUIRE(n != 0, "no variables given");
    KS_REQUIRE(m >= n, "less functions ({}) than available variables ({})", m, n);
    const double ftol = end_criteria.function_epsilon();
    KS_REQUIRE(!(ftol < 0.0), "negative f tolerance");
    KS_REQUIRE(!(xtol_ < 0.0), "negative x tolerance");
    KS_REQUIRE(!(gtol_ < 0.0), "negative g tolerance");
    KS_REQUIRE(maxfev != 0, "null number of evaluations");

    Array x = x0;
    std::vector<double> fvec(m, 0.0);
    ProblemCallback callback(problem, std::move(j0), m, n);
    // The factor 100 sets lmdif's first step bound to 100 times the scaled norm of x0, or to 100
    // when that norm is zero.
    const int info = lmdif(m, n, x.data(), fvec, ftol, xtol_, gtol_, maxfev, epsfcn_, 100.0,
                           callback);

    EndCriteriaType outcome = EndCriteriaType::None;
    // Codes 1 to 4 all report StationaryFunctionValue: reduction within ftol, step within xtol,
    // both, or gradient within gtol. Codes 0, 7 and 8 go to KS_FAIL.
    switch (info) {
        case 0: KS_FAIL("MINPACK: improper input parameters");
        case 1:
        case 2:
        case 3:
        case 4: outcome = EndCriteriaType::StationaryFunctionValue; break;
        case 5: outcome = EndCriteriaType::MaxIterations; break;
        case 6: outcome = EndCriteriaType::FunctionEpsilonTooSmall; break;
        case 7:
            KS_FAIL(
                "MINPACK: xtol is too small. no further improvement in the approximate solution x "
                "is possible.");
        case 8:
            KS_FAIL(
                "MINPACK: gtol is too small. fvec is orthogonal to the columns of the jacobian to "
                "machine precision.");
        default: KS_FAIL("unknown MINPACK result: {}", info);
    }

    // lmdif returns its last accepted point, which is checked again before it replaces
    // current_value.
    KS_REQUIRE(problem.constraint.test(x), "final point {} is not in the feasible region", x);
    problem.current_value = x;
    // function_value comes from a fresh call to value at x, not from the residuals lmdif left in
    // fvec.
    const double v = problem.cost_function.value(x);
    KS_REQUIRE(std::isfinite(v), "final cost value ({}) is not finite", v);
    problem.function_value = v;
    return outcome;
}

}  // namespace kestrone
