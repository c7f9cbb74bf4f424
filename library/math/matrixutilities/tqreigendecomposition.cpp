#include "math/matrixutilities/tqreigendecomposition.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

#include "errors.hpp"

namespace kestrone {

namespace {

// e[k] couples d[k - 1] and d[k]; it no longer matters once adding it to the
// neighbouring diagonal magnitudes leaves their double sum unchanged. The test
// gives the same answer after scaling by a power of two, which is how it is
// taken when the sum overflows (an infinite sum would call every coupling
// negligible).
inline bool off_diagonal_is_negligible(const std::vector<double>& d, const std::vector<double>& e,
                                       std::size_t k) {
    const double sum = std::fabs(d[k - 1]) + std::fabs(d[k]);
    if (sum <= std::numeric_limits<double>::max()) return sum + std::fabs(e[k]) == sum;
    const double half_sum = 0.5 * std::fabs(d[k - 1]) + 0.5 * std::fabs(d[k]);
    return half_sum + 0.5 * std::fabs(e[k]) == half_sum;
}

// Sweeps with Wilkinson's shift deflate a row in a handful (nine at most over
// the random, Wilkinson and Laguerre matrices of the tests). A row that has
// taken this many more is stalled: its part of the block is graded so that
// the rotations underflow before they reach it.
constexpr std::size_t stalled_sweeps = 40;

// Blocks whose largest entry has a binary exponent in this range are swept as
// they are: the squares p^2 + q^2 of the rotations stay below 1e303, and every
// quantity that matters (down to the rounding of the largest entry) keeps a
// normal square. Outside it the block is brought to a largest entry in [1, 2).
constexpr int min_unscaled_exponent = -400;
constexpr int max_unscaled_exponent = 500;

// Below this, p^2 + q^2 has lost bits to underflow (p^2 or q^2 is subnormal
// and no longer negligible beside the sum), and a rotation built on its root
// is no longer orthogonal: a graded block, whose entries span more than the
// range a scaling can bring into the normal squares, takes the hypotenuse
// instead. Above it the square root of the sum is as accurate.
constexpr double min_accurate_square = std::numeric_limits<double>::min() /
                                       std::numeric_limits<double>::epsilon();

// The first row of the unreduced block that ends at row k (a row whose
// coupling above is negligible, or row 0), and the block's largest magnitude.
std::size_t block_start(const std::vector<double>& d, const std::vector<double>& e, std::size_t k,
                        double& largest) {
    largest = std::max(std::fabs(d[k]), std::fabs(e[k]));
    std::size_t l = k - 1;
    for (;;) {
        largest = std::max(largest, std::fabs(d[l]));
        if (l == 0 || off_diagonal_is_negligible(d, e, l)) return l;
        largest = std::max(largest, std::fabs(e[l]));
        --l;
    }
}

// The binary exponent to take out of a block with this largest magnitude, or
// 0 to leave the block as it is. A block with a coupling that is not
// negligible has a largest magnitude above zero.
int block_scale_exponent(double largest) {
    const int exponent = std::ilogb(largest);
    return exponent < min_unscaled_exponent || exponent > max_unscaled_exponent ? exponent : 0;
}

// Multiplies rows first..last (with their couplings inside the block) by
// 2^exponent, exactly unless a result leaves the normal range.
void scale_block(std::vector<double>& d, std::vector<double>& e, std::size_t first,
                 std::size_t last, int exponent) {
    for (std::size_t i = first; i <= last; ++i) d[i] = std::ldexp(d[i], exponent);
    for (std::size_t i = first + 1; i <= last; ++i) e[i] = std::ldexp(e[i], exponent);
}

// Sets to zero every coupling of rows l..m that is within the rounding of
// the part's largest magnitude, and says whether there was one. Each such
// coupling perturbs the matrix by less than a rotation's own rounding does,
// so the decomposition stays as backward stable as the sweeps make it, but
// the local test above never calls it negligible when the diagonal entries
// beside it are smaller still.
bool cut_couplings_below_rounding(std::vector<double>& e, std::size_t l, std::size_t m, double largest) {
    const double rounding = std::numeric_limits<double>::epsilon() * largest;
    bool cut = false;
    for (std::size_t i = l + 1; i <= m; ++i) {
        if (e[i] != 0.0 && std::fabs(e[i]) <= rounding) {
            e[i] = 0.0;
            cut = true;
        }
    }
    return cut;
}

// The eigenvalue of [[upper, coupling], [coupling, lower]] nearer `lower`, a
// tie taking the smaller one: lower - coupling^2 / (delta + sign(delta) r) with
// delta = (upper - lower) / 2 and r = hypot(delta, coupling). Unlike
// (upper + lower) / 2 -+ r it loses nothing when the diagonal entries nearly
// agree or the coupling is tiny, where the deflating eigenvalue sits at
// lower - coupling^2 / (2 delta), far below the rounding of `lower`; so the
// shift tracks eigenvalues closer than that rounding (W21+'s top pair).
// |denominator| >= r >= |coupling| > 0, so nothing overflows or divides by 0.
double nearest_eigenvalue(double upper, double lower, double coupling) {
    const double delta = 0.5 * upper - 0.5 * lower;
    const double r = std::hypot(delta, coupling);
    const double denominator = delta < 0.0 ? delta - r : delta + r;
    return lower - coupling * (coupling / denominator);
}

// One implicitly shifted sweep over the unreduced block l..k, starting from
// q = d[l] - shift; the rotations are applied to the `rows` rows of z. The
// sweep reads e[l] nowhere and leaves it zero.
void sweep(std::vector<double>& d, std::vector<double>& e, Matrix& z, std::size_t rows,
           std::size_t l, std::size_t k, double q) {
    double sine = 1.0;
    double cosine = 1.0;
    double u = 0.0;
    for (std::size_t i = l + 1; i <= k; ++i) {
        const double h = cosine * e[i];
        const double p = sine * e[i];
        const double norm2 = p * p + q * q;
        double radius = std::sqrt(norm2);
        if (norm2 < min_accurate_square) [[unlikely]] {
            if (norm2 == 0.0) {
                // p and q are both below 1e-162 while the block's largest
                // entry is above 1e-121: cutting the coupling here is far
                // below rounding, and it is what moves a graded block on once
                // its rotations no longer carry anything to the far end. Row
                // i - 1 keeps what the rotations so far made of it: diagonal
                // g and coupling h = cosine e[i] to row i (a cosine near -1
                // flips that coupling's sign, and with it which eigenvector
                // goes with which eigenvalue below). At the first row of the
                // sweep p is the coupling e[i] itself and q no entry at all,
                // so the cut falls on e[i]; cutting e[l] would change nothing
                // and the next sweep would do the same again.
                e[i - 1] = 0.0;
                e[i] = i == l + 1 ? 0.0 : h;
                d[i - 1] -= u;
                e[l] = 0.0;
                return;
            }
            radius = std::hypot(p, q);
        }
        e[i - 1] = radius;
        sine = p / radius;
        cosine = q / radius;
        const double g = d[i - 1] - u;
        const double t = (d[i] - g) * sine + 2.0 * cosine * h;
        u = sine * t;
        d[i - 1] = g + u;
        q = cosine * t - h;
        for (std::size_t j = 0; j < rows; ++j) {
            const double zj = z(j, i - 1);
            z(j, i - 1) = sine * z(j, i) + cosine * zj;
            z(j, i) = cosine * z(j, i) - sine * zj;
        }
    }
    d[k] -= u;
    e[k] = q;
    e[l] = 0.0;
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
    std::size_t k = n - 1;
    while (k >= 1) {
        if (off_diagonal_is_negligible(d, e, k)) {
            --k;
            continue;
        }
        // Rows first..k form an unreduced block, reduced to 1x1 blocks before
        // anything above it is touched and, when its entries are far from 1,
        // in a scaled copy: eigenvalues that leave the double range do so only
        // when it is scaled back. Its first sweep would zero e[first]; doing
        // it now keeps the scaled rows apart from the rest.
        double largest = 0.0;
        const std::size_t first = block_start(d, e, k, largest);
        e[first] = 0.0;
        const int block_exponent = block_scale_exponent(largest);
        if (block_exponent != 0) scale_block(d, e, first, k, -block_exponent);

        for (std::size_t m = k; m > first; --m) {
            std::size_t sweeps_on_row = 0;
            while (!off_diagonal_is_negligible(d, e, m)) {
                const std::size_t l = block_start(d, e, m, largest);
                KS_REQUIRE(sweeps < max_sweeps,
                           "tridiagonal eigen decomposition did not converge in {} sweeps",
                           max_sweeps);
                ++sweeps;
                ++sweeps_on_row;

                // A part of a graded block can be far smaller than the block:
                // it is swept scaled up.
                const int exponent = block_scale_exponent(largest);
                if (exponent != 0) scale_block(d, e, l, m, -exponent);

                // The unshifted sweeps converge only linearly and are left to
                // the sweep bound.
                const std::size_t plain_from =
                    shift_mode == ShiftMode::Overrelaxed && m == n - 1 ? max_overrelaxed_sweeps : 0;
                if (shift_mode != ShiftMode::Unshifted && sweeps_on_row > plain_from + stalled_sweeps &&
                    cut_couplings_below_rounding(e, l, m, std::ldexp(largest, -exponent))) {
                    sweeps_on_row = plain_from;
                } else {
                    double q = d[l];
                    if (shift_mode != ShiftMode::Unshifted) {
                        const double lambda = nearest_eigenvalue(d[m - 1], d[m], e[m]);
                        q -= sweeps_on_row <= plain_from ? 1.25 * lambda : lambda;
                    }
                    sweep(d, e, z, r, l, m, q);
                }

                if (exponent != 0) scale_block(d, e, l, m, exponent);
            }
        }
        if (block_exponent != 0) scale_block(d, e, first, k, block_exponent);
        k = first;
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
