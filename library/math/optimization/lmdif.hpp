#pragma once
// The MINPACK least-squares core: `lmdif` minimises the sum of squares of m
// residuals in n variables by a Levenberg-Marquardt iteration under a bound on
// the scaled step, with QR factorisation (column pivoting), the regularised
// solve and a forward-difference Jacobian. It knows nothing of cost functions
// or constraints and sees the problem only through `LmdifCallback`; it reports
// everything through its result code.

#include <cstddef>
#include <span>

namespace kestrone {

class LmdifCallback {
  public:
    virtual ~LmdifCallback() = default;
    // Writes the m residuals at x into fvec; cannot stop the iteration.
    virtual void residuals(std::span<const double> x, std::span<double> fvec) = 0;
    // The residuals at x, which differs from the point whose residuals are
    // `base` in coordinate j alone: a forward difference of the Jacobian.
    // A callback that knows which residuals coordinate j cannot move may
    // copy those from `base`.
    virtual void residuals_moved(std::span<const double> x, std::size_t j, std::span<const double> base,
                                 std::span<double> fvec) {
        static_cast<void>(j);
        static_cast<void>(base);
        residuals(x, fvec);
    }
    // True when the callback supplies Jacobians itself.
    virtual bool has_jacobian() const = 0;
    // Writes the Jacobian at x column by column: element (i, j) at j * m + i.
    virtual void jacobian(std::span<const double> x, std::span<double> fjac) = 0;
};

namespace minpack {

// Machine constants, fixed rather than queried.
inline constexpr double epsmch = 1.2e-16;
inline constexpr double dwarf = 1e-38;
inline constexpr double rdwarf = 3.834e-20;
inline constexpr double rgiant = 1.304e19;

// Result codes of `lmdif`:
//   0 improper input;
//   1 actual and predicted relative reductions of the sum of squares <= ftol;
//   2 relative error between two consecutive iterates <= xtol;
//   3 both 1 and 2;
//   4 fvec orthogonal to the Jacobian's columns within gtol;
//   5 the evaluation budget maxfev is used up;
//   6 ftol too small: no further reduction of the sum of squares possible;
//   7 xtol too small: no further improvement of x possible;
//   8 gtol too small: fvec orthogonal to the columns to machine precision.
//
// x holds the starting point and receives the last accepted point; fvec (m
// values) receives the residuals there. The variables are always scaled
// automatically from the Jacobian's column norms.
int lmdif(std::size_t m, std::size_t n, std::span<double> x, std::span<double> fvec, double ftol,
          double xtol, double gtol, std::size_t maxfev, double epsfcn, double factor,
          LmdifCallback& callback);

// Euclidean norm of x, safe from overflow and destructive underflow.
double enorm(std::span<const double> x);

// The routines below work on an m x n column-major array `a` with leading
// dimension m, as lmdif holds its Jacobian; they are exposed for testing.

// QR factorisation with column pivoting: on return the upper triangle of `a`
// holds R without its diagonal, which goes to rdiag; the lower part holds the
// Householder vectors; acnorm receives the norms of the original columns and
// ipvt the permutation (column j of A P is column ipvt[j] of A). wa: n values
// of scratch.
void qrfac(std::size_t m, std::size_t n, std::span<double> a, std::span<std::size_t> ipvt,
           std::span<double> rdiag, std::span<double> acnorm, std::span<double> wa);

// Given the QR factors of A P in r (leading dimension ldr), the diagonal
// matrix D and Q^T b, solves min |A x - b|^2 + |D x|^2 in the least-squares
// sense. The strict lower triangle of r receives S^T, sdiag the diagonal of S.
void qrsolv(std::size_t n, std::span<double> r, std::size_t ldr,
            std::span<const std::size_t> ipvt, std::span<const double> diag,
            std::span<const double> qtb, std::span<double> x, std::span<double> sdiag,
            std::span<double> wa);

// The Levenberg-Marquardt parameter par for which the step x of the
// regularised problem satisfies |D x| close to delta (within 10%), or par = 0
// when the Gauss-Newton step is already that short. par is both the starting
// estimate and the result.
void lmpar(std::size_t n, std::span<double> r, std::size_t ldr, std::span<const std::size_t> ipvt,
           std::span<const double> diag, std::span<const double> qtb, double delta, double& par,
           std::span<double> x, std::span<double> sdiag, std::span<double> wa1,
           std::span<double> wa2);

// Forward-difference Jacobian at x (restored on return) into fjac, column by
// column; wa: m values of scratch.
void fdjac2(std::size_t m, std::size_t n, std::span<double> x, std::span<const double> fvec,
            std::span<double> fjac, double epsfcn, std::span<double> wa,
            LmdifCallback& callback);

}  // namespace minpack

using minpack::lmdif;

}  // namespace kestrone
