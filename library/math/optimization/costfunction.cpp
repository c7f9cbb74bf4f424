/*
 * Supplies the default evaluations of a least-squares problem, all built on the residuals from
 * `values`. The cost is their root mean square. The gradient and Jacobian are central differences
 * of that cost and of the residuals, with step `finite_difference_epsilon`. Each difference moves
 * one coordinate of a copy of x by +eps and then -eps and restores it, so the caller's x is never
 * touched. The combined methods call their two parts in turn and evaluate x itself once more.
 */
#include "math/optimization/costfunction.hpp"

#include <algorithm>
#include <cmath>

#include "errors.hpp"

namespace kestrone {

bool CostFunction::values_into(const Array& x, std::span<double> out) const {
    const Array r = values(x);
    // A size mismatch returns before any copy, so `out` keeps its contents.
    if (r.size() != out.size()) return false;
    std::copy(r.begin(), r.end(), out.begin());
    return true;
}

// The coordinate and base are ignored; the default always evaluates in full.
bool CostFunction::values_moved_into(const Array& x, std::size_t, std::span<const double>,
                                     std::span<double> out) const {
    return values_into(x, out);
}

double CostFunction::value(const Array& x) const {
    const Array r = values(x);
    KS_STOP_UNLESS(!r.empty(), "no residuals returned by the cost function");
    double sum = -0.0;
    for (double v : r) sum += v * v;
    // For residuals {3, 4} this gives sqrt((9 + 16) / 2), about 3.54.
    return std::sqrt(sum / static_cast<double>(r.size()));
}

void CostFunction::gradient(Array& g, const Array& x) const {
    const std::size_t n = x.size();
    KS_STOP_UNLESS(g.size() == n, "gradient size ({}) must match x size ({})", g.size(), n);
    const double eps = finite_difference_epsilon();
    Array xx = x;
    for (std::size_t i = 0; i < n; ++i) {
        xx[i] += eps;
        const double fp = value(xx);
        // Subtracting 2 eps from x + eps reaches x - eps without re-reading x[i].
        xx[i] += -2.0 * eps;
        const double fm = value(xx);
        // For f = x^2 at x = 3 with eps = 1e-8, (9.00000006 - 8.99999994) * 0.5 / 1e-8 gives 6.
        g[i] = ((fp - fm) * 0.5) / eps;
        // Copied back rather than recomputed, so no drift accumulates.
        xx[i] = x[i];
    }
}

double CostFunction::value_and_gradient(Array& g, const Array& x) const {
    gradient(g, x);
    return value(x);
}

void CostFunction::jacobian(Matrix& j, const Array& x) const {
    const std::size_t n = x.size();
    KS_STOP_UNLESS(j.cols() == n, "jacobian columns ({}) must match x size ({})", j.cols(), n);
    // With no parameters there is nothing to difference, but the residuals are still evaluated
    // once to check j's row count.
    if (n == 0) {
        const Array r = values(x);
        KS_STOP_UNLESS(j.rows() == r.size(), "jacobian rows ({}) must match residual size ({})",
                       j.rows(), r.size());
        return;
    }
    const double eps = finite_difference_epsilon();
    Array xx = x;
    for (std::size_t col = 0; col < n; ++col) {
        xx[col] += eps;
        const Array fp = values(xx);
        xx[col] += -2.0 * eps;
        const Array fm = values(xx);
        // The residual count is checked at every perturbed point, not assumed from the first.
        KS_STOP_UNLESS(fp.size() == fm.size(), "finite-difference residual size changed from {} to {}",
                       fp.size(), fm.size());
        KS_STOP_UNLESS(j.rows() == fp.size(), "jacobian rows ({}) must match residual size ({})",
                       j.rows(), fp.size());
        for (std::size_t i = 0; i < fp.size(); ++i) j.at(i, col) = ((fp[i] - fm[i]) * 0.5) / eps;
        xx[col] = x[col];
    }
}

Array CostFunction::values_and_jacobian(Matrix& j, const Array& x) const {
    // The residuals at x are evaluated again after the 2n perturbed evaluations.
    jacobian(j, x);
    return values(x);
}

}  // namespace kestrone
