#pragma once
// The MT19937 Mersenne Twister (Matsumoto and Nishimura 1998, "Mersenne
// Twister: a 623-dimensionally equidistributed uniform pseudo-random number
// generator", ACM TOMACS 8(1)), in the 2002 reference form of its authors:
// init_genrand, init_by_array, genrand_int32 and genrand_real3.
//
// A plain value: 624 state words and an index, no heap. A copy continues the
// same stream independently of the original. A seed of 0 means "any seed" and
// takes one from the process-wide SeedGenerator.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace kestrone {

class MersenneTwisterUniformRng {
  public:
    static constexpr std::size_t state_size = 624;

    // Single-seed initialisation; 0 asks SeedGenerator::get for the seed and
    // uses what it returns, 0 included.
    explicit MersenneTwisterUniformRng(std::uint32_t seed);

    // The reference init_by_array. A word of 0 is an ordinary word: the seed
    // generator is never asked. Stops on an empty array.
    static MersenneTwisterUniformRng from_seeds(std::span<const std::uint32_t> seeds);

    // init_genrand with the seed exactly as given, 0 included, never asking
    // the seed generator: for the seed generator's own set-up and the Sobol
    // random initialisation, which use their seeds literally.
    static MersenneTwisterUniformRng from_literal_seed(std::uint32_t seed) noexcept;

    // The next tempered output.
    std::uint32_t next_u32() noexcept {
        if (index_ == state_size) [[unlikely]]
            regenerate();
        std::uint32_t y = state_[index_++];
        y ^= y >> 11;
        y ^= (y << 7) & 0x9D2C5680u;
        y ^= (y << 15) & 0xEFC60000u;
        y ^= y >> 18;
        return y;
    }

    // to_real of the next output.
    double next_real() noexcept { return to_real(next_u32()); }
    // The next out.size() uniforms, as as many next_real calls give them:
    // tempered and converted a run of state words at a time.
    void next_reals(std::span<double> out) noexcept;

    // (u + 0.5) 2^-32, exact: (2u + 1) / 2^33, never 0 and never 1.
    static constexpr double to_real(std::uint32_t u) noexcept {
        return (static_cast<double>(u) + 0.5) * 0x1p-32;
    }

  private:
    MersenneTwisterUniformRng() noexcept = default;
    void init_genrand(std::uint32_t seed) noexcept;
    // Twists all 624 words at once; the draws between regenerations cost one
    // load and the tempering.
    void regenerate() noexcept;

    std::array<std::uint32_t, state_size> state_;
    std::size_t index_ = state_size;
};

}  // namespace kestrone
