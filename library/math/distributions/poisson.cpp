#include "math/distributions/poisson.hpp"

#include <cmath>

#include "errors.hpp"

namespace kestrone {

InverseCumulativePoisson::InverseCumulativePoisson(double lambda) : lambda_(lambda) {
    KS_REQUIRE(std::isfinite(lambda) && lambda > 0.0, "Poisson lambda must be a finite positive number, got {}",
               lambda);
    probability_of_zero_ = std::exp(-lambda);
    // Below the smallest normal double the mass recurrence loses its digits.
    KS_REQUIRE(probability_of_zero_ >= 0x1p-1022,
               "Poisson lambda too large for the mass recurrence (e^-lambda underflows), got {}", lambda);
}

double InverseCumulativePoisson::search(double x) const {
    double p = probability_of_zero_;
    double below = 0.0;  // the cumulative probability of the counts below k
    for (double k = 0.0;; k += 1.0) {
        const double cumulative = below + p;
        KS_REQUIRE(cumulative != below, "Poisson quantile cannot resolve p={} (too close to 1) for lambda={}", x,
                   lambda_);
        p = p * (lambda_ / (k + 1.0));
        if (x <= cumulative) return k;
        below = cumulative;
    }
}

}  // namespace kestrone
