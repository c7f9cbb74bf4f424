#include "math/integrals/gaussianquadratures.hpp"

#include <cfloat>
#include <cmath>

#include "errors.hpp"
#include "math/gammafunction.hpp"
#include "math/integrals/gaussianorthogonalpolynomial.hpp"
#include "math/matrixutilities/tqreigendecomposition.hpp"

namespace kestrone {

GaussLaguerreIntegration::GaussLaguerreIntegration(std::size_t n, double s) {
    const GaussLaguerrePolynomial polynomial(s);
    KS_REQUIRE(n >= 1, "at least one integration point required");

    std::vector<double> diagonal(n);
    std::vector<double> sub_diagonal(n - 1);
    for (std::size_t i = 0; i < n; ++i) diagonal[i] = polynomial.alpha(i);
    for (std::size_t i = 1; i < n; ++i) sub_diagonal[i - 1] = std::sqrt(polynomial.beta(i));

    const TqrEigenDecomposition tqr(diagonal, sub_diagonal,
                                    TqrEigenDecomposition::EigenvectorMode::FirstRow,
                                    TqrEigenDecomposition::ShiftMode::Overrelaxed);

    // s > -1 and finite, so the zeroth moment Gamma(s + 1) exists.
    KS_STOP_UNLESS(s + 1.0 > 0.0, "s + 1 > 0 by construction");
    const double mu0 = std::exp(log_gamma(s + 1.0));

    nodes_ = tqr.eigenvalues();
    weights_.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double x = nodes_[i];
        const double v = tqr.eigenvectors()(0, i);
        const double denominator = std::exp(-x) * std::pow(x, s);
        if (denominator >= DBL_MIN) {
            weights_[i] = (mu0 * v) * v / denominator;
        } else {
            // Far out in the tail (orders above about 190) e^-x leaves the
            // normal range and would turn the quotient into inf or NaN; the
            // same quotient in logarithms stays finite.
            weights_[i] = v == 0.0 ? 0.0
                                   : std::exp(std::log(mu0) + 2.0 * std::log(std::fabs(v)) + x -
                                              s * std::log(x));
        }
    }
}

}  // namespace kestrone
