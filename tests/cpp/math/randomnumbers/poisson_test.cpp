/*
 * Tests the mapping of a uniform in [0, 1) to a Poisson count, and the generators that feed that
 * mapping seeded uniforms. InverseCumulativePoisson returns the smallest count whose cumulative
 * sum reaches the uniform. It refuses bad uniforms and rates, and uniforms the sum cannot reach,
 * with fixed messages. InverseCumulativeRng maps one uniform per call. InverseCumulativeRsg maps a
 * whole sequence of dimension uniforms per call and keeps the last good sequence when a draw
 * fails. ScriptedUniforms feeds it chosen sequences so a failing uniform sits at a known position.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "math/distributions/poisson.hpp"
#include "math/randomnumbers/inversecumulativerng.hpp"
#include "math/randomnumbers/seedgenerator.hpp"
#include "testing/error_text.hpp"

namespace kestrone {
namespace {

using testing::error_text;

TEST(InverseCumulativePoisson, CountsAtRateOne) {
    const InverseCumulativePoisson poisson(1.0);
    // F(0) = e^-1 = 0.3679, F(1) = 2/e = 0.7358.
    EXPECT_EQ(poisson.value(0.5), 1.0);
    EXPECT_EQ(poisson.value(0.3), 0.0);
    // Equal to F(0) exactly: the count itself.
    EXPECT_EQ(poisson.value(std::exp(-1.0)), 0.0);
    // One step above F(0) already needs the second term, so the count moves to 1.
    EXPECT_EQ(poisson.value(std::nextafter(std::exp(-1.0), 1.0)), 1.0);
    // Both signed zeros count as inside [0, 1) and map to 0.
    EXPECT_EQ(poisson.value(0.0), 0.0);
    EXPECT_EQ(poisson.value(-0.0), 0.0);
    // The float64 sum reaches exactly 1.0 after 19 terms, so every x below 1
    // resolves; the largest, 1 - 2^-53, does so at k = 17.
    EXPECT_EQ(poisson.value(std::nextafter(1.0, 0.0)), 17.0);
}

TEST(InverseCumulativePoisson, SumThatStopsShortOfOne) {
    // At rate 600 the sum stops growing at 0.9999999999999982, after 811
    // terms.
    const InverseCumulativePoisson poisson(600.0);
    // This uniform lies above the stalled sum 0.9999999999999982, so no count can reach it.
    EXPECT_EQ(error_text([&] { poisson.value(0.9999999999999998); }),
              "Poisson quantile cannot resolve p=0.9999999999999998 (too close to 1) for lambda=600");
    // The largest Mersenne Twister uniform, 1 - 2^-33, still resolves.
    EXPECT_EQ(poisson.value(1.0 - 0x1p-33), 762.0);
    EXPECT_EQ(InverseCumulativePoisson(708.0).value(1.0 - 0x1p-33), 883.0);
    // The mean region, by the normal approximation: F(600) is about 0.51.
    EXPECT_EQ(poisson.value(0.5), 600.0);
}

TEST(InverseCumulativePoisson, RefusedUniformsAndRates) {
    const InverseCumulativePoisson poisson(1.0);
    // The range is half-open, so 1.0 is refused along with negatives, NaN and infinity, all with
    // the same message.
    for (double x : {1.0, -0.5, std::nan(""), HUGE_VAL})
        EXPECT_EQ(error_text([&] { poisson.value(x); }), "Poisson uniform must lie in [0, 1)") << x;

    struct Case {
        double lambda;
        std::string message;
    };
    // Rate 709 is refused while 708 is accepted, so 708 is the largest whole-number rate that
    // passes.
    const std::vector<Case> refused{
        {0.0, "Poisson lambda must be a finite positive number, got 0"},
        {-1.0, "Poisson lambda must be a finite positive number, got -1"},
        {HUGE_VAL, "Poisson lambda must be a finite positive number, got inf"},
        {std::nan(""), "Poisson lambda must be a finite positive number, got NaN"},
        {709.0, "Poisson lambda too large for the mass recurrence (e^-lambda underflows), got 709"},
    };
    for (const Case& c : refused) EXPECT_EQ(error_text([&] { InverseCumulativePoisson{c.lambda}; }), c.message);

    // The smallest subnormal rate passes: e^-lambda rounds to 1, every count
    // is 0.
    const InverseCumulativePoisson tiny(std::numeric_limits<double>::denorm_min());
    for (double x : {0.1, 0.5, 1.0 - 0x1p-33}) EXPECT_EQ(tiny.value(x), 0.0);
    EXPECT_EQ(InverseCumulativePoisson(708.0).lambda(), 708.0);
}

TEST(InverseCumulativeRng, SeededStream) {
    InverseCumulativeRng rng(42, 3.5);
    std::vector<double> counts;
    for (int i = 0; i < 10; ++i) counts.push_back(rng.next());
    // Seed 42 fixes the stream, so these ten counts are reproducible.
    EXPECT_EQ(counts, (std::vector<double>{3, 5, 7, 2, 5, 5, 4, 4, 2, 3}));

    // The sequence form maps the same uniforms, dimension at a time.
    InverseCumulativeRsg<RandomSequenceGenerator, InverseCumulativePoisson> rsg(5, 42, 3.5);
    EXPECT_EQ(rsg.dimension(), 5u);
    // With the same seed and rate, the sequence generator consumes the same uniforms in order, so
    // two 5-dimensional draws split the ten counts above.
    EXPECT_EQ(rsg.next_sequence().value, std::vector<double>(counts.begin(), counts.begin() + 5));
    EXPECT_EQ(rsg.next_sequence().value, std::vector<double>(counts.begin() + 5, counts.end()));
    EXPECT_EQ(rsg.last_sequence().weight, 1.0);
}

TEST(InverseCumulativeRng, SeedIsDrawnBeforeTheRateOrDimensionIsChecked) {
    using PoissonRsg = InverseCumulativeRsg<RandomSequenceGenerator, InverseCumulativePoisson>;
    const auto before = SeedGenerator::seeds_handed_out();
    EXPECT_EQ(error_text([] { InverseCumulativeRng(0, std::nan("")); }),
              "Poisson lambda must be a finite positive number, got NaN");
    // With dimension 0, the dimension error is reported before the rate 709 error.
    EXPECT_EQ(error_text([] { PoissonRsg(0, 0, 709.0); }), "dimensionality must be greater than 0");
    EXPECT_EQ(error_text([] { PoissonRsg(2, 0, 709.0); }),
              "Poisson lambda too large for the mass recurrence (e^-lambda underflows), got 709");
    // Each of the three failed constructions used seed 0 and still took one seed, so the seed is
    // drawn before any check throws.
    EXPECT_EQ(SeedGenerator::seeds_handed_out(), before + 3);
}

// A uniform sequence generator that hands out prepared sequences.
class ScriptedUniforms {
  public:
    explicit ScriptedUniforms(std::vector<std::vector<double>> script) : script_(std::move(script)) {}
    const Sample<std::vector<double>>& next_sequence() {
        // at() throws once the script runs out. Each sequence gets weight 1.
        current_ = {script_.at(drawn_++), 1.0};
        return current_;
    }
    // The dimension is taken from the first scripted sequence, so the script must not be empty.
    std::size_t dimension() const { return script_.front().size(); }
    std::size_t drawn() const { return drawn_; }

  private:
    std::vector<std::vector<double>> script_;
    Sample<std::vector<double>> current_{{}, 1.0};
    std::size_t drawn_ = 0;
};

TEST(InverseCumulativeRsg, FailedPoissonDrawKeepsTheCurrentSequence) {
    struct Case {
        double lambda;
        std::vector<double> bad;
        std::string message;
    };
    const std::vector<Case> cases{
        {1.0, {0.5, 1.0, 0.3}, "Poisson uniform must lie in [0, 1)"},
        {600.0, {0.5, 0.5, 0.9999999999999998},
         "Poisson quantile cannot resolve p=0.9999999999999998 (too close to 1) for lambda=600"},
    };
    for (const Case& c : cases) {
        // The second scripted sequence is the failing one. The third is valid and checks that the
        // generator recovers.
        ScriptedUniforms uniforms({{0.3, 0.5, 0.1}, c.bad, {0.5, 0.3, 0.1}});
        InverseCumulativeRsg<ScriptedUniforms, InverseCumulativePoisson> rsg(uniforms,
                                                                             InverseCumulativePoisson(c.lambda));
        const auto first = rsg.next_sequence().value;
        EXPECT_EQ(error_text([&] { rsg.next_sequence(); }), c.message);
        // The throw leaves the previously returned sequence and its weight untouched.
        EXPECT_EQ(rsg.last_sequence().value, first);
        EXPECT_EQ(rsg.last_sequence().weight, 1.0);
        // The failed draw consumed its uniforms: the next maps fresh ones.
        const InverseCumulativePoisson poisson(c.lambda);
        EXPECT_EQ(rsg.next_sequence().value,
                  (std::vector<double>{poisson.value(0.5), poisson.value(0.3), poisson.value(0.1)}));
        // Three scripted sequences were taken, so the failed draw used up its own sequence rather
        // than retrying it.
        EXPECT_EQ(rsg.uniform_generator().drawn(), 3u);
    }
}

}  // namespace
}  // namespace kestrone
