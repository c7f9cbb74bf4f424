#include "math/randomnumbers/seedgenerator.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <stdexcept>
#include <vector>

#include "math/randomnumbers/mt19937uniformrng.hpp"
#include "testing/error_text.hpp"
#include "testing/rng_outputs.hpp"

namespace kestrone {
namespace {

using testing::error_text;
using testing::outputs;

TEST(SeedGenerator, StreamIsAPureFunctionOfTheSecond) {
    // The recipe by hand with the standard engine: A from the second, s its
    // first output, B from s, d its first output.
    std::mt19937 a(1'700'000'000u);
    const std::uint32_t s = static_cast<std::uint32_t>(a());
    EXPECT_EQ(s, 1001043830u);
    std::mt19937 b(s);
    EXPECT_EQ(b() % 1000, 928u);  // draws of G discarded
    EXPECT_EQ(outputs(SeedGenerator::from_second(1'700'000'000u, 0), 3),
              (std::vector<std::uint32_t>{3829497255u, 2911853579u, 1761174884u}));

    // 2^32 has low bits 0: A is initialised from 0, without asking itself.
    EXPECT_EQ(outputs(SeedGenerator::from_second(std::uint64_t{1} << 32, 0), 3),
              (std::vector<std::uint32_t>{3307605839u, 3360900120u, 1673942028u}));
    EXPECT_EQ(outputs(SeedGenerator::from_second(std::uint64_t{1} << 32, 0), 3),
              outputs(SeedGenerator::from_second(0, 0), 3));
}

TEST(SeedGenerator, EntropyWordSeparatesProcessesStartedInTheSameSecond) {
    const auto plain = outputs(SeedGenerator::from_second(1'700'000'000u, 0), 5);
    EXPECT_NE(outputs(SeedGenerator::from_second(1'700'000'000u, 1), 5), plain);
    // The word is XORed into the low 32 bits of the second.
    EXPECT_EQ(outputs(SeedGenerator::from_second(1'700'000'000u ^ 0xDEADBEEFu, 0), 5),
              outputs(SeedGenerator::from_second(1'700'000'000u, 0xDEADBEEFu), 5));
}

TEST(SeedGenerator, SeedZeroDrawsOneSeedEachTime) {
    const auto before = SeedGenerator::seeds_handed_out();
    MersenneTwisterUniformRng first(0);
    MersenneTwisterUniformRng second(0);
    EXPECT_EQ(SeedGenerator::seeds_handed_out(), before + 2);
    EXPECT_NE(outputs(first, 5), outputs(second, 5));
}

TEST(SeedGenerator, ZeroFromTheGeneratorIsUsedAsTheSeed) {
    SeedGenerator::set_seed_override_for_testing([]() -> std::uint32_t { return 0; });
    const auto before = SeedGenerator::seeds_handed_out();
    const MersenneTwisterUniformRng rng(0);
    SeedGenerator::set_seed_override_for_testing(nullptr);
    // One seed, 0, taken as it came: init_genrand(0), no second draw.
    EXPECT_EQ(SeedGenerator::seeds_handed_out(), before + 1);
    std::mt19937 reference(0);
    for (std::uint32_t u : outputs(rng, 10)) EXPECT_EQ(u, reference());
}

// The process-wide generator is built once: the tests of its first build and
// of a poisoned mutex run in a fresh process.
class SeedGeneratorProcess : public ::testing::Test {
  protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(SeedGeneratorProcess, ClockBeforeTheEpochStopsAndTheNextCallRetries) {
    EXPECT_EXIT(
        {
            SeedGenerator::set_entropy_for_testing([]() -> std::uint32_t { return 0; });
            SeedGenerator::set_clock_for_testing([]() -> std::int64_t { return -1; });
            const std::string refused = error_text([] { SeedGenerator::get(); });
            SeedGenerator::set_clock_for_testing([]() -> std::int64_t { return 1'700'000'000; });
            const bool ok = refused == "<stop: system clock is set before the Unix epoch>" &&
                            SeedGenerator::seeds_handed_out() == 0 && SeedGenerator::get() == 3829497255u &&
                            SeedGenerator::get() == 2911853579u && SeedGenerator::seeds_handed_out() == 2;
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(SeedGeneratorProcess, FailureUnderTheLockPoisonsTheMutex) {
    EXPECT_EXIT(
        {
            SeedGenerator::set_seed_override_for_testing([]() -> std::uint32_t { throw std::runtime_error("x"); });
            bool threw = false;
            try {
                SeedGenerator::get();
            } catch (const std::runtime_error&) {
                threw = true;
            }
            SeedGenerator::set_seed_override_for_testing(nullptr);
            const bool ok = threw &&
                            error_text([] { SeedGenerator::get(); }) == "<stop: seed generator mutex poisoned>" &&
                            SeedGenerator::seeds_handed_out() == 0;
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace kestrone
