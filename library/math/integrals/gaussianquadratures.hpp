#pragma once
// Gaussian quadrature on [0, inf): the generalised Gauss-Laguerre rule.
//
// The rule of order n with parameter s integrates x^s e^-x p(x) exactly for
// every polynomial p of degree up to 2n - 1. Nodes and weights come from the
// eigen decomposition of the Jacobi matrix (Golub-Welsch); the weights are
// stored divided by the weight function so that the rule applies to the
// integrand itself. Built once, then only read.

#include <cstddef>
#include <vector>

namespace kestrone {

class GaussLaguerreIntegration {
  public:
    // Throws `KestroneError` unless s is finite and greater than -1 (checked
    // first) and n is at least 1.
    GaussLaguerreIntegration(std::size_t n, double s = 0.0);

    // Descending abscissas.
    const std::vector<double>& nodes() const noexcept { return nodes_; }
    // The weight of each node divided by x^s e^-x at that node.
    const std::vector<double>& weights() const noexcept { return weights_; }
    std::size_t order() const noexcept { return nodes_.size(); }

    // Sum of f(x_i) w_i from the smallest node to the largest; calls f
    // exactly once per node.
    template <class F>
    double integrate(F&& f) const {
        double sum = 0.0;
        for (std::size_t i = nodes_.size(); i-- > 0;) sum += f(nodes_[i]) * weights_[i];
        return sum;
    }

  private:
    std::vector<double> nodes_;
    std::vector<double> weights_;
};

}  // namespace kestrone
