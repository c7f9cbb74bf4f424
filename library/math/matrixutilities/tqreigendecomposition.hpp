#pragma once
// Eigenvalues and eigenvectors of a real symmetric tridiagonal matrix by
// implicitly shifted QR sweeps with deflation.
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
        // 1.25 times the nearest eigenvalue of the trailing 2x2 block on the
        // last row, that eigenvalue elsewhere.
        Overrelaxed = 1,
        NearestEigenvalue = 2,
    };

    // Sweeps allowed per eigenvalue. Shifted sweeps converge in a handful;
    // the unshifted ones converge linearly and may not converge at all when
    // two eigenvalues have equal magnitude and opposite signs.
    static constexpr std::size_t max_sweeps_per_eigenvalue = 1000;

    // `sub_diagonal[i]` couples rows i and i + 1. An empty diagonal or a
    // sub-diagonal of the wrong length stops the call; a non-finite entry, or
    // sweeps that do not converge within the bound, throw `KestroneError`.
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
