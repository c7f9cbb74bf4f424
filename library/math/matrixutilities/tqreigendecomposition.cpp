#include "math/matrixutilities/tqreigendecomposition.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "errors.hpp"

namespace kestrone {

namespace {

// e[k] couples d[k - 1] and d[k]; it no longer matters once adding it to the
// neighbouring diagonal magnitudes leaves their double sum unchanged.
inline bool off_diagonal_is_negligible(const std::vector<double>& d, const std::vector<double>& e,
                                       std::size_t k) {
    const double sum = std::fabs(d[k - 1]) + std::fabs(d[k]);
    return sum + std::fabs(e[k]) == sum;
}

}  // namespace

TqrEigenDecomposition::TqrEigenDecomposition(std::span<const double> diagonal,
                                             std::span<const double> sub_diagonal,
                                             EigenvectorMode vector_mode, ShiftMode shift_mode) {
    const std::size_t n = diagonal.size();
    KS_STOP_UNLESS(n > 0, "null diagonal given");
    KS_STOP_UNLESS(sub_diagonal.size() == n - 1, "wrong dimensions");
    // A NaN never passes the negligibility test and an infinity turns into
    // NaN in the first rotation: either would keep the sweeps going forever.
    for (std::size_t i = 0; i < n; ++i)
        KS_REQUIRE(std::isfinite(diagonal[i]), "diagonal element {} is not finite: {}", i,
                   diagonal[i]);
    for (std::size_t i = 0; i + 1 < n; ++i)
        KS_REQUIRE(std::isfinite(sub_diagonal[i]), "sub-diagonal element {} is not finite: {}", i,
                   sub_diagonal[i]);

    std::vector<double> d(diagonal.begin(), diagonal.end());
    std::vector<double> e(n, 0.0);
    std::copy(sub_diagonal.begin(), sub_diagonal.end(), e.begin() + 1);

    const std::size_t r = vector_mode == EigenvectorMode::Full       ? n
                          : vector_mode == EigenvectorMode::FirstRow ? 1
                                                                     : 0;
    Matrix z = Matrix::zeros(r, n);
    for (std::size_t i = 0; i < r; ++i) z(i, i) = 1.0;

    const std::size_t max_sweeps = max_sweeps_per_eigenvalue * n;
    std::size_t sweeps = 0;
    for (std::size_t k = n - 1; k >= 1; --k) {
        while (!off_diagonal_is_negligible(d, e, k)) {
            std::size_t l = k - 1;
            while (l > 0 && !off_diagonal_is_negligible(d, e, l)) --l;

            KS_REQUIRE(sweeps < max_sweeps,
                       "tridiagonal eigen decomposition did not converge in {} sweeps", max_sweeps);
            ++sweeps;

            double q = d[l];
            if (shift_mode != ShiftMode::Unshifted) {
                // The eigenvalue of [[d[k-1], e[k]], [e[k], d[k]]] nearer d[k].
                const double t1 = std::sqrt(0.25 * (d[k] * d[k] + d[k - 1] * d[k - 1]) -
                                            0.5 * d[k - 1] * d[k] + e[k] * e[k]);
                const double t2 = 0.5 * (d[k] + d[k - 1]);
                const double lambda =
                    std::fabs(t2 + t1 - d[k]) < std::fabs(t2 - t1 - d[k]) ? t2 + t1 : t2 - t1;
                if (shift_mode == ShiftMode::Overrelaxed && k == n - 1)
                    q -= 1.25 * lambda;
                else
                    q -= lambda;
            }

            double sine = 1.0;
            double cosine = 1.0;
            double u = 0.0;
            bool underflow = false;
            for (std::size_t i = l + 1; i <= k; ++i) {
                const double h = cosine * e[i];
                const double p = sine * e[i];
                const double norm2 = p * p + q * q;
                e[i - 1] = std::sqrt(norm2);
                if (norm2 == 0.0) {
                    d[i - 1] -= u;
                    e[l] = 0.0;
                    underflow = true;
                    break;
                }
                sine = p / e[i - 1];
                cosine = q / e[i - 1];
                const double g = d[i - 1] - u;
                const double t = (d[i] - g) * sine + 2.0 * cosine * h;
                u = sine * t;
                d[i - 1] = g + u;
                q = cosine * t - h;
                for (std::size_t j = 0; j < r; ++j) {
                    const double zj = z(j, i - 1);
                    z(j, i - 1) = sine * z(j, i) + cosine * zj;
                    z(j, i) = cosine * z(j, i) - sine * zj;
                }
            }
            if (!underflow) {
                d[k] -= u;
                e[k] = q;
                e[l] = 0.0;
            }
        }
    }

    // Stable descending sort of (eigenvalue, vector) pairs through a
    // permutation; equal eigenvalues are ordered by their vectors.
    std::vector<std::size_t> order(n);
    std::iota(order.begin(), order.end(), std::size_t{0});
    auto greater = [&](std::size_t a, std::size_t b) {
        KS_STOP_UNLESS(!std::isnan(d[a]) && !std::isnan(d[b]), "eigenvalues are not NaN");
        if (d[a] != d[b]) return d[a] > d[b];
        for (std::size_t j = 0; j < r; ++j) {
            const double za = z(j, a);
            const double zb = z(j, b);
            KS_STOP_UNLESS(!std::isnan(za) && !std::isnan(zb), "eigenvalues are not NaN");
            if (za != zb) return za > zb;
        }
        return false;
    };
    std::stable_sort(order.begin(), order.end(), greater);

    eigenvalues_.resize(n);
    eigenvectors_ = Matrix::zeros(r, n);
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t src = order[i];
        eigenvalues_[i] = d[src];
        if (r > 0) {
            const double sign = z(0, src) < 0.0 ? -1.0 : 1.0;
            for (std::size_t j = 0; j < r; ++j) eigenvectors_(j, i) = sign * z(j, src);
        }
    }
    iterations_ = sweeps;
}

}  // namespace kestrone
