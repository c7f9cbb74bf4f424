#include "math/optimization/lmdif.hpp"

#include <cmath>
#include <vector>

#include "errors.hpp"

namespace kestrone::minpack {

namespace {

constexpr double one = 1.0;
constexpr double zero = 0.0;
constexpr double p1 = 0.1;
constexpr double p5 = 0.5;
constexpr double p25 = 0.25;
constexpr double p75 = 0.75;
constexpr double p0001 = 1e-4;
constexpr double p001 = 0.001;
constexpr double p05 = 0.05;

// A NaN operand is ignored: the other one is the result.
inline double max_of(double a, double b) { return std::fmax(a, b); }
inline double min_of(double a, double b) { return std::fmin(a, b); }

}  // namespace

double enorm(std::span<const double> x) {
    const std::size_t n = x.size();
    double s1 = zero, s2 = zero, s3 = zero, x1max = zero, x3max = zero;
    const double agiant = rgiant / static_cast<double>(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double xabs = std::fabs(x[i]);
        if (xabs > rdwarf && xabs < agiant) {
            // Intermediate components.
            s2 += xabs * xabs;
        } else if (xabs <= rdwarf) {
            // Small components.
            if (xabs > x3max) {
                const double r = x3max / xabs;
                s3 = one + s3 * r * r;
                x3max = xabs;
            } else if (xabs != zero) {
                const double r = xabs / x3max;
                s3 += r * r;
            }
        } else {
            // Large components (and NaN, which poisons the sum).
            if (xabs <= x1max) {
                const double r = xabs / x1max;
                s1 += r * r;
            } else {
                const double r = x1max / xabs;
                s1 = one + s1 * r * r;
                x1max = xabs;
            }
        }
    }
    if (s1 != zero) return x1max * std::sqrt(s1 + (s2 / x1max) / x1max);
    if (s2 != zero) {
        if (s2 >= x3max) return std::sqrt(s2 * (one + (x3max / s2) * (x3max * s3)));
        return std::sqrt(x3max * ((s2 / x3max) + (x3max * s3)));
    }
    return x3max * std::sqrt(s3);
}

void qrfac(std::size_t m, std::size_t n, std::span<double> a, std::span<std::size_t> ipvt,
           std::span<double> rdiag, std::span<double> acnorm, std::span<double> wa) {
    auto col = [&](std::size_t j) { return a.data() + j * m; };

    // Initial column norms.
    for (std::size_t j = 0; j < n; ++j) {
        acnorm[j] = enorm({col(j), m});
        rdiag[j] = acnorm[j];
        wa[j] = rdiag[j];
        ipvt[j] = j;
    }

    // Reduce a to r with Householder transformations.
    const std::size_t minmn = m < n ? m : n;
    for (std::size_t j = 0; j < minmn; ++j) {
        // Bring the column of largest norm into the pivot position.
        std::size_t kmax = j;
        for (std::size_t k = j; k < n; ++k)
            if (rdiag[k] > rdiag[kmax]) kmax = k;
        if (kmax != j) {
            for (std::size_t i = 0; i < m; ++i) std::swap(col(j)[i], col(kmax)[i]);
            rdiag[kmax] = rdiag[j];
            wa[kmax] = wa[j];
            std::swap(ipvt[j], ipvt[kmax]);
        }

        // The Householder transformation reducing column j to a multiple of
        // the j-th unit vector.
        double* aj = col(j);
        double ajnorm = enorm({aj + j, m - j});
        if (ajnorm != zero) {
            if (aj[j] < zero) ajnorm = -ajnorm;
            for (std::size_t i = j; i < m; ++i) aj[i] /= ajnorm;
            aj[j] += one;

            // Apply it to the remaining columns and update their norms.
            for (std::size_t k = j + 1; k < n; ++k) {
                double* ak = col(k);
                double sum = zero;
                for (std::size_t i = j; i < m; ++i) sum += aj[i] * ak[i];
                const double temp = sum / aj[j];
                for (std::size_t i = j; i < m; ++i) ak[i] -= temp * aj[i];
                if (rdiag[k] != zero) {
                    const double t = ak[j] / rdiag[k];
                    rdiag[k] *= std::sqrt(max_of(zero, one - t * t));
                    const double ratio = rdiag[k] / wa[k];
                    if (p05 * ratio * ratio <= epsmch) {
                        rdiag[k] = enorm({ak + j + 1, m - j - 1});
                        wa[k] = rdiag[k];
                    }
                }
            }
        }
        rdiag[j] = -ajnorm;
    }
}

void qrsolv(std::size_t n, std::span<double> r, std::size_t ldr,
            std::span<const std::size_t> ipvt, std::span<const double> diag,
            std::span<const double> qtb, std::span<double> x, std::span<double> sdiag,
            std::span<double> wa) {
    auto R = [&](std::size_t i, std::size_t j) -> double& { return r[i + j * ldr]; };

    // Copy R and Q^T b to preserve the input and initialise S; the diagonal
    // of R is saved in x.
    for (std::size_t j = 0; j < n; ++j) {
        for (std::size_t i = j; i < n; ++i) R(i, j) = R(j, i);
        x[j] = R(j, j);
        wa[j] = qtb[j];
    }

    // Eliminate the diagonal matrix D with Givens rotations.
    for (std::size_t j = 0; j < n; ++j) {
        // Prepare the row of D to be eliminated, locating its diagonal element
        // through the permutation of the QR factorisation.
        const std::size_t l = ipvt[j];
        if (diag[l] != zero) {
            for (std::size_t k = j; k < n; ++k) sdiag[k] = zero;
            sdiag[j] = diag[l];

            // The rotations that eliminate the row of D change only one
            // element of (Q^T b, 0) beyond the first n, initially zero.
            double qtbpj = zero;
            for (std::size_t k = j; k < n; ++k) {
                if (sdiag[k] == zero) continue;
                double sin, cos;
                if (std::fabs(R(k, k)) < std::fabs(sdiag[k])) {
                    const double cotan = R(k, k) / sdiag[k];
                    sin = p5 / std::sqrt(p25 + p25 * cotan * cotan);
                    cos = sin * cotan;
                } else {
                    const double tan = sdiag[k] / R(k, k);
                    cos = p5 / std::sqrt(p25 + p25 * tan * tan);
                    sin = cos * tan;
                }
                // The modified diagonal element of R and element of (Q^T b, 0).
                R(k, k) = cos * R(k, k) + sin * sdiag[k];
                const double temp = cos * wa[k] + sin * qtbpj;
                qtbpj = -sin * wa[k] + cos * qtbpj;
                wa[k] = temp;
                // Accumulate the transformation in the row of S.
                for (std::size_t i = k + 1; i < n; ++i) {
                    const double t = cos * R(i, k) + sin * sdiag[i];
                    sdiag[i] = -sin * R(i, k) + cos * sdiag[i];
                    R(i, k) = t;
                }
            }
        }
        // Store the diagonal element of S and restore that of R.
        sdiag[j] = R(j, j);
        R(j, j) = x[j];
    }

    // Solve the triangular system for z; when singular, a least-squares
    // solution with the components past the first zero pivot set to zero.
    std::size_t nsing = n;
    for (std::size_t j = 0; j < n; ++j) {
        if (sdiag[j] == zero && nsing == n) nsing = j;
        if (nsing < n) wa[j] = zero;
    }
    for (std::size_t k = nsing; k-- > 0;) {
        double sum = zero;
        for (std::size_t i = k + 1; i < nsing; ++i) sum += R(i, k) * wa[i];
        wa[k] = (wa[k] - sum) / sdiag[k];
    }

    // Permute the components of z back to components of x.
    for (std::size_t j = 0; j < n; ++j) x[ipvt[j]] = wa[j];
}

void lmpar(std::size_t n, std::span<double> r, std::size_t ldr, std::span<const std::size_t> ipvt,
           std::span<const double> diag, std::span<const double> qtb, double delta, double& par,
           std::span<double> x, std::span<double> sdiag, std::span<double> wa1,
           std::span<double> wa2) {
    auto R = [&](std::size_t i, std::size_t j) -> double& { return r[i + j * ldr]; };

    // The Gauss-Newton direction; when the Jacobian is rank deficient, a
    // least-squares solution.
    std::size_t nsing = n;
    for (std::size_t j = 0; j < n; ++j) {
        wa1[j] = qtb[j];
        if (R(j, j) == zero && nsing == n) nsing = j;
        if (nsing < n) wa1[j] = zero;
    }
    for (std::size_t j = nsing; j-- > 0;) {
        wa1[j] /= R(j, j);
        const double temp = wa1[j];
        for (std::size_t i = 0; i < j; ++i) wa1[i] -= R(i, j) * temp;
    }
    for (std::size_t j = 0; j < n; ++j) x[ipvt[j]] = wa1[j];

    // Evaluate the function at the origin and test for acceptance of the
    // Gauss-Newton direction.
    int iter = 0;
    for (std::size_t j = 0; j < n; ++j) wa2[j] = diag[j] * x[j];
    double dxnorm = enorm(wa2.first(n));
    double fp = dxnorm - delta;
    if (fp <= p1 * delta) {
        par = zero;
        return;
    }

    // With full rank the Newton step gives a lower bound parl for the zero of
    // the function; otherwise the bound is zero.
    double parl = zero;
    if (nsing >= n) {
        for (std::size_t j = 0; j < n; ++j) {
            const std::size_t l = ipvt[j];
            wa1[j] = diag[l] * (wa2[l] / dxnorm);
        }
        for (std::size_t j = 0; j < n; ++j) {
            double sum = zero;
            for (std::size_t i = 0; i < j; ++i) sum += R(i, j) * wa1[i];
            wa1[j] = (wa1[j] - sum) / R(j, j);
        }
        const double temp = enorm(wa1.first(n));
        parl = ((fp / delta) / temp) / temp;
    }

    // An upper bound paru.
    for (std::size_t j = 0; j < n; ++j) {
        double sum = zero;
        for (std::size_t i = 0; i <= j; ++i) sum += R(i, j) * qtb[i];
        wa1[j] = sum / diag[ipvt[j]];
    }
    const double gnorm = enorm(wa1.first(n));
    double paru = gnorm / delta;
    if (paru == zero) paru = dwarf / min_of(delta, p1);

    // A par outside (parl, paru) moves to the closer end.
    par = max_of(par, parl);
    par = min_of(par, paru);
    if (par == zero) par = gnorm / dxnorm;

    for (;;) {
        ++iter;
        // Evaluate the function at the current par.
        if (par == zero) par = max_of(dwarf, p001 * paru);
        const double root = std::sqrt(par);
        for (std::size_t j = 0; j < n; ++j) wa1[j] = root * diag[j];
        qrsolv(n, r, ldr, ipvt, wa1.first(n), qtb, x, sdiag, wa2);
        for (std::size_t j = 0; j < n; ++j) wa2[j] = diag[j] * x[j];
        dxnorm = enorm(wa2.first(n));
        const double previous = fp;
        fp = dxnorm - delta;

        // Accept par when the function is small enough; also stop in the
        // exceptional case where parl is zero and fp no longer grows, and
        // after ten iterations.
        if (std::fabs(fp) <= p1 * delta || (parl == zero && fp <= previous && previous < zero) ||
            iter == 10)
            break;

        // The Newton correction.
        for (std::size_t j = 0; j < n; ++j) {
            const std::size_t l = ipvt[j];
            wa1[j] = diag[l] * (wa2[l] / dxnorm);
        }
        for (std::size_t j = 0; j < n; ++j) {
            wa1[j] /= sdiag[j];
            const double temp = wa1[j];
            for (std::size_t i = j + 1; i < n; ++i) wa1[i] -= R(i, j) * temp;
        }
        const double temp = enorm(wa1.first(n));
        const double parc = ((fp / delta) / temp) / temp;

        // Depending on the sign of the function, update parl or paru.
        if (fp > zero) parl = max_of(parl, par);
        if (fp < zero) paru = min_of(paru, par);
        // An improved estimate of par.
        par = max_of(parl, par + parc);
    }
}

void fdjac2(std::size_t m, std::size_t n, std::span<double> x, std::span<const double> fvec,
            std::span<double> fjac, double epsfcn, std::span<double> wa,
            LmdifCallback& callback) {
    const double eps = std::sqrt(max_of(epsfcn, epsmch));
    for (std::size_t j = 0; j < n; ++j) {
        const double temp = x[j];
        double h = eps * std::fabs(temp);
        if (h == zero) h = eps;
        x[j] = temp + h;
        callback.residuals_moved(x, j, fvec, wa);
        x[j] = temp;
        double* column = fjac.data() + j * m;
        for (std::size_t i = 0; i < m; ++i) column[i] = (wa[i] - fvec[i]) / h;
    }
}

int lmdif(std::size_t m, std::size_t n, std::span<double> x, std::span<double> fvec, double ftol,
          double xtol, double gtol, std::size_t maxfev, double epsfcn, double factor,
          LmdifCallback& callback) {
    // Improper input: nothing is evaluated.
    if (n == 0 || m < n || ftol < zero || xtol < zero || gtol < zero || maxfev == 0 ||
        factor <= zero)
        return 0;
    KS_STOP_UNLESS(x.size() == n && fvec.size() == m,
                   "lmdif given {} variables and {} residuals for n = {} and m = {}", x.size(),
                   fvec.size(), n, m);

    // All work storage in one zero-filled block, allocated once per call.
    std::vector<double> storage(m * n + 5 * n + m, 0.0);
    std::span<double> fjac(storage.data(), m * n);
    std::span<double> diag(fjac.data() + m * n, n);
    std::span<double> qtf(diag.data() + n, n);
    std::span<double> wa1(qtf.data() + n, n);
    std::span<double> wa2(wa1.data() + n, n);
    std::span<double> wa3(wa2.data() + n, n);
    std::span<double> wa4(wa3.data() + n, m);
    std::vector<std::size_t> ipvt(n, 0);
    auto J = [&](std::size_t i, std::size_t j) -> double& { return fjac[i + j * m]; };

    int info = 0;
    // The residuals at the starting point.
    callback.residuals(x, fvec);
    std::size_t nfev = 1;
    double fnorm = enorm(fvec);
    double par = zero;
    double delta = zero;
    double xnorm = zero;
    int iter = 1;

    // Outer loop: one Jacobian per iteration.
    for (;;) {
        if (callback.has_jacobian())
            callback.jacobian(x, fjac);
        else
            fdjac2(m, n, x, fvec, fjac, epsfcn, wa4, callback);
        nfev += n;

        // QR factorisation of the Jacobian; the column norms land in wa2.
        qrfac(m, n, fjac, ipvt, wa1, wa2, wa3);

        // On the first iteration scale by the column norms and set the
        // initial step bound.
        if (iter == 1) {
            for (std::size_t j = 0; j < n; ++j) diag[j] = wa2[j] == zero ? one : wa2[j];
            for (std::size_t j = 0; j < n; ++j) wa3[j] = diag[j] * x[j];
            xnorm = enorm(wa3);
            delta = factor * xnorm;
            if (delta == zero) delta = factor;
        }

        // Q^T fvec in wa4, its first n components in qtf; the diagonal of R
        // goes back into fjac.
        for (std::size_t i = 0; i < m; ++i) wa4[i] = fvec[i];
        for (std::size_t j = 0; j < n; ++j) {
            if (J(j, j) != zero) {
                double sum = zero;
                for (std::size_t i = j; i < m; ++i) sum += J(i, j) * wa4[i];
                const double temp = -sum / J(j, j);
                for (std::size_t i = j; i < m; ++i) wa4[i] += J(i, j) * temp;
            }
            J(j, j) = wa1[j];
            qtf[j] = wa4[j];
        }

        // The norm of the scaled gradient.
        double gnorm = zero;
        if (fnorm != zero) {
            for (std::size_t j = 0; j < n; ++j) {
                const std::size_t l = ipvt[j];
                if (wa2[l] == zero) continue;
                double sum = zero;
                for (std::size_t i = 0; i <= j; ++i) sum += J(i, j) * (qtf[i] / fnorm);
                gnorm = max_of(gnorm, std::fabs(sum / wa2[l]));
            }
        }
        if (gnorm <= gtol) return 4;

        // Rescale.
        for (std::size_t j = 0; j < n; ++j) diag[j] = max_of(diag[j], wa2[j]);

        // Inner loop: trial steps until one reduces the sum of squares enough.
        double ratio;
        do {
            // The Levenberg-Marquardt parameter and the step.
            lmpar(n, fjac, m, ipvt, diag, qtf, delta, par, wa1, wa2, wa3, wa4);
            for (std::size_t j = 0; j < n; ++j) {
                wa1[j] = -wa1[j];
                wa2[j] = x[j] + wa1[j];
                wa3[j] = diag[j] * wa1[j];
            }
            const double pnorm = enorm(wa3);
            // On the first iteration, adjust the initial step bound.
            if (iter == 1) delta = min_of(delta, pnorm);

            // The residuals at the trial point.
            callback.residuals(wa2, wa4);
            ++nfev;
            const double fnorm1 = enorm(wa4);

            // The scaled actual reduction.
            double actred = -one;
            if (p1 * fnorm1 < fnorm) {
                const double q = fnorm1 / fnorm;
                actred = one - q * q;
            }

            // The scaled predicted reduction and directional derivative.
            for (std::size_t j = 0; j < n; ++j) {
                wa3[j] = zero;
                const double temp = wa1[ipvt[j]];
                for (std::size_t i = 0; i <= j; ++i) wa3[i] += J(i, j) * temp;
            }
            const double temp1 = enorm(wa3) / fnorm;
            const double temp2 = (std::sqrt(par) * pnorm) / fnorm;
            const double prered = temp1 * temp1 + temp2 * temp2 / p5;
            const double dirder = -(temp1 * temp1 + temp2 * temp2);

            // The ratio of the actual to the predicted reduction.
            ratio = zero;
            if (prered != zero) ratio = actred / prered;

            // Update the step bound.
            if (ratio <= p25) {
                double temp = actred >= zero ? p5 : p5 * dirder / (dirder + p5 * actred);
                if (p1 * fnorm1 >= fnorm || temp < p1) temp = p1;
                delta = temp * min_of(delta, pnorm / p1);
                par = par / temp;
            } else if (par == zero || ratio >= p75) {
                delta = pnorm / p5;
                par = p5 * par;
            }

            // A successful step moves x, fvec and their norms.
            if (ratio >= p0001) {
                for (std::size_t j = 0; j < n; ++j) {
                    x[j] = wa2[j];
                    wa2[j] = diag[j] * x[j];
                }
                for (std::size_t i = 0; i < m; ++i) fvec[i] = wa4[i];
                xnorm = enorm(wa2);
                fnorm = fnorm1;
                ++iter;
            }

            // Convergence tests.
            const bool reduction = std::fabs(actred) <= ftol && prered <= ftol && p5 * ratio <= one;
            if (reduction) info = 1;
            if (delta <= xtol * xnorm) info = reduction ? 3 : 2;
            if (info != 0) return info;

            // Termination and stringent tolerances, the later test winning.
            if (nfev >= maxfev) info = 5;
            if (std::fabs(actred) <= epsmch && prered <= epsmch && p5 * ratio <= one) info = 6;
            if (delta <= epsmch * xnorm) info = 7;
            if (gnorm <= epsmch) info = 8;
            if (info != 0) return info;
        } while (ratio < p0001);
    }
}

}  // namespace kestrone::minpack
