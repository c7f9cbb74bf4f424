#pragma once
// The random-number policies of the Monte Carlo engines, each a function of
// (dimension, seed) that builds the Gaussian sequence generator of its paths:
// PseudoRandom from Mersenne Twister uniforms, and the low-discrepancy policy
// from Sobol points, whose members live on LowDiscrepancy itself.

#include <cstddef>
#include <cstdint>

#include "math/distributions/normaldistribution.hpp"
#include "math/randomnumbers/inversecumulativersg.hpp"
#include "math/randomnumbers/lowdiscrepancy.hpp"
#include "math/randomnumbers/randomsequencegenerator.hpp"

namespace kestrone {

extern template class InverseCumulativeRsg<RandomSequenceGenerator, InverseCumulativeNormal>;

struct PseudoRandom {
    using rsg_type = InverseCumulativeRsg<RandomSequenceGenerator, InverseCumulativeNormal>;

    // Seed 0 takes a seed from the SeedGenerator.
    static rsg_type make_sequence_generator(std::size_t dimension, std::uint32_t seed);
};

}  // namespace kestrone
