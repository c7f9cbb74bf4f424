#pragma once
// Poisson counts by inversion of Mersenne Twister uniforms: one at a time
// (InverseCumulativeRng) or as sequences of a given dimension
// (InverseCumulativeRsg over a RandomSequenceGenerator).

#include <cstdint>

#include "math/distributions/poisson.hpp"
#include "math/randomnumbers/inversecumulativersg.hpp"
#include "math/randomnumbers/mt19937uniformrng.hpp"
#include "math/randomnumbers/randomsequencegenerator.hpp"

namespace kestrone {

class InverseCumulativeRng {
  public:
    // The Mersenne Twister first (seed 0 takes a seed from the SeedGenerator),
    // then the rate checks of InverseCumulativePoisson: a seed is drawn even
    // when the rate fails.
    InverseCumulativeRng(std::uint32_t seed, double lambda) : rng_(seed), inverse_(lambda) {}

    // The count of the next uniform; a failure passes on and the uniform
    // stays consumed.
    double next() { return inverse_.value(rng_.next_real()); }

    const InverseCumulativePoisson& inverse_cumulative() const noexcept { return inverse_; }

  private:
    MersenneTwisterUniformRng rng_;
    InverseCumulativePoisson inverse_;
};

// Poisson sequences: InverseCumulativeRsg(dimension, seed, lambda).
extern template class InverseCumulativeRsg<RandomSequenceGenerator, InverseCumulativePoisson>;

}  // namespace kestrone
