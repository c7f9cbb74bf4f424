#pragma once
// The next `count` 32-bit outputs of a copy of a Mersenne Twister, leaving
// the generator itself where it was.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "math/randomnumbers/mt19937uniformrng.hpp"

namespace kestrone::testing {

inline std::vector<std::uint32_t> outputs(MersenneTwisterUniformRng rng, std::size_t count) {
    std::vector<std::uint32_t> result(count);
    for (auto& u : result) u = rng.next_u32();
    return result;
}

}  // namespace kestrone::testing
