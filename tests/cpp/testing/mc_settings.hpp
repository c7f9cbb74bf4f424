#pragma once
// Monte Carlo engine settings for a fixed number of samples on a fixed number
// of steps, as the engine tests and benchmarks build them.

#include <cstdint>

#include "pricingengines/vanilla/mcvanillaengine.hpp"

namespace kestrone::testing {

inline McEngineSettings fixed_samples(std::uint64_t steps, std::uint64_t samples, std::uint32_t seed = 42,
                                      bool antithetic = false) {
    McEngineSettings s;
    s.time_steps = steps;
    s.required_samples = samples;
    s.seed = seed;
    s.antithetic = antithetic;
    return s;
}

}  // namespace kestrone::testing
