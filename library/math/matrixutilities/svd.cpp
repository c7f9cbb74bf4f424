/*
 * Computes the singular value decomposition of a finite, non-empty matrix. A wide input is
 * transposed first so that m >= n, and transposed_ records this. Householder reflections reduce
 * the matrix to bidiagonal form, diagonal in s and superdiagonal in e, leaving their vectors in u
 * and v. U (m x n) and V (n x n) are then accumulated from those vectors in reverse. Givens
 * rotations drive e to zero by deflation, splitting and shifted QR sweeps, updating U and V
 * alongside, and each converged value is made non-negative and placed in descending order.
 */
#include "math/matrixutilities/svd.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "errors.hpp"

namespace kestrone {

namespace {

// Relative tolerance of every negligibility test: an entry counts as zero when no larger than this
// times its neighbouring diagonal magnitudes.
constexpr double epsilon = 2.220446049250313e-16;

// |a| sqrt(1 + (b/a)^2), dividing by the first argument. When the ratio is
// so large that its square overflows, the same length is taken the other way
// round instead of returning infinity.
inline double svd_hypot(double a, double b) {
    // A zero first argument would make the ratio infinite or NaN, so the length is just |b|.
    if (a == 0.0) return std::fabs(b);
    const double ratio = b / a;
    const double result = std::fabs(a) * std::sqrt(1.0 + ratio * ratio);
    // Example: a = 1e-300, b = 1e10 overflow the ratio; a / b = 1e-310 squares to 0, giving 1e10.
    if (std::isinf(result) && std::isfinite(a) && std::isfinite(b)) {
        const double inverse = a / b;
        return std::fabs(b) * std::sqrt(1.0 + inverse * inverse);
    }
    return result;
}

// Over the first `count` rows: (x, z) <- (cs x + sn z, cs z - sn x) for the
// columns a and b.
inline void rotate_columns(Matrix& x, std::size_t count, double cs, double sn, std::size_t a,
                           std::size_t b) {
    for (std::size_t i = 0; i < count; ++i) {
        const double xa = x(i, a);
        const double xb = x(i, b);
        x(i, a) = cs * xa + sn * xb;
        x(i, b) = cs * xb - sn * xa;
    }
}

inline void swap_columns(Matrix& x, std::size_t count, std::size_t a, std::size_t b) {
    for (std::size_t i = 0; i < count; ++i) std::swap(x(i, a), x(i, b));
}

}  // namespace

SingularValueDecomposition::SingularValueDecomposition(const Matrix& matrix) {
    KS_STOP_UNLESS(matrix.rows() > 0 && matrix.cols() > 0, "null matrix given");
    // A NaN never passes the negligibility tests, so the sweeps would never
    // end; refuse non-finite input up front.
    for (std::size_t i = 0; i < matrix.rows(); ++i)
        for (std::size_t j = 0; j < matrix.cols(); ++j)
            KS_REQUIRE(std::isfinite(matrix(i, j)), "matrix element ({}, {}) is not finite: {}", i, j,
                       matrix(i, j));

    // The reduction below needs at least as many rows as columns, so a wide matrix is factored
    // through its transpose.
    transposed_ = matrix.rows() < matrix.cols();
    Matrix a = transposed_ ? matrix.transpose() : matrix;
    const std::size_t m = a.rows();
    const std::size_t n = a.cols();

    std::vector<double> s(n, 0.0);
    Matrix u = Matrix::zeros(m, n);
    Matrix v = Matrix::zeros(n, n);
    std::vector<double> e(n, 0.0);
    std::vector<double> work(m, 0.0);

    // Counts of column and row reflectors. A 3 x 3 input gives nct = 2, nrt = 1; a 5 x 3 input
    // gives nct = 3. m - 1 cannot wrap since m > 0.
    const std::size_t nct = std::min(m - 1, n);
    const std::size_t nrt = n > 2 ? n - 2 : 0;

    // Reduction to bidiagonal form: s holds the diagonal, e the super-diagonal.
    for (std::size_t k = 0; k < std::max(nct, nrt); ++k) {
        if (k < nct) {
            s[k] = 0.0;
            // Norm of column k from the diagonal down, built by svd_hypot so squares cannot
            // overflow.
            for (std::size_t i = k; i < m; ++i) s[k] = svd_hypot(s[k], a(i, k));
            if (s[k] != 0.0) {
                // Matching the pivot's sign makes a(k, k) / s[k] positive, so adding 1 never
                // cancels. The negation afterwards leaves s[k] opposite in sign to the pivot.
                if (a(k, k) < 0.0) s[k] = -s[k];
                for (std::size_t i = k; i < m; ++i) a(i, k) /= s[k];
                a(k, k) += 1.0;
            }
            s[k] = -s[k];
        }
        for (std::size_t j = k + 1; j < n; ++j) {
            // A zero norm means no reflector exists and the later columns are left as they are.
            if (k < nct && s[k] != 0.0) {
                double t = 0.0;
                for (std::size_t i = k; i < m; ++i) t += a(i, k) * a(i, j);
                t = -t / a(k, k);
                for (std::size_t i = k; i < m; ++i) a(i, j) = t * a(i, k) + a(i, j);
            }
            // Row k right of the diagonal, on which the row reflector works next.
            e[j] = a(k, j);
        }
        // Column k of u keeps the reflector vector for accumulating U.
        if (k < nct)
            for (std::size_t i = k; i < m; ++i) u(i, k) = a(i, k);
        if (k < nrt) {
            e[k] = 0.0;
            for (std::size_t i = k + 1; i < n; ++i) e[k] = svd_hypot(e[k], e[i]);
            if (e[k] != 0.0) {
                // Same sign rule as for the column norm, so adding 1 to e[k + 1] never cancels.
                if (e[k + 1] < 0.0) e[k] = -e[k];
                for (std::size_t i = k + 1; i < n; ++i) e[i] /= e[k];
                e[k + 1] += 1.0;
            }
            e[k] = -e[k];
            // work gathers the matrix times the row reflector, so each later column takes one
            // rank-one update.
            if (k + 1 < m && e[k] != 0.0) {
                for (std::size_t i = k + 1; i < m; ++i) work[i] = 0.0;
                for (std::size_t j = k + 1; j < n; ++j)
                    for (std::size_t i = k + 1; i < m; ++i) work[i] = e[j] * a(i, j) + work[i];
                for (std::size_t j = k + 1; j < n; ++j) {
                    const double t = -e[j] / e[k + 1];
                    for (std::size_t i = k + 1; i < m; ++i) a(i, j) = t * work[i] + a(i, j);
                }
            }
            // Column k of v keeps the row reflector vector below its diagonal.
            for (std::size_t i = k + 1; i < n; ++i) v(i, k) = e[i];
        }
    }

    // The final bidiagonal matrix of order n.
    if (nct < n) s[nct] = a(nct, nct);
    // The last superdiagonal entry, a(n - 2, n - 1); for n = 1 there is none, and only the zero
    // below is set.
    if (nrt + 1 < n) e[nrt] = a(nrt, n - 1);
    e[n - 1] = 0.0;

    // Accumulate U.
    for (std::size_t j = nct; j < n; ++j) {
        for (std::size_t i = 0; i < m; ++i) u(i, j) = 0.0;
        u(j, j) = 1.0;
    }
    // Reflectors are applied in reverse to columns already formed on their right. A zero s[k]
    // marks a skipped reflector, whose column becomes a unit vector.
    for (std::size_t k = nct; k-- > 0;) {
        if (s[k] != 0.0) {
            for (std::size_t j = k + 1; j < n; ++j) {
                double t = 0.0;
                for (std::size_t i = k; i < m; ++i) t += u(i, k) * u(i, j);
                t = -t / u(k, k);
                for (std::size_t i = k; i < m; ++i) u(i, j) = t * u(i, k) + u(i, j);
            }
            for (std::size_t i = k; i < m; ++i) u(i, k) = -u(i, k);
            u(k, k) = 1.0 + u(k, k);
        } else {
            for (std::size_t i = 0; i < m; ++i) u(i, k) = 0.0;
            u(k, k) = 1.0;
        }
    }

    // Accumulate V.
    for (std::size_t k = n; k-- > 0;) {
        // Only k < nrt holds a row reflector; once it is applied, column k itself becomes the unit
        // vector e_k.
        if (k < nrt && e[k] != 0.0) {
            for (std::size_t j = k + 1; j < n; ++j) {
                double t = 0.0;
                for (std::size_t i = k + 1; i < n; ++i) t += v(i, k) * v(i, j);
                t = -t / v(k + 1, k);
                for (std::size_t i = k + 1; i < n; ++i) v(i, j) = t * v(i, k) + v(i, j);
            }
        }
        for (std::size_t i = 0; i < n; ++i) v(i, k) = 0.0;
        v(k, k) = 1.0;
    }

    // Diagonalisation. Indices run signed here because k may be -1.
    using index = std::ptrdiff_t;
    const index mm = static_cast<index>(m);
    const index nn = static_cast<index>(n);
    // The sweep budget grows with n, and exhausting it throws instead of looping forever.
    const std::size_t max_sweeps = max_sweeps_per_value * n;
    std::size_t sweeps = 0;
    // p is the size of the block still being worked on; values from p onwards have converged.
    index p = nn;
    while (p > 0) {
        index k;
        // Finds the nearest negligible superdiagonal entry below p - 2 and zeroes it. k ends at -1
        // when there is none.
        for (k = p - 2; k >= 0; --k) {
            if (std::fabs(e[k]) <= epsilon * (std::fabs(s[k]) + std::fabs(s[k + 1]))) {
                e[k] = 0.0;
                break;
            }
        }
        int kase;
        // e[p - 2] negligible: s[p - 1] stands alone and only needs its sign and place.
        if (k == p - 2) {
            kase = 4;
        } else {
            index ks;
            // Looks for a negligible diagonal entry inside the unreduced block, measured against
            // its adjacent superdiagonal entries.
            for (ks = p - 1; ks > k; --ks) {
                const double t = std::fabs(e[ks]) + (ks != k + 1 ? std::fabs(e[ks - 1]) : 0.0);
                if (std::fabs(s[ks]) <= epsilon * t) {
                    s[ks] = 0.0;
                    break;
                }
            }
            // No zero diagonal entry means a QR sweep; a zero at p - 1 is deflated; a zero further
            // up splits the block there.
            if (ks == k) {
                kase = 3;
            } else if (ks == p - 1) {
                kase = 1;
            } else {
                kase = 2;
                k = ks;
            }
        }
        // k now names the first row of the block being reduced.
        ++k;

        switch (kase) {
            case 1: {  // deflate a negligible s[p - 1]
                // Chases e[p - 2] upwards with rotations applied only to V.
                double f = e[p - 2];
                e[p - 2] = 0.0;
                for (index j = p - 2; j >= k; --j) {
                    const double t = svd_hypot(s[j], f);
                    const double cs = s[j] / t;
                    const double sn = f / t;
                    s[j] = t;
                    if (j != k) {
                        f = -sn * e[j - 1];
                        e[j - 1] = cs * e[j - 1];
                    }
                    rotate_columns(v, n, cs, sn, j, p - 1);
                }
                break;
            }
            case 2: {  // split at a negligible s[k - 1]
                // Chases e[k - 1] along the block with rotations applied only to U.
                double f = e[k - 1];
                e[k - 1] = 0.0;
                for (index j = k; j < p; ++j) {
                    const double t = svd_hypot(s[j], f);
                    const double cs = s[j] / t;
                    const double sn = f / t;
                    s[j] = t;
                    f = -sn * e[j];
                    e[j] = cs * e[j];
                    rotate_columns(u, m, cs, sn, j, k - 1);
                }
                break;
            }
            case 3: {  // one QR sweep on rows k to p - 1
                KS_REQUIRE(sweeps < max_sweeps,
                           "singular value decomposition did not converge in {} sweeps", max_sweeps);
                ++sweeps;
                // Dividing by the largest entry involved keeps the products below from overflowing
                // or underflowing.
                double scale = std::fabs(s[p - 1]);
                scale = std::fmax(scale, std::fabs(s[p - 2]));
                scale = std::fmax(scale, std::fabs(e[p - 2]));
                scale = std::fmax(scale, std::fabs(s[k]));
                scale = std::fmax(scale, std::fabs(e[k]));
                const double sp = s[p - 1] / scale;
                const double spm1 = s[p - 2] / scale;
                const double epm1 = e[p - 2] / scale;
                const double sk = s[k] / scale;
                const double ek = e[k] / scale;
                // The shift is the root of x^2 + 2 b x - c = 0 of smaller magnitude, written as c
                // over a sum so that b and sqrt(b^2 + c) never cancel. b = c = 0 is guarded
                // because it would give 0 / 0.
                const double b = ((spm1 + sp) * (spm1 - sp) + epm1 * epm1) / 2.0;
                const double c = (sp * epm1) * (sp * epm1);
                double shift = 0.0;
                if (b != 0.0 || c != 0.0) {
                    shift = std::sqrt(b * b + c);
                    if (b < 0.0) shift = -shift;
                    shift = c / (b + shift);
                }
                double f = (sk + sp) * (sk - sp) + shift;
                double g = sk * ek;
                // Each step applies one rotation on the right, into V, and one on the left, into
                // U, moving the bulge g one place down the block.
                for (index j = k; j < p - 1; ++j) {
                    double t = svd_hypot(f, g);
                    double cs = f / t;
                    double sn = g / t;
                    if (j != k) e[j - 1] = t;
                    f = cs * s[j] + sn * e[j];
                    e[j] = cs * e[j] - sn * s[j];
                    g = sn * s[j + 1];
                    s[j + 1] = cs * s[j + 1];
                    rotate_columns(v, n, cs, sn, j, j + 1);
                    t = svd_hypot(f, g);
                    cs = f / t;
                    sn = g / t;
                    s[j] = t;
                    f = cs * e[j] + sn * s[j + 1];
                    s[j + 1] = cs * s[j + 1] - sn * e[j];
                    g = sn * e[j + 1];
                    e[j + 1] = cs * e[j + 1];
                    if (j < mm - 1) rotate_columns(u, m, cs, sn, j, j + 1);
                }
                // The bulge leaves the block through the last superdiagonal entry.
                e[p - 2] = f;
                break;
            }
            default: {  // s[k] has converged: make it non-negative and order it
                // Negating column k of V keeps the product unchanged. -0.0 is written as +0.0
                // because -0.0 < 0.0 is false.
                if (s[k] <= 0.0) {
                    s[k] = s[k] < 0.0 ? -s[k] : 0.0;
                    for (index i = 0; i < nn; ++i) v(i, k) = -v(i, k);
                }
                // Moves the value towards the end while the next one is larger, swapping columns
                // of U and V with it, so the values stay in descending order.
                while (k < nn - 1 && !(s[k] >= s[k + 1])) {
                    std::swap(s[k], s[k + 1]);
                    swap_columns(v, n, k, k + 1);
                    if (k < mm - 1) swap_columns(u, m, k, k + 1);
                    ++k;
                }
                --p;
                break;
            }
        }
    }

    // U is m x n and V is n x n, both for the possibly transposed matrix.
    first_factor_ = std::move(u);
    second_factor_ = std::move(v);
    singular_values_ = std::move(s);
}

}  // namespace kestrone
