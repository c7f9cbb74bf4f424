/*
 * Instantiates the pseudo-random Gaussian sequence generator here and builds it from a dimension
 * and a seed.
 */
#include "math/randomnumbers/rngtraits.hpp"

namespace kestrone {

template class InverseCumulativeRsg<RandomSequenceGenerator, InverseCumulativeNormal>;

PseudoRandom::rsg_type PseudoRandom::make_sequence_generator(std::size_t dimension, std::uint32_t seed) {
    return rsg_type(dimension, seed);
}

}  // namespace kestrone
