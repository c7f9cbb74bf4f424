/*
 * Supplies the Jacobi-matrix recurrence terms and the weight of the generalised Laguerre family,
 * for an s checked once at construction.
 */
#include "math/integrals/gaussianorthogonalpolynomial.hpp"

#include <cmath>

#include "errors.hpp"

namespace kestrone {

GaussLaguerrePolynomial::GaussLaguerrePolynomial(double s) : s_(s) {
    KS_REQUIRE(std::isfinite(s) && s > -1.0, "s must be bigger than -1");
}

double GaussLaguerrePolynomial::alpha(std::size_t i) const noexcept {
    return static_cast<double>(2 * i + 1) + s_;
}

double GaussLaguerrePolynomial::beta(std::size_t i) const noexcept {
    const double di = static_cast<double>(i);
    // beta(0) is 0, so row 0 has no coupling above it.
    return (s_ + di) * di;
}

double GaussLaguerrePolynomial::weight(double x) const { return std::exp(-x) * std::pow(x, s_); }

}  // namespace kestrone
