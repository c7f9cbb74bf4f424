#include "math/randomnumbers/haltonrsg.hpp"

#include "errors.hpp"

namespace kestrone {

HaltonRsg::HaltonRsg(std::size_t dimension) {
    KS_REQUIRE(dimension > 0, "dimensionality must be greater than 0");
    KS_REQUIRE(dimension <= max_dimension, "dimensionality must not exceed {}: {} given",
               max_dimension, dimension);
    bases_.reserve(dimension);
    // A candidate without a divisor k, 2 <= k and k * k <= j, is prime; it is
    // enough to try the primes already found, in increasing order.
    for (std::uint64_t j = 2; bases_.size() < dimension; ++j) {
        bool prime = true;
        for (std::uint64_t p : bases_) {
            if (p * p > j) break;
            if (j % p == 0) {
                prime = false;
                break;
            }
        }
        if (prime) bases_.push_back(j);
    }
    sample_.assign(dimension, 0.0);
}

std::span<const double> HaltonRsg::next_sequence() {
    ++counter_;
    for (std::size_t i = 0; i < bases_.size(); ++i)
        sample_[i] = radical_inverse(counter_, bases_[i]);
    return sample_;
}

}  // namespace kestrone
