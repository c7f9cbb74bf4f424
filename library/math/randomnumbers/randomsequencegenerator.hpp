#pragma once
// Sequences of `dimension` uniform Mersenne Twister draws, the uniform source
// of the pseudo-random Monte Carlo policy: sequence k of a generator seeded
// with s != 0 holds draws k * dimension ... k * dimension + dimension - 1 of
// MersenneTwisterUniformRng(s).

#include <cstddef>
#include <cstdint>
#include <vector>

#include "math/randomnumbers/mt19937uniformrng.hpp"
#include "methods/montecarlo/sample.hpp"

namespace kestrone {

// A sequence buffer of `dimension` zeros. A dimension whose byte size
// overflows, exceeds PTRDIFF_MAX or cannot be allocated is an error, not the
// end of the process. Every sequence generator sizes its buffers here.
std::vector<double> sequence_buffer(std::size_t dimension);

class RandomSequenceGenerator {
  public:
    using sample_type = Sample<std::vector<double>>;

    // Seed 0 takes a seed from the SeedGenerator first, even when the
    // dimension then proves invalid (0, or too large to allocate).
    RandomSequenceGenerator(std::size_t dimension, std::uint32_t seed);
    // Around a copy of `rng`, which continues its stream.
    static RandomSequenceGenerator from_rng(std::size_t dimension, const MersenneTwisterUniformRng& rng);

    // The next `dimension` uniforms, weight 1. The view stays valid until the
    // next draw; no allocation.
    const sample_type& next_sequence() noexcept {
        sequence_.weight = 1.0;
        for (double& x : sequence_.value) x = rng_.next_real();
        return sequence_;
    }
    // The next `count` sequences into consecutive rows of `out` (count x
    // dimension values), each as next_sequence gives it, weight 1; the last
    // is kept as last_sequence.
    void next_sequences(double* out, std::uint64_t count) noexcept;
    // Zeros with weight 1 before the first draw.
    const sample_type& last_sequence() const noexcept { return sequence_; }
    std::size_t dimension() const noexcept { return dimension_; }

  private:
    RandomSequenceGenerator(std::size_t dimension, const MersenneTwisterUniformRng& rng);

    sample_type sequence_;
    std::size_t dimension_;
    MersenneTwisterUniformRng rng_;
};

}  // namespace kestrone
