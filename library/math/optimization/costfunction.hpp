#pragma once
// The interface of a least-squares problem: residuals at a parameter vector,
// with the cost, gradient and Jacobian derived from them by central
// differences unless a problem supplies its own.
//
// No operation reports an error: a problem that cannot evaluate a point
// returns non-finite numbers, which the minimiser turns into a penalty. Size
// mismatches between caller and problem are broken invariants and stop.

#include <span>

#include "math/array.hpp"
#include "math/matrix.hpp"

namespace kestrone {

class CostFunction {
  public:
    virtual ~CostFunction() = default;

    // The residuals at x; every problem supplies them.
    virtual Array values(const Array& x) const = 0;
    // The residuals at x written into `out`, for a minimiser that evaluates
    // into one buffer again and again. False, with `out` untouched, when the
    // problem has another number of residuals than `out` holds. Default:
    // `values`, copied; a problem on a hot path writes directly and allocates
    // nothing.
    virtual bool values_into(const Array& x, std::span<double> out) const;
    // As `values_into`, at an x that differs from the point whose residuals
    // are `base` in coordinate j alone (a step of a finite difference).
    // Default: `values_into`; a problem that knows which residuals
    // coordinate j cannot move may copy those from `base`, which must then
    // be exactly what a full evaluation would give.
    virtual bool values_moved_into(const Array& x, std::size_t j, std::span<const double> base,
                                   std::span<double> out) const;
    // Default: the root mean square of the residuals.
    virtual double value(const Array& x) const;
    // Default: central differences of `value`, into g (of x's length).
    virtual void gradient(Array& g, const Array& x) const;
    virtual double value_and_gradient(Array& g, const Array& x) const;
    // Default: central differences of `values`, into j, which the caller sizes
    // (one row per residual, one column per parameter).
    virtual void jacobian(Matrix& j, const Array& x) const;
    virtual Array values_and_jacobian(Matrix& j, const Array& x) const;
    // The step of the default differences.
    virtual double finite_difference_epsilon() const { return 1e-8; }

  protected:
    CostFunction() = default;
    CostFunction(const CostFunction&) = default;
    CostFunction& operator=(const CostFunction&) = default;
};

}  // namespace kestrone
