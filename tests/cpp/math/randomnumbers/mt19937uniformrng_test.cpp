#include "math/randomnumbers/mt19937uniformrng.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "math/randomnumbers/seedgenerator.hpp"
#include "testing/error_text.hpp"
#include "testing/rng_outputs.hpp"

namespace kestrone {
namespace {

using testing::error_text;
using testing::outputs;

TEST(MersenneTwister, SingleSeedMatchesTheStandardEngine) {
    // std::mt19937 is the same published generator; 2000 draws cross three
    // regenerations of the 624-word block.
    for (std::uint32_t seed : {1u, 42u, 5489u, 0x9E3779B9u, 0xFFFFFFFFu}) {
        std::mt19937 reference(seed);
        MersenneTwisterUniformRng rng(seed);
        for (int i = 0; i < 2000; ++i) ASSERT_EQ(rng.next_u32(), reference()) << "seed " << seed << ", draw " << i;
    }
}

TEST(MersenneTwister, PublishedOutputs) {
    EXPECT_EQ(outputs(MersenneTwisterUniformRng(5489), 3),
              (std::vector<std::uint32_t>{3499211612u, 581869302u, 3890346734u}));
    // The C++ standard fixes the 10000th output of the default seed.
    EXPECT_EQ(outputs(MersenneTwisterUniformRng(5489), 10000).back(), 4123659995u);
    EXPECT_EQ(MersenneTwisterUniformRng(1).next_u32(), 1791095845u);
    EXPECT_EQ(MersenneTwisterUniformRng(42).next_u32(), 1608637542u);
    EXPECT_EQ(MersenneTwisterUniformRng(5).next_u32(), 953453411u);
}

TEST(MersenneTwister, ArrayInitialisation) {
    // The reference init_by_array test vector of the authors' mt19937ar.c.
    const std::vector<std::uint32_t> words{0x123, 0x234, 0x345, 0x456};
    EXPECT_EQ(outputs(MersenneTwisterUniformRng::from_seeds(words), 3),
              (std::vector<std::uint32_t>{1067595299u, 955945823u, 477289528u}));
    // One word is not the single-seed initialisation of that word.
    const std::vector<std::uint32_t> five{5};
    EXPECT_EQ(MersenneTwisterUniformRng::from_seeds(five).next_u32(), 2675342405u);
    // A word of 0 is an ordinary word: no seed is taken.
    const auto handed_out = SeedGenerator::seeds_handed_out();
    const std::vector<std::uint32_t> zero{0};
    EXPECT_EQ(MersenneTwisterUniformRng::from_seeds(zero).next_u32(), 3626764237u);
    EXPECT_EQ(SeedGenerator::seeds_handed_out(), handed_out);
    EXPECT_EQ(error_text([] { MersenneTwisterUniformRng::from_seeds({}); }), "<stop: empty seed array>");
}

TEST(MersenneTwister, CopyContinuesAcrossTheRegeneration) {
    MersenneTwisterUniformRng rng(5489);
    for (int i = 0; i < 600; ++i) rng.next_u32();
    const MersenneTwisterUniformRng copy = rng;
    std::mt19937 reference(5489);
    reference.discard(600);
    // Draw 625 regenerates the block, in each generator on its own.
    const auto from_original = outputs(rng, 100);
    for (std::uint32_t u : from_original) ASSERT_EQ(u, reference());
    EXPECT_EQ(outputs(copy, 100), from_original);
}

TEST(MersenneTwister, RealsAreTheMidpointsOfTheIntegerCells) {
    // (u + 0.5) 2^-32: the first output of seed 5489 is 3499211612.
    EXPECT_EQ(MersenneTwisterUniformRng(5489).next_real(), (3499211612.0 + 0.5) / 4294967296.0);
    EXPECT_NEAR(MersenneTwisterUniformRng(5489).next_real(), 0.81472369201947, 5e-15);
    // The extremes, 2^-33 and 1 - 2^-33, never 0 or 1.
    EXPECT_EQ(MersenneTwisterUniformRng::to_real(0), 1.1641532182693481e-10);
    EXPECT_EQ(MersenneTwisterUniformRng::to_real(0xFFFFFFFFu), 0.9999999998835847);
    EXPECT_EQ(MersenneTwisterUniformRng::to_real(0xFFFFFFFFu), 1.0 - 0x1p-33);
}

TEST(MersenneTwister, BatchOfRealsIsTheStandardEnginesWordsInOrder) {
    // Batches of several lengths from the middle of a block, across three
    // regenerations and ending on one, each word w giving (w + 0.5) 2^-32.
    std::mt19937 reference(42);
    MersenneTwisterUniformRng rng(42);
    rng.next_u32();
    reference();
    for (std::size_t n : {0u, 1u, 622u, 1u, 1000u, 624u, 3u}) {
        std::vector<double> batch(n);
        rng.next_reals(batch);
        for (std::size_t i = 0; i < n; ++i)
            ASSERT_EQ(batch[i], (static_cast<double>(reference()) + 0.5) * 0x1p-32) << "batch of " << n << ", draw " << i;
    }
    EXPECT_EQ(rng.next_u32(), reference());
}

}  // namespace
}  // namespace kestrone
