/*
 * Implements the Mersenne Twister state. Both seeding routines fill the 624 words and set the
 * index to the end, so the first draw regenerates. regenerate twists the whole state in place and
 * resets the index to 0. next_reals reads words from the index, tempering and converting them in
 * runs, and regenerates whenever the index reaches the end.
 */
#include "math/randomnumbers/mt19937uniformrng.hpp"

#include <algorithm>

#include "errors.hpp"
#include "math/randomnumbers/seedgenerator.hpp"

namespace kestrone {

namespace {

constexpr std::size_t n = MersenneTwisterUniformRng::state_size;
constexpr std::size_t m = 397;
constexpr std::uint32_t matrix_a = 0x9908B0DFu;
constexpr std::uint32_t upper_mask = 0x80000000u;
constexpr std::uint32_t lower_mask = 0x7FFFFFFFu;

// Joins the top bit of one word with the low 31 bits of the next, shifts right once, XORs in
// matrix_a when the low bit was set, and XORs the word m places ahead.
constexpr std::uint32_t twist(std::uint32_t upper, std::uint32_t lower, std::uint32_t far) noexcept {
    const std::uint32_t y = (upper & upper_mask) | (lower & lower_mask);
    return far ^ (y >> 1) ^ ((y & 1u) ? matrix_a : 0u);
}

}  // namespace

MersenneTwisterUniformRng::MersenneTwisterUniformRng(std::uint32_t seed) {
    // Only a seed of 0 is replaced by the seed generator's value.
    init_genrand(seed == 0 ? SeedGenerator::get() : seed);
}

MersenneTwisterUniformRng MersenneTwisterUniformRng::from_literal_seed(std::uint32_t seed) noexcept {
    MersenneTwisterUniformRng rng;
    rng.init_genrand(seed);
    return rng;
}

void MersenneTwisterUniformRng::init_genrand(std::uint32_t seed) noexcept {
    state_[0] = seed;
    for (std::uint32_t i = 1; i < n; ++i)
        state_[i] = 1812433253u * (state_[i - 1] ^ (state_[i - 1] >> 30)) + i;
    // An index at the end forces regeneration before the first output.
    index_ = n;
}

MersenneTwisterUniformRng MersenneTwisterUniformRng::from_seeds(std::span<const std::uint32_t> seeds) {
    if (seeds.empty()) KS_STOP("empty seed array");
    MersenneTwisterUniformRng rng;
    rng.init_genrand(19650218u);
    auto& mt = rng.state_;
    std::size_t i = 1;
    std::size_t j = 0;
    // Runs max(n, seeds.size()) steps, cycling j over the seeds and i over the state, so every
    // seed word is mixed in even beyond 624 words.
    for (std::size_t k = std::max(n, seeds.size()); k > 0; --k) {
        mt[i] = (mt[i] ^ ((mt[i - 1] ^ (mt[i - 1] >> 30)) * 1664525u)) + seeds[j] +
                static_cast<std::uint32_t>(j);
        ++i;
        ++j;
        // When i wraps to 1, word 0 takes the last word, so mt[i - 1] stays the previous word in
        // the cycle.
        if (i >= n) {
            mt[0] = mt[n - 1];
            i = 1;
        }
        if (j >= seeds.size()) j = 0;
    }
    for (std::size_t k = n - 1; k > 0; --k) {
        mt[i] = (mt[i] ^ ((mt[i - 1] ^ (mt[i - 1] >> 30)) * 1566083941u)) - static_cast<std::uint32_t>(i);
        ++i;
        if (i >= n) {
            mt[0] = mt[n - 1];
            i = 1;
        }
    }
    // Word 0 becomes the top bit alone, so the state is never all zero whatever the seeds.
    mt[0] = 0x80000000u;
    rng.index_ = n;
    return rng;
}

void MersenneTwisterUniformRng::next_reals(std::span<double> out) noexcept {
    double* x = out.data();
    std::size_t left = out.size();
    while (left > 0) {
        if (index_ == n) regenerate();
        // A run stops at the end of the state. For example, index 620 with 10 requested gives 4
        // words, a regeneration, then 6.
        const std::size_t run = std::min(left, n - index_);
        const std::uint32_t* words = state_.data() + index_;
        for (std::size_t i = 0; i < run; ++i) {
            std::uint32_t y = words[i];
            y ^= y >> 11;
            y ^= (y << 7) & 0x9D2C5680u;
            y ^= (y << 15) & 0xEFC60000u;
            y ^= y >> 18;
            // The word through (y - 2^31) as a signed word, the conversion
            // the vector units have: exact, so to_real(y) to the last bit.
            const double u = static_cast<double>(static_cast<std::int32_t>(y ^ 0x80000000u)) + 2147483648.0;
            x[i] = (u + 0.5) * 0x1p-32;
        }
        index_ += run;
        x += run;
        left -= run;
    }
}

void MersenneTwisterUniformRng::regenerate() noexcept {
    // In place and in order, so that the words already twisted feed the later
    // ones; split where k + m and k + 1 wrap, to avoid the modulo.
    auto& mt = state_;
    std::size_t k = 0;
    for (; k < n - m; ++k) mt[k] = twist(mt[k], mt[k + 1], mt[k + m]);
    // Here k + m passes the end, so the far word comes from the start, which this pass has already
    // twisted.
    for (; k < n - 1; ++k) mt[k] = twist(mt[k], mt[k + 1], mt[k + m - n]);
    // The last word pairs with the new mt[0] and with mt[m - 1].
    mt[n - 1] = twist(mt[n - 1], mt[0], mt[m - 1]);
    index_ = 0;
}

}  // namespace kestrone
