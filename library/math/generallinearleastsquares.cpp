/*
 * Fills the n-by-k design matrix with each basis function's value at each sample, decomposes it by
 * SVD, and builds the coefficients by adding, for each kept singular direction i, column i of v
 * times (u column i dot y) / sigma_i. All checks run before the decomposition.
 */
#include "math/generallinearleastsquares.hpp"

#include <cmath>

#include "errors.hpp"
#include "math/matrix.hpp"
#include "math/matrixutilities/svd.hpp"

namespace kestrone {

GeneralLinearLeastSquares::GeneralLinearLeastSquares(std::span<const double> x,
                                                     std::span<const double> y,
                                                     std::span<const BasisFunction> basis) {
    KS_REQUIRE(x.size() == y.size(),
               "sample set need to be of the same size, got {} regressors and {} values", x.size(),
               y.size());
    KS_REQUIRE(!basis.empty(), "no basis functions given");
    const std::size_t n = x.size();
    const std::size_t k = basis.size();
    KS_REQUIRE(n >= k, "sample set is too small");
    for (std::size_t i = 0; i < n; ++i)
        KS_REQUIRE(std::isfinite(y[i]), "sample value {} is not finite: {}", i, y[i]);

    Matrix a = Matrix::zeros(n, k);
    for (std::size_t j = 0; j < k; ++j) {
        for (std::size_t i = 0; i < n; ++i) {
            const double value = basis[j](x[i]);
            KS_REQUIRE(std::isfinite(value), "basis function {} is not finite at sample {} (x = {}): {}",
                       j, i, x[i], value);
            a(i, j) = value;
        }
    }

    const SingularValueDecomposition svd(a);
    const Matrix& u = svd.u();
    const Matrix& v = svd.v();
    const std::vector<double>& sigma = svd.singular_values();

    // The cutoff is n machine epsilons times sigma[0]: with n = 100 and sigma[0] = 2 it is about
    // 4.4e-14, and a direction at or below it leaves the coefficients untouched.
    const double threshold = (static_cast<double>(n) * 2.220446049250313e-16) * sigma[0];
    coefficients_.assign(k, 0.0);
    for (std::size_t i = 0; i < k; ++i) {
        // Written as a negated comparison so that a NaN singular value is skipped too.
        if (!(sigma[i] > threshold)) continue;
        double projection = 0.0;
        for (std::size_t j = 0; j < n; ++j) projection += u(j, i) * y[j];
        const double w = projection / sigma[i];
        for (std::size_t c = 0; c < k; ++c) coefficients_[c] = v(c, i) * w + coefficients_[c];
    }
}

}  // namespace kestrone
