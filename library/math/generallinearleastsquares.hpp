#pragma once
// Linear least-squares fit of coefficients a_j so that sum_j a_j phi_j(x_i)
// approximates y_i, through the singular value decomposition of the design
// matrix. Directions whose singular value is negligible beside the largest
// are dropped, which gives the minimum-norm solution when the basis is
// rank-deficient on the samples.

#include <functional>
#include <span>
#include <vector>

namespace kestrone {

class GeneralLinearLeastSquares {
  public:
    using BasisFunction = std::function<double(double)>;

    // Throws `KestroneError` when x and y differ in size, the basis is empty,
    // there are fewer samples than basis functions, or a value or a basis
    // function's value on a sample is not finite.
    GeneralLinearLeastSquares(std::span<const double> x, std::span<const double> y,
                              std::span<const BasisFunction> basis);

    // One coefficient per basis function, in basis order.
    const std::vector<double>& coefficients() const noexcept { return coefficients_; }

  private:
    std::vector<double> coefficients_;
};

}  // namespace kestrone
