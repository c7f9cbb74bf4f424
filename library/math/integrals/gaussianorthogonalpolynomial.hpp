#pragma once
// Recurrence coefficients of orthogonal polynomial families, from which the
// Gaussian quadratures build their Jacobi matrices.

#include <cstddef>

namespace kestrone {

// The generalised Laguerre polynomials L^(s), orthogonal under the weight
// x^s e^-x on [0, inf).
class GaussLaguerrePolynomial {
  public:
    // Throws `KestroneError` unless s is finite and greater than -1.
    explicit GaussLaguerrePolynomial(double s);

    double s() const noexcept { return s_; }
    // Diagonal of the Jacobi matrix: 2i + 1 + s.
    double alpha(std::size_t i) const noexcept;
    // Squared coupling of rows i - 1 and i (i >= 1): (s + i) i.
    double beta(std::size_t i) const noexcept;
    // The weight function x^s e^-x.
    double weight(double x) const;

  private:
    double s_;
};

}  // namespace kestrone
