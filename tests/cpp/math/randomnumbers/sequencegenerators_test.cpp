/*
 * Checks that the sequence generators reproduce known streams bit for bit. The uniform generator
 * fills each sequence from consecutive 32-bit Mersenne Twister draws. The Gaussian and
 * low-discrepancy wrappers map each uniform or Sobol coordinate through the inverse normal.
 * Batched draws must equal single draws. Refusals must carry their exact messages and the source
 * file that raised them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "math/distributions/normaldistribution.hpp"
#include "math/randomnumbers/inversecumulativerng.hpp"
#include "math/randomnumbers/lowdiscrepancy.hpp"
#include "math/randomnumbers/randomsequencegenerator.hpp"
#include "math/randomnumbers/rngtraits.hpp"
#include "math/randomnumbers/seedgenerator.hpp"
#include "testing/error_text.hpp"

namespace kestrone {
namespace {

using testing::error_text;

// Maps a 32-bit output u to (u + 0.5) / 2^32, so 0 gives 2^-33 and 2^32 - 1 gives 1 - 2^-33, never
// 0 or 1.
double reference_real(std::mt19937& engine) { return (static_cast<double>(engine()) + 0.5) / 4294967296.0; }

TEST(RandomSequenceGenerator, SequencesAreConsecutiveDraws) {
    // 300 sequences of 3 cross the regeneration at draw 625.
    RandomSequenceGenerator rsg(3, 5489);
    // A standard engine with the same seed is the reference stream the generator must follow draw
    // for draw.
    std::mt19937 reference(5489);
    EXPECT_EQ(rsg.dimension(), 3u);
    for (int k = 0; k < 300; ++k) {
        const auto& sample = rsg.next_sequence();
        ASSERT_EQ(sample.weight, 1.0);
        // Coordinates take consecutive draws, so sequence k holds draws 3k, 3k + 1 and 3k + 2.
        for (double x : sample.value) ASSERT_EQ(x, reference_real(reference)) << "sequence " << k;
    }
    // Equal addresses mean both calls return a reference to one stored sample, which each draw
    // overwrites.
    EXPECT_EQ(&rsg.last_sequence(), &rsg.next_sequence());
}

TEST(RandomSequenceGenerator, FromRngContinuesACopy) {
    MersenneTwisterUniformRng rng(42);
    for (int i = 0; i < 10; ++i) rng.next_u32();
    // The generator starts from a copy of the state after ten draws, so its first value is the
    // eleventh draw.
    auto rsg = RandomSequenceGenerator::from_rng(2, rng);
    std::mt19937 reference(42);
    reference.discard(10);
    const auto first = rsg.next_sequence().value;
    EXPECT_EQ(first, (std::vector<double>{reference_real(reference), reference_real(reference)}));
    // The given generator is untouched.
    std::mt19937 untouched(42);
    untouched.discard(10);
    // The next draw from rng is the eleventh, so building the sequence generator advanced only its
    // copy.
    EXPECT_EQ(rng.next_u32(), untouched());
}

TEST(RandomSequenceGenerator, RefusedDimensions) {
    // Seed 0 is drawn before the dimension is looked at.
    const auto before = SeedGenerator::seeds_handed_out();
    EXPECT_EQ(error_text([] { RandomSequenceGenerator(0, 0); }), "dimensionality must be greater than 0");
    EXPECT_EQ(SeedGenerator::seeds_handed_out(), before + 1);
    // A non-zero seed takes nothing from the seed generator, so the count stays at before + 1.
    EXPECT_EQ(error_text([] { RandomSequenceGenerator(0, 7); }), "dimensionality must be greater than 0");
    EXPECT_EQ(SeedGenerator::seeds_handed_out(), before + 1);
    EXPECT_EQ(error_text([] { RandomSequenceGenerator::from_rng(0, MersenneTwisterUniformRng(7)); }),
              "dimensionality must be greater than 0");

    // Dimensions whose buffers cannot exist: 2^61 doubles overflow a 64-bit
    // byte count, 2^60 exceed PTRDIFF_MAX bytes.
    const std::size_t huge = std::size_t{1} << 61;
    EXPECT_EQ(error_text([&] { RandomSequenceGenerator(huge, 7); }),
              "cannot allocate a sequence of dimension 2305843009213693952");
    EXPECT_EQ(error_text([] { RandomSequenceGenerator(std::size_t{1} << 60, 7); }),
              "cannot allocate a sequence of dimension 1152921504606846976");
    // The Gaussian and Poisson wrappers report the same sizing message as the bare uniform
    // generator.
    EXPECT_EQ(error_text([&] { PseudoRandom::make_sequence_generator(huge, 7); }),
              "cannot allocate a sequence of dimension 2305843009213693952");
    EXPECT_EQ(error_text([&] {
                  InverseCumulativeRsg<RandomSequenceGenerator, InverseCumulativePoisson>(huge, 7, 1.0);
              }),
              "cannot allocate a sequence of dimension 2305843009213693952");
}

TEST(InverseCumulativeNormal, MeanAndStandardDeviation) {
    struct Case {
        double mean, sigma;
    };
    for (const Case c : {Case{0.0, 1.0}, Case{-3.25, 0.5}, Case{100.0, 20.0}}) {
        const InverseCumulativeNormal inverse{c.mean, c.sigma};
        // The standard inverse of 0.5 is 0, so mean + sigma * 0 gives the mean exactly.
        EXPECT_EQ(inverse.value(0.5), c.mean);
        // value() must be mean + sigma times the standard inverse, with no rounding difference.
        EXPECT_EQ(inverse.value(0.1), c.mean + c.sigma * inverse_cumulative_normal(0.1));
        EXPECT_EQ(inverse(0.975), inverse.value(0.975));
    }
    const InverseCumulativeNormal standard;
    EXPECT_EQ(standard.mean, 0.0);
    EXPECT_EQ(standard.sigma, 1.0);
    // Within the inverse's tolerances the ends map to the largest doubles;
    // beyond them the generators' precondition is broken: a stop.
    EXPECT_EQ(standard.value(1.0), std::numeric_limits<double>::max());
    EXPECT_EQ(standard.value(0.0), -std::numeric_limits<double>::max());
    // 1 + 1e-14 lies past the tolerance near 1, and NaN and infinity are refused like out-of-range
    // values.
    for (double x : {1.5, -0.1, 1.0 + 1e-14, std::nan(""), HUGE_VAL})
        EXPECT_EQ(error_text([&] { standard.value(x); }),
                  "<stop: inverse cumulative normal is finite for a uniform deviate in (0, 1)>")
            << x;
}

TEST(PseudoRandom, GaussiansAreTheInverseOfTheUniformsBitForBit) {
    auto gaussian = PseudoRandom::make_sequence_generator(4, 5489);
    RandomSequenceGenerator uniform(4, 5489);
    EXPECT_EQ(gaussian.dimension(), 4u);
    for (int k = 0; k < 200; ++k) {
        const auto& u = uniform.next_sequence().value;
        const auto& sample = gaussian.next_sequence();
        ASSERT_EQ(sample.weight, 1.0);
        // Each Gaussian coordinate is the inverse normal of the matching uniform from an
        // identically seeded generator.
        for (std::size_t i = 0; i < 4; ++i) ASSERT_EQ(sample.value[i], inverse_cumulative_normal(u[i]));
    }
    // The uniform generator inside has drawn the same sequences.
    EXPECT_EQ(gaussian.uniform_generator().last_sequence().value, uniform.last_sequence().value);

    // The same non-zero seed reproduces; seed 0 gives fresh streams.
    auto again = PseudoRandom::make_sequence_generator(4, 5489);
    auto fresh = PseudoRandom::make_sequence_generator(4, 5489);
    EXPECT_EQ(again.next_sequence().value, fresh.next_sequence().value);
    auto any = PseudoRandom::make_sequence_generator(4, 0);
    auto other = PseudoRandom::make_sequence_generator(4, 0);
    // Seed 0 makes each generator take a fresh seed, so two such generators draw different first
    // sequences.
    EXPECT_NE(any.next_sequence().value, other.next_sequence().value);

    // Around a copy of a uniform generator that has drawn.
    PseudoRandom::rsg_type around(uniform);
    // twin copies uniform in the same state that around copied, so twin's next draw is the uniform
    // sequence that around transforms.
    RandomSequenceGenerator twin = uniform;
    const auto& u = twin.next_sequence().value;
    EXPECT_EQ(around.next_sequence().value[3], inverse_cumulative_normal(u[3]));
}

TEST(PseudoRandom, BatchesAreTheSingleDrawsBitForBit) {
    // Dimension 3, batches whose values end inside and past a vector block,
    // enough of them to reach both tails of the inverse many times.
    auto batched = PseudoRandom::make_sequence_generator(3, 2024);
    auto single = PseudoRandom::make_sequence_generator(3, 2024);
    RandomSequenceGenerator uniform_batched(3, 2024);
    RandomSequenceGenerator uniform_single(3, 2024);
    // Counts of 0 and 2 check that a batch with nothing or little to do keeps the row stream
    // aligned. 333 rows give 999 values.
    for (std::uint64_t count : {0u, 1u, 5u, 333u, 2u}) {
        std::vector<double> rows(count * 3);
        std::vector<double> uniform_rows(count * 3);
        batched.next_sequences(rows.data(), count);
        uniform_batched.next_sequences(uniform_rows.data(), count);
        for (std::uint64_t k = 0; k < count; ++k) {
            const auto& expected = single.next_sequence().value;
            const auto& expected_uniform = uniform_single.next_sequence().value;
            for (std::size_t i = 0; i < 3; ++i) {
                // Batches are written row-major, so row k of a dimension-3 batch starts at k * 3.
                ASSERT_EQ(rows[k * 3 + i], expected[i]) << "batch of " << count << ", row " << k;
                ASSERT_EQ(uniform_rows[k * 3 + i], expected_uniform[i]) << "batch of " << count << ", row " << k;
            }
        }
        // After a batch, last_sequence shows its final row. After an empty batch it keeps the
        // previous one, matching the single generator.
        EXPECT_EQ(batched.last_sequence().value, single.last_sequence().value);
        EXPECT_EQ(batched.last_sequence().weight, 1.0);
        EXPECT_EQ(uniform_batched.last_sequence().value, uniform_single.last_sequence().value);
    }
}

TEST(SequenceGenerators, LastSequenceIsZerosBeforeTheFirstDraw) {
    const std::vector<double> zeros(3, 0.0);
    // Every generator must report a zero vector with weight 1 before its first draw.
    const auto check = [&](const Sample<std::vector<double>>& sample, const char* name) {
        EXPECT_EQ(sample.value, zeros) << name;
        EXPECT_EQ(sample.weight, 1.0) << name;
    };
    check(RandomSequenceGenerator(3, 1).last_sequence(), "uniform");
    check(PseudoRandom::make_sequence_generator(3, 1).last_sequence(), "pseudo-random");
    check(LowDiscrepancy(3, 1).last_sequence(), "low discrepancy");
    check(LowDiscrepancy::make_sequence_generator(3, 1).last_sequence(), "low-discrepancy Gaussian");
    check(InverseCumulativeRsg<RandomSequenceGenerator, InverseCumulativePoisson>(3, 1, 2.0).last_sequence(),
          "Poisson");
}

TEST(LowDiscrepancy, GaussianSobolPoints) {
    // Point 0 is 0.5 everywhere, whose inverse normal is exactly 0.
    for (std::size_t dimension : {std::size_t{1}, std::size_t{7}, SobolRsg::max_dimension}) {
        // Point 0 is 0.5 in every coordinate for any dimension up to the maximum, so its Gaussian
        // is all zeros.
        auto rsg = LowDiscrepancy::make_sequence_generator(dimension, 0);
        const auto& first = rsg.next_sequence();
        EXPECT_EQ(first.value, std::vector<double>(dimension, 0.0)) << dimension;
        EXPECT_EQ(first.weight, 1.0);
    }
    // Later points are the inverse normal of the Sobol points, Joe-Kuo D6 in
    // Gray-code order, whatever the seed.
    auto gaussian = LowDiscrepancy::make_sequence_generator(5, 12345);
    // A reference Sobol generator with seed 0. The Gaussian one uses seed 12345, and the points
    // match because this set takes no random initial values.
    SobolRsg sobol(5, 0, DirectionIntegers::JoeKuoD6, true);
    for (int k = 0; k < 50; ++k) {
        const auto point = sobol.next_sequence();
        const auto& sample = gaussian.next_sequence();
        for (std::size_t i = 0; i < 5; ++i) ASSERT_EQ(sample.value[i], inverse_cumulative_normal(point[i]));
    }
    // Gray order starts with 2^32 - 1 draws left, so 50 fewer shows one Sobol point per Gaussian
    // sequence.
    EXPECT_EQ(gaussian.uniform_generator().sobol().draws_left(), 0xFFFFFFFFu - 50);

    EXPECT_EQ(error_text([] { LowDiscrepancy(0, 1); }), "unsupported Sobol dimension 0");
    // 21201 is refused while 21200 is accepted, so the upper bound is inclusive.
    EXPECT_EQ(error_text([] { LowDiscrepancy(21201, 1); }), "unsupported Sobol dimension 21201");
    EXPECT_EQ(error_text([] { LowDiscrepancy::make_sequence_generator(21201, 1); }),
              "unsupported Sobol dimension 21201");
    EXPECT_EQ(LowDiscrepancy(21200, 1).dimension(), 21200u);
}

TEST(LowDiscrepancy, FromSobolContinuesWithTheNextPoint) {
    SobolRsg sobol(3, 0, DirectionIntegers::JoeKuoD6, true);
    for (int k = 0; k < 4; ++k) sobol.next_sequence();
    // The copy taken before wrapping gives the point the wrapper should draw next.
    SobolRsg reference = sobol;
    auto uniform = LowDiscrepancy::from_sobol(sobol);
    // The wrapper's last_sequence starts at zeros even though the wrapped Sobol generator had
    // already drawn.
    EXPECT_EQ(uniform.last_sequence().value, std::vector<double>(3, 0.0));
    const auto expected = reference.next_sequence();
    const auto& drawn = uniform.next_sequence();
    EXPECT_EQ(drawn.value, std::vector<double>(expected.begin(), expected.end()));
    // A restart from point 0 would give 0.5 everywhere, which this rules out.
    EXPECT_NE(drawn.value, std::vector<double>(3, 0.5));
}

TEST(SequenceGenerators, ErrorsAreLocatedInTheirModules) {
    // Python shows "file:line: message": each refusal names its own module.
    struct Case {
        // Captureless lambdas convert to this plain function pointer.
        void (*call)();
        const char* file;
    };
    // Poisson value(1.0) is refused by the inverse-cumulative module, while a negative mean or a
    // deviate just below 1 with mean 600 fails in the distribution module.
    const std::vector<Case> cases{
        {[] { RandomSequenceGenerator(0, 1); }, "library/math/randomnumbers/randomsequencegenerator.cpp"},
        {[] { LowDiscrepancy(0, 1); }, "library/math/randomnumbers/lowdiscrepancy.cpp"},
        {[] { SobolRsg(3, 0, DirectionIntegers::Kuo, true); }, "library/math/randomnumbers/sobolrsg.cpp"},
        {[] { InverseCumulativePoisson(1.0).value(1.0); }, "library/math/randomnumbers/inversecumulativerng.cpp"},
        {[] { InverseCumulativePoisson{-1.0}; }, "library/math/distributions/poisson.cpp"},
        {[] { InverseCumulativePoisson(600.0).value(0.9999999999999998); }, "library/math/distributions/poisson.cpp"},
    };
    for (const Case& c : cases) {
        try {
            c.call();
            // A call that returns normally is a failure, named by its expected file.
            ADD_FAILURE() << c.file << ": no error";
        } catch (const KestroneError& e) {
            // Only the raising file is compared, so a message change does not affect this test.
            EXPECT_EQ(std::string(e.file()), c.file);
        }
    }
}

}  // namespace
}  // namespace kestrone
