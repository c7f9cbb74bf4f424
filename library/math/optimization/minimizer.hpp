#pragma once
// The interface of an optimiser handed over by reference.

#include "math/optimization/endcriteria.hpp"
#include "math/optimization/problem.hpp"

namespace kestrone {

class Minimizer {
  public:
    virtual ~Minimizer() = default;
    // Minimises the problem from its current value, leaving the solution and
    // its cost in it; returns why the run stopped.
    virtual EndCriteriaType minimize(Problem& problem, const EndCriteria& end_criteria) const = 0;

  protected:
    Minimizer() = default;
    Minimizer(const Minimizer&) = default;
    Minimizer& operator=(const Minimizer&) = default;
};

}  // namespace kestrone
