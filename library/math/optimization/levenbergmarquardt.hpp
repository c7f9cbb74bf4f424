#pragma once
// The Levenberg-Marquardt least-squares minimiser over the MINPACK core.
// Points outside the constraint, and points where the residuals are not
// finite, are not errors: their residuals are replaced by a large penalty so
// that the iteration steps away from them.

#include "math/optimization/minimizer.hpp"

namespace kestrone {

class LevenbergMarquardt final : public Minimizer {
  public:
    // The penalty residual of an infeasible or unusable point.
    static constexpr double penalty = 1e10;

    explicit LevenbergMarquardt(double epsfcn = 1e-8, double xtol = 1e-8, double gtol = 1e-8,
                                bool use_cost_functions_jacobian = false)
        : epsfcn_(epsfcn),
          xtol_(xtol),
          gtol_(gtol),
          use_cost_functions_jacobian_(use_cost_functions_jacobian) {}

    // Checks the problem and the criteria, runs the core on the residuals and
    // maps its result code. The evaluation budget is max_iterations * (n + 1)
    // residual evaluations; the function tolerance is the tolerance on the
    // relative reduction of the sum of squares.
    EndCriteriaType minimize(Problem& problem, const EndCriteria& end_criteria) const override;

    double epsfcn() const noexcept { return epsfcn_; }
    double xtol() const noexcept { return xtol_; }
    double gtol() const noexcept { return gtol_; }
    bool use_cost_functions_jacobian() const noexcept { return use_cost_functions_jacobian_; }

  private:
    double epsfcn_;
    double xtol_;
    double gtol_;
    bool use_cost_functions_jacobian_;
};

}  // namespace kestrone
