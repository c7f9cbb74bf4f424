#pragma once
// Singular value decomposition M = U diag(s) V^T of a dense real matrix by
// Householder bidiagonalisation and implicitly shifted QR sweeps
// (Golub-Kahan-Reinsch, one-sided layout).
//
// The one-sided layout needs at least as many rows as columns, so a wide
// matrix is decomposed through its transpose; the accessors undo that, and
// M = u() diag(singular_values()) v()^T holds to rounding in every case. The
// singular values are non-negative and descending.

#include <cstddef>
#include <vector>

#include "math/matrix.hpp"

namespace kestrone {

class SingularValueDecomposition {
  public:
    // QR sweeps allowed per singular value; the shifted sweeps converge in a
    // few, so reaching the bound means the arithmetic has broken down.
    static constexpr std::size_t max_sweeps_per_value = 100;

    // A matrix with no rows or no columns stops the call; a non-finite
    // element, or sweeps that do not converge, throw `KestroneError`.
    explicit SingularValueDecomposition(const Matrix& m);

    // rows x min(rows, cols)
    const Matrix& u() const noexcept { return transposed_ ? second_factor_ : first_factor_; }
    // cols x min(rows, cols)
    const Matrix& v() const noexcept { return transposed_ ? first_factor_ : second_factor_; }
    const std::vector<double>& singular_values() const noexcept { return singular_values_; }
    bool transposed() const noexcept { return transposed_; }

  private:
    Matrix first_factor_;
    Matrix second_factor_;
    std::vector<double> singular_values_;
    bool transposed_ = false;
};

}  // namespace kestrone
