#pragma once
// Eigenvalues and eigenvectors of a real symmetric tridiagonal matrix by
// implicitly shifted QR sweeps with deflation.
//
// The sweep is the implicit QL step of Dubrulle, Martin & Wilkinson, "The
// implicit QL algorithm", Numer. Math. 12 (1968) 377-383 (the implicit form of
// the QL algorithm of Bowdler, Martin, Reinsch & Wilkinson, Numer. Math. 11
// (1968) 293-306), run from the top of the block down so that eigenvalues
// deflate at its bottom. The shift is Wilkinson's, in the cancellation-free form
// of Golub & Van Loan, Matrix Computations, section 8.3 (Algorithm 8.3.2); with
// it the iteration converges for every symmetric tridiagonal matrix (Wilkinson,
// "Global convergence of tridiagonal QR algorithm with origin shifts", Linear
// Algebra Appl. 1 (1968) 409-420), in practice in two or three sweeps per
// eigenvalue.
//
// An unreduced block whose largest entry lies far from 1 is multiplied by a
// power of two for its sweeps and divided by it after them, and so is the part
// of a graded block that a sweep works on when that part is far smaller than
// the block: the sums of squares in the rotations then neither overflow nor
// underflow, and as such a scaling is exact the results are those of unscaled
// sweeps with an unbounded exponent range. Where a block is graded so that
// its rotations still underflow before they reach the row being deflated,
// the sweeps on that row stall; after a few dozen of them the couplings of
// the block that lie within the rounding of its largest entry are set to
// zero, a perturbation no larger than the rotations' own rounding.
//
// The constructor does all the work. Eigenvalues come out in descending
// order; each eigenvector (or only its first component, by the mode) sits in
// the matching column of `eigenvectors()` with a first component that is not
// negative. The Gauss-Laguerre rule takes its nodes and weights from here.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "math/matrix.hpp"

namespace kestrone {

class TqrEigenDecomposition {
  public:
    enum class EigenvectorMode : std::uint8_t {
        Full = 0,      // n x n: every component of every eigenvector
        Omitted = 1,   // 0 x n: none
        FirstRow = 2,  // 1 x n: the first component of each eigenvector
    };

    enum class ShiftMode : std::uint8_t {
        Unshifted = 0,
        // 1.25 times the nearest eigenvalue of the trailing 2x2 block for the
        // first `max_overrelaxed_sweeps` sweeps on the last row, that
        // eigenvalue elsewhere and afterwards.
        Overrelaxed = 1,
        // The eigenvalue of the trailing 2x2 block nearer its last diagonal
        // entry (Wilkinson's shift).
        NearestEigenvalue = 2,
    };

    // Sweeps allowed per eigenvalue, counted over the whole matrix. Shifted
    // sweeps converge in a handful; the unshifted ones converge linearly and
    // may not converge at all when two eigenvalues have equal magnitude and
    // opposite signs.
    static constexpr std::size_t max_sweeps_per_eigenvalue = 1000;

    // The over-relaxed shift s converges only linearly, at the rate
    // |lambda_1 - s| / |lambda_2 - s| for the two eigenvalues nearest s, and
    // not at all when those two are as far from s to rounding (the close pair
    // on top of Wilkinson's W21+ matrix). Past this many sweeps on the last
    // row the plain shift takes over; the bound lets the Jacobi matrices of
    // the Gauss-Laguerre rules up to order 192 (at most 273 such sweeps)
    // converge over-relaxed as they always have.
    static constexpr std::size_t max_overrelaxed_sweeps = 300;

    // `sub_diagonal[i]` couples rows i and i + 1. An empty diagonal or a
    // sub-diagonal of the wrong length stops the call; a non-finite entry, or
    // sweeps that do not converge within the bound (in practice only
    // unshifted sweeps reach it), throw `KestroneError`.
    TqrEigenDecomposition(std::span<const double> diagonal, std::span<const double> sub_diagonal,
                          EigenvectorMode vector_mode = EigenvectorMode::Full,
                          ShiftMode shift_mode = ShiftMode::Overrelaxed);

    const std::vector<double>& eigenvalues() const noexcept { return eigenvalues_; }
    const Matrix& eigenvectors() const noexcept { return eigenvectors_; }
    std::size_t iterations() const noexcept { return iterations_; }

  private:
    std::vector<double> eigenvalues_;
    Matrix eigenvectors_;
    std::size_t iterations_ = 0;
};

}  // namespace kestrone
