/*
 * Supplies the default one-step formulas of both process interfaces, built only from their pure
 * virtual drift, diffusion and apply.
 */
#include "stochasticprocess.hpp"

#include <cmath>

#include "errors.hpp"

namespace kestrone {

double StochasticProcess1D::evolve(double t0, double x0, double dt, double dw) const {
    const double e = expectation(t0, x0, dt);
    const double s = std_deviation(t0, x0, dt);
    return apply(e, s * dw);
}

double StochasticProcess1D::time(Date) const { KS_FAIL("date/time conversion not supported"); }

Array StochasticProcess::expectation(double t0, const Array& x0, double dt) const {
    // With x0 1, drift 0.5 and dt 0.1, the default apply gives 1.05.
    return apply(x0, Array::scaled(drift(t0, x0), dt));
}

Matrix StochasticProcess::std_deviation(double t0, const Array& x0, double dt) const {
    return diffusion(t0, x0).scaled(std::sqrt(dt));
}

Matrix StochasticProcess::covariance(double t0, const Array& x0, double dt) const {
    const Matrix sigma = diffusion(t0, x0);
    // A diffusion with the single column (a, b) gives dt times the matrix with rows (a², ab) and
    // (ab, b²).
    return Matrix::multiply(sigma, sigma.transpose()).scaled(dt);
}

}  // namespace kestrone
