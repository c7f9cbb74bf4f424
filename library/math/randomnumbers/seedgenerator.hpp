#pragma once
// The process-wide source of seeds for callers that pass seed 0 ("any seed
// will do"): a Mersenne Twister built once, on first use, from the clock
// second and one word of the system random source, and drawn from under a
// mutex, the library's only lock.
//
// The word of system entropy keeps processes that start in the same second
// from drawing the same seed stream: Monte Carlo workers seeded with 0 would
// otherwise repeat each other's paths. A process forked after its parent drew
// a seed inherits the parent's state; nothing here can notice a fork.

#include <cstdint>

#include "math/randomnumbers/mt19937uniformrng.hpp"

namespace kestrone {

class SeedGenerator {
  public:
    // The next seed, 0 included. The first call builds the generator; if that
    // stops (a clock before the Unix epoch), nothing is kept and the next call
    // tries again. Stops when an earlier draw left the mutex poisoned.
    static std::uint32_t get();

    // The generator that the clock second and the entropy word give: A from
    // the low 32 bits of the second XOR the entropy word, s = A's first
    // output, B from s, its outputs d, e, f, g, h, then G from the array
    // {e, f, g, h} with d mod 1000 outputs discarded. A zero seed for A or B
    // initialises it from 0 directly: the seed generator never asks itself.
    static MersenneTwisterUniformRng from_second(std::uint64_t second, std::uint32_t entropy);

    // Seams for tests. Each takes effect for what follows (the clock and the
    // entropy source only for a generator not yet built); nullptr restores
    // the system source.
    using ClockSource = std::int64_t (*)();  // whole seconds since the epoch, floor
    using EntropySource = std::uint32_t (*)();
    using SeedOverride = std::uint32_t (*)();  // replaces the draw itself
    static void set_clock_for_testing(ClockSource clock) noexcept;
    static void set_entropy_for_testing(EntropySource entropy) noexcept;
    static void set_seed_override_for_testing(SeedOverride seed) noexcept;
    // The number of seeds handed out by `get` in this process.
    static std::uint64_t seeds_handed_out() noexcept;
};

}  // namespace kestrone
