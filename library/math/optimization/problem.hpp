#pragma once
// An optimisation problem: a cost function, a constraint and a point, with the
// results an optimiser leaves behind.

#include <cstdint>

#include "math/array.hpp"
#include "math/optimization/constraint.hpp"
#include "math/optimization/costfunction.hpp"

namespace kestrone {

struct Problem {
    // The value of both result doubles before a run has set them: the largest
    // single-precision value, held as a double.
    static constexpr double unset_value = 3.4028234663852886e38;

    // The cost function and constraint must outlive the problem.
    Problem(const CostFunction& cost_function, const Constraint& constraint, Array initial_value)
        : current_value(std::move(initial_value)),
          cost_function(cost_function),
          constraint(constraint) {}

    // Puts the results back to their state before any run.
    void reset() noexcept {
        function_value = unset_value;
        squared_norm = unset_value;
        function_evaluations = 0;
        gradient_evaluations = 0;
    }

    // The starting point on entry, the solution after a successful run.
    Array current_value;
    const CostFunction& cost_function;
    const Constraint& constraint;
    // The cost at `current_value` after a successful run.
    double function_value = unset_value;
    // Carried for optimisers that track the squared norm of the residuals.
    double squared_norm = unset_value;
    // Residual evaluations at feasible points during the run.
    std::uint32_t function_evaluations = 0;
    // Carried for optimisers that count gradient evaluations.
    std::uint32_t gradient_evaluations = 0;
};

}  // namespace kestrone
