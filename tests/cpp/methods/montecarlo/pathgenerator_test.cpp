/*
 * Tests PathGenerator and MultiPathGenerator against hand-built sequence sources and processes.
 * Counting and listed sequences make every draw predictable, and the random-walk processes reduce
 * evolve to x0 + dw, so paths can be checked as running sums. The Black-Scholes and Heston cases
 * instead replay each step with the process's own evolve on the generator's last sequence and
 * compare bits, also after the spot or curve beneath the process changes. Further cases cover
 * construction checks, the order of antithetic draws, drawing ahead, the end of a Sobol period and
 * the failure messages of evolve.
 */
#include "methods/montecarlo/pathgenerator.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "math/array.hpp"
#include "math/matrix.hpp"
#include "math/randomnumbers/lowdiscrepancy.hpp"
#include "math/randomnumbers/rngtraits.hpp"
#include "math/randomnumbers/sobolrsg.hpp"
#include "math/timegrid.hpp"
#include "methods/montecarlo/multipathgenerator.hpp"
#include "methods/montecarlo/sample.hpp"
#include "processes/hestonprocess.hpp"
#include "stochasticprocess.hpp"
#include "termstructures/yields/flatforward.hpp"
#include "testing/equity_market.hpp"
#include "testing/error_text.hpp"

namespace {

using namespace kestrone;
using kestrone::testing::error_text;

// Hands out 1, 2, 3, ... (with 0.0 at every fourth position so that the
// sign of a negated zero shows), `dimension` numbers per sequence, with a
// weight of its own.
class CountingSequences {
  public:
    using sample_type = Sample<std::vector<double>>;
    // The sequence starts as `dimension` zeros carrying the given weight. count_ carries over
    // between sequences, so a second sequence of four continues at 5.
    CountingSequences(std::size_t dimension, double weight) : sequence_{std::vector<double>(dimension, 0.0), weight} {}
    const sample_type& next_sequence() {
        // Pre-increment makes the first number 1, and every count divisible by 4 becomes 0.0.
        // Counts 1 to 4 give 1, 2, 3, 0, and counts 5 to 8 give 5, 6, 7, 0.
        for (double& x : sequence_.value) x = ++count_ % 4 == 0 ? 0.0 : static_cast<double>(count_);
        return sequence_;
    }
    // Returns the last sequence without drawing; the tests read it back to replay the steps of the
    // path just drawn.
    const sample_type& last_sequence() const { return sequence_; }
    std::size_t dimension() const { return sequence_.value.size(); }

  private:
    sample_type sequence_;
    int count_ = 0;
};

// x(t + dt) = x(t) + dw, from 1.5.
class RandomWalk final : public StochasticProcess1D {
  public:
    Observable& observable() const override { return observable_; }
    double x0() const override { return 1.5; }
    double drift(double, double) const override { return 0.0; }
    double diffusion(double, double) const override { return 1.0; }
    double expectation(double, double x0, double) const override { return x0; }
    double std_deviation(double, double, double dt) const override { return std::sqrt(dt); }
    double variance(double, double, double dt) const override { return dt; }
    // Drift, diffusion and dt play no part in evolve, so a path is 1.5 plus the running sums of
    // its draws.
    double evolve(double, double x0, double, double dw) const override { return x0 + dw; }

  private:
    // Mutable because observable() is const yet hands out a non-const reference.
    mutable Observable observable_;
};

// Two independent random walks from (1, -1), one factor each.
class RandomWalk2D final : public StochasticProcess {
  public:
    Observable& observable() const override { return observable_; }
    std::size_t size() const override { return 2; }
    // Two factors, so each step takes two numbers and a generator over n steps needs 2n
    // dimensions.
    std::size_t factors() const override { return 2; }
    Array initial_values() const override { return Array{1.0, -1.0}; }
    Array drift(double, const Array&) const override { return Array(2); }
    Matrix diffusion(double, const Array&) const override { return Matrix::zeros(2, 2); }
    // The expected paths in these tests come from this evolve alone, which adds the draw to the
    // state component by component.
    Array evolve(double, const Array& x0, double, const Array& dw) const override { return x0 + dw; }
    Array apply(const Array& x0, const Array& dx) const override { return x0 + dx; }
    double time(Date) const override { return 0.0; }

  private:
    mutable Observable observable_;
};

// Compares bit patterns, so -0.0 differs from 0.0, which == cannot tell apart.
bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

using WalkGenerator = PathGenerator<CountingSequences, StochasticProcess1D>;
using WalkMultiGenerator = MultiPathGenerator<CountingSequences, StochasticProcess>;

TEST(PathGenerator, ConstructionChecks) {
    const auto walk = std::make_shared<RandomWalk>();
    const TimeGrid grid(1.0, 10);
    // error_text gives "<no error>" when the construction does not fail; ten steps take one number
    // each.
    EXPECT_EQ(error_text([&] { WalkGenerator(walk, grid, CountingSequences(10, 1.0), false); }), "<no error>");
    EXPECT_EQ(error_text([&] { WalkGenerator(walk, grid, CountingSequences(9, 1.0), false); }),
              "sequence generator dimensionality (9) != timeSteps (10)");
    EXPECT_EQ(error_text([&] { WalkGenerator(walk, grid, CountingSequences(10, 1.0), true); }),
              "brownian bridge path generation is not supported; only the direct-copy variant is available");

    const auto walk2 = std::make_shared<RandomWalk2D>();
    const TimeGrid four(1.0, 4);
    // Two factors times four steps: a dimension of 8 is accepted, and 6 is refused below.
    EXPECT_EQ(error_text([&] { WalkMultiGenerator(walk2, four, CountingSequences(8, 1.0), false); }), "<no error>");
    EXPECT_EQ(error_text([&] { WalkMultiGenerator(walk2, four, CountingSequences(6, 1.0), false); }),
              "dimension (6) is not equal to (2 * 4) the number of factors times the number of time steps");
    EXPECT_EQ(error_text([&] { WalkMultiGenerator(walk2, four, CountingSequences(8, 1.0), true); }),
              "brownian bridge multi-path generation is not supported; only the direct-copy variant is available");
    // One time: the dimension is not looked at.
    const TimeGrid one = TimeGrid::with_mandatory_times(std::vector<double>{0.0}, 1);
    EXPECT_EQ(error_text([&] { WalkMultiGenerator(walk2, one, CountingSequences(5, 1.0), false); }),
              "no times given");
}

TEST(PathGenerator, AntitheticDrawNeedsARegularOneFirst) {
    const std::string message = "no path drawn yet: the antithetic partner negates the last sequence";
    WalkGenerator single(std::make_shared<RandomWalk>(), TimeGrid(1.0, 3), CountingSequences(3, 1.0), false);
    // A first draw that is antithetic has no earlier sequence to negate, so both generators refuse
    // it with the same message.
    EXPECT_EQ(error_text([&] { single.next(true); }), message);
    WalkMultiGenerator multi(std::make_shared<RandomWalk2D>(), TimeGrid(1.0, 3), CountingSequences(6, 1.0), false);
    EXPECT_EQ(error_text([&] { multi.next(true); }), message);
    // Nothing was consumed: the first regular draw takes 1, 2, 3.
    EXPECT_EQ(single.next(false).value.back(), 1.5 + 1 + 2 + 3);
}

// Regular paths are running sums of the sequence from x0, antithetic ones of
// the negated sequence (0.0 becoming -0.0); the weight is the sequence's.
TEST(PathGenerator, RunningSumsOfTheDraws) {
    // Four steps with four numbers per sequence and weight 0.25: each regular draw takes the next
    // four counts.
    WalkGenerator generator(std::make_shared<RandomWalk>(), TimeGrid(1.0, 4), CountingSequences(4, 0.25), false);
    // The nodes are compared with same_bits, so an expected -0.0 node must really be -0.0; the
    // weight must come through as 0.25.
    const auto expect_path = [](const Sample<Path>& sample, std::vector<double> expected) {
        ASSERT_EQ(sample.value.length(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i)
            EXPECT_TRUE(same_bits(sample.value[i], expected[i])) << i << ": " << sample.value[i];
        EXPECT_EQ(sample.weight, 0.25);
    };
    expect_path(generator.next(false), {1.5, 2.5, 4.5, 7.5, 7.5});  // 1, 2, 3, 0
    // 1.5 - 1 - 2 - 3 = -4.5, then -4.5 + -0.0.
    expect_path(generator.next(true), {1.5, 0.5, -1.5, -4.5, -4.5});
    // A second antithetic draw in a row negates the same last sequence again, so it repeats the
    // mirror path and consumes no numbers.
    expect_path(generator.next(true), {1.5, 0.5, -1.5, -4.5, -4.5});
    // The counts resume at 5: 1.5 + 5 = 6.5, + 6 = 12.5, + 7 = 19.5, and + 0 stays 19.5.
    expect_path(generator.next(false), {1.5, 6.5, 12.5, 19.5, 19.5});  // 5, 6, 7, 0

    // A walk of exactly -0.0 shows the sign: x0 + (-0.0) keeps x0, but the
    // draw handed to evolve is -0.0.
    struct SignProbe final : StochasticProcess1D {
        Observable& observable() const override { return observable_; }
        double x0() const override { return 0.0; }
        double drift(double, double) const override { return 0.0; }
        double diffusion(double, double) const override { return 0.0; }
        double expectation(double, double x, double) const override { return x; }
        double std_deviation(double, double, double) const override { return 0.0; }
        double variance(double, double, double) const override { return 0.0; }
        // evolve returns the draw itself, so each node shows exactly the number handed in for its
        // step.
        double evolve(double, double, double, double dw) const override { return dw; }
        mutable Observable observable_;
    };
    PathGenerator<CountingSequences, StochasticProcess1D> probe(std::make_shared<SignProbe>(), TimeGrid(1.0, 4),
                                                               CountingSequences(4, 1.0), false);
    // The regular draw takes 1, 2, 3, 0; its antithetic partner negates the final 0.0 into -0.0,
    // which evolve passes straight to node 4.
    probe.next(false);
    EXPECT_TRUE(std::signbit(probe.next(true).value[4]));
}

// Step i takes numbers 2(i - 1) and 2(i - 1) + 1, factor by factor.
TEST(MultiPathGenerator, DrawsFactorByFactorWithinAStep) {
    // Three steps times two factors take six numbers per sequence, with weight 0.5.
    WalkMultiGenerator generator(std::make_shared<RandomWalk2D>(), TimeGrid(1.0, 3), CountingSequences(6, 0.5),
                                 false);
    const auto& regular = generator.next(false);  // 1 2 3 0 5 6
    EXPECT_EQ(regular.weight, 0.5);
    // Walk 0 starts at 1 and takes the first number of each step: 1 + 1 = 2, + 3 = 5, + 5 = 10.
    // Walk 1 starts at -1 and takes the second: -1 + 2 = 1, + 0 = 1, + 6 = 7.
    const std::vector<double> first{1.0, 2.0, 5.0, 10.0};
    const std::vector<double> second{-1.0, 1.0, 1.0, 7.0};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(regular.value[0][i], first[i]) << i;
        EXPECT_EQ(regular.value[1][i], second[i]) << i;
    }
    // The mirror negates the same six numbers, so walk 0 subtracts 1, 3, 5 and walk 1 subtracts 2,
    // 0, 6.
    const auto& mirror = generator.next(true);
    EXPECT_EQ(mirror.value[0][3], 1.0 - 1 - 3 - 5);
    EXPECT_EQ(mirror.value[1][3], -1.0 - 2 - 0 - 6);
}

const Date today(15, 1, 2025);
const DayCounter act365 = DayCounter::actual365_fixed();

// The Black-Scholes paths equal step-by-step `evolve` bit for bit, regular
// and antithetic, before and after the market moves under the generator.
TEST(PathGenerator, BlackScholesStepsAreEvolveBitForBit) {
    const auto market = kestrone::testing::flat_equity_market(today, 100, 0.01, 0.05, 0.3, act365);
    // Uneven steps: three step lengths.
    const TimeGrid grid = TimeGrid::from_times(std::vector<double>{0.1, 0.35, 0.6, 1.0, 1.5});
    PathGenerator<PseudoRandom::rsg_type, BlackScholesProcess> generator(
        market.process, grid, PseudoRandom::make_sequence_generator(grid.size() - 1, 7), false);
    const StochasticProcess1D& process = *market.process;
    const auto check = [&](bool antithetic) {
        const Path& path = generator.next(antithetic).value;
        // The test negates this sequence itself for antithetic paths, so it relies on
        // last_sequence holding the draws as drawn.
        const std::vector<double>& w = generator.generator().last_sequence().value;
        double x = process.x0();
        ASSERT_TRUE(same_bits(path[0], x));
        for (std::size_t i = 1; i < grid.size(); ++i) {
            // Replays each step from the previous node with that step's start time and length;
            // only the same arithmetic in the same order gives equal bits.
            x = process.evolve(grid[i - 1], x, grid.dt()[i - 1], antithetic ? -w[i - 1] : w[i - 1]);
            EXPECT_TRUE(same_bits(path[i], x)) << "step " << i << (antithetic ? " antithetic" : "");
        }
    };
    // Regular and antithetic draws alternate, so each antithetic path mirrors the regular one just
    // before it.
    for (int k = 0; k < 3; ++k) {
        check(false);
        check(true);
    }
    Handle<YieldTermStructure> risk_free = market.risk_free;
    // Relinking the risk-free handle and setting the spot change the market after paths were
    // drawn; the replay through evolve sees the new values, so the paths match only if the
    // generator follows them too.
    risk_free.link_to(std::make_shared<FlatForward>(today, 0.09, act365));
    market.spot->set_value(80.0);
    for (int k = 0; k < 3; ++k) {
        check(false);
        check(true);
    }
}

// Drawing ahead changes no path: regular and antithetic draws, the partner
// of a path drawn before it was switched on, and blocks of two paths so that
// the refills come often.
TEST(PathGenerator, DrawingAheadGivesTheSamePaths) {
    const auto market = kestrone::testing::flat_equity_market(today, 100, 0.01, 0.05, 0.3, act365);
    const TimeGrid grid(1.0, 3);
    using Generator = PathGenerator<PseudoRandom::rsg_type, BlackScholesProcess>;
    Generator plain(market.process, grid, PseudoRandom::make_sequence_generator(3, 7), false);
    // Both generators use the same seed, so they draw the same sequences; only `ahead` draws
    // ahead.
    Generator ahead(market.process, grid, PseudoRandom::make_sequence_generator(3, 7), false);
    const auto same = [&](bool antithetic, int k) {
        const auto& expected = plain.next(antithetic);
        const auto& drawn = ahead.next(antithetic);
        ASSERT_EQ(drawn.weight, expected.weight);
        for (std::size_t i = 0; i < grid.size(); ++i)
            ASSERT_TRUE(same_bits(drawn.value[i], expected.value[i]))
                << "path " << k << (antithetic ? " antithetic" : "") << ", node " << i;
    };
    same(false, 0);
    // Switched on after one regular draw, so the following antithetic draw must still mirror the
    // path drawn before the switch.
    ahead.draw_ahead(7);
    same(true, 0);
    for (int k = 1; k < 12; ++k) {
        same(false, k);
        same(true, k);
        // An extra regular draw every third round breaks the strict regular-antithetic
        // alternation.
        if (k % 3 == 0) same(false, k);
    }
}

// Drawing ahead on Sobol points never draws past the end of their period:
// the last points are the same, and the draw after them stops as without it.
TEST(PathGenerator, DrawingAheadStopsAtTheEndOfTheSobolPeriodAsSingleDraws) {
    const auto market = kestrone::testing::flat_equity_market(today, 100, 0.01, 0.05, 0.3, act365);
    const TimeGrid grid(1.0, 2);
    // Two dimensions, one for each step of the grid.
    SobolRsg sobol(2, 0, DirectionIntegers::JoeKuoD6, true);
    sobol.skip_to(0xFFFFFFFEu - 4);  // five points left, the first draw included
    using Generator = PathGenerator<LowDiscrepancy::rsg_type, BlackScholesProcess>;
    Generator plain(market.process, grid, LowDiscrepancy::rsg_type(LowDiscrepancy::from_sobol(sobol)), false);
    Generator ahead(market.process, grid, LowDiscrepancy::rsg_type(LowDiscrepancy::from_sobol(sobol)), false);
    // Asks for eight paths ahead while only five points remain; the loop checks that the five
    // paths are unchanged.
    ahead.draw_ahead(8);
    for (int k = 0; k < 5; ++k) {
        const Path expected = plain.next(false).value;
        const Path& drawn = ahead.next(false).value;
        for (std::size_t i = 0; i < grid.size(); ++i)
            ASSERT_TRUE(same_bits(drawn[i], expected[i])) << "path " << k << ", node " << i;
    }
    // The sixth draw on the plain generator fails on the exhausted period; the drawn-ahead
    // generator must fail at the same draw with the same text.
    const std::string stop = error_text([&] { plain.next(false); });
    EXPECT_NE(stop.find("period exceeded"), std::string::npos) << stop;
    EXPECT_EQ(error_text([&] { ahead.next(false); }), stop);
}

// Hands out the given numbers in sequences of `dimension`, weight 1.
class ListedSequences {
  public:
    using sample_type = Sample<std::vector<double>>;
    ListedSequences(std::size_t dimension, std::vector<double> numbers)
        : numbers_(std::move(numbers)), sequence_{std::vector<double>(dimension, 0.0), 1.0} {}
    const sample_type& next_sequence() {
        // at() throws std::out_of_range once the list runs out, instead of reading past its end.
        for (double& x : sequence_.value) x = numbers_.at(next_++);
        return sequence_;
    }
    const sample_type& last_sequence() const { return sequence_; }
    std::size_t dimension() const { return sequence_.value.size(); }

  private:
    std::vector<double> numbers_;
    std::size_t next_ = 0;
    sample_type sequence_;
};

// A state or draw that is not finite ends the draw with the message of
// `evolve`, also once the step terms are in use.
TEST(PathGenerator, BlackScholesFailuresAreThoseOfEvolve) {
    const auto market = kestrone::testing::flat_equity_market(today, 100, 0.0, 0.05, 0.2, act365);
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    // Three sequences of three numbers, one for each of the three steps.
    PathGenerator<ListedSequences, BlackScholesProcess> generator(
        market.process, TimeGrid(1.0, 3), ListedSequences(3, {0.1, 0.2, 0.3, 1e5, 0.1, 0.1, 0.5, nan, 0.1}),
        false);
    EXPECT_EQ(error_text([&] { generator.next(false); }), "<no error>");
    // The state overflows at the first step; the second refuses it.
    EXPECT_EQ(error_text([&] { generator.next(false); }), "x0 (inf) must be finite");
    // The third sequence, 0.5, NaN, 0.1, fails at its second step on the NaN draw itself.
    EXPECT_EQ(error_text([&] { generator.next(false); }), "dw (NaN) must be finite");
}

// Heston multi-paths step with the process's quadratic-exponential scheme
// over the price draw then the variance draw of each step.
TEST(MultiPathGenerator, HestonStepsAreEvolveBitForBit) {
    const auto process = std::make_shared<HestonProcess>(kestrone::testing::flat_curve(today, 0.03, act365),
                                                         kestrone::testing::flat_curve(today, 0.01, act365),
                                                         QuoteHandle(std::make_shared<SimpleQuote>(100.0)), 0.04,
                                                         1.5, 0.04, 0.5, -0.7);
    const TimeGrid grid(1.0, 10);
    // Two factors over ten steps take twenty numbers per sequence, seeded with 3.
    MultiPathGenerator<PseudoRandom::rsg_type, HestonProcess> generator(
        process, grid, PseudoRandom::make_sequence_generator(20, 3), false);
    EXPECT_EQ(generator.dimension(), 20u);
    for (int k = 0; k < 4; ++k) {
        // Odd k draws the antithetic partner of the regular path drawn at the step before.
        const bool antithetic = k % 2 == 1;
        const MultiPath& path = generator.next(antithetic).value;
        const std::vector<double>& w = generator.generator().last_sequence().value;
        Array x = process->initial_values();
        for (std::size_t i = 1; i < grid.size(); ++i) {
            const double s = antithetic ? -1.0 : 1.0;
            // The cast reaches the array-valued evolve of the base class. Step i gets numbers 2i -
            // 2 for the price and 2i - 1 for the variance, negated together for antithetic paths.
            x = static_cast<const StochasticProcess&>(*process)
                    .evolve(grid[i - 1], x, grid.dt()[i - 1], Array{s * w[2 * i - 2], s * w[2 * i - 1]});
            EXPECT_TRUE(same_bits(path[0][i], x[0])) << k << " price " << i;
            EXPECT_TRUE(same_bits(path[1][i], x[1])) << k << " variance " << i;
        }
    }
}


// The Heston step terms follow the market: after the spot and the risk-free
// curve move under the generator, the paths are still those of `evolve`.
TEST(MultiPathGenerator, HestonStepsFollowTheMarket) {
    // The spot is kept so that it can be moved after the generator is built.
    const auto spot = std::make_shared<SimpleQuote>(100.0);
    Handle<YieldTermStructure> risk_free = kestrone::testing::flat_curve(today, 0.03, act365);
    const auto process = std::make_shared<HestonProcess>(risk_free, kestrone::testing::flat_curve(today, 0.01, act365),
                                                         QuoteHandle(spot), 0.04, 1.5, 0.04, 0.5, -0.7);
    const TimeGrid grid = TimeGrid::from_times(std::vector<double>{0.1, 0.35, 0.6, 1.0, 1.5});
    MultiPathGenerator<PseudoRandom::rsg_type, HestonProcess> generator(
        process, grid, PseudoRandom::make_sequence_generator(2 * (grid.size() - 1), 5), false);
    const auto check = [&](bool antithetic) {
        const MultiPath& path = generator.next(antithetic).value;
        const std::vector<double>& w = generator.generator().last_sequence().value;
        Array x = process->initial_values();
        ASSERT_TRUE(same_bits(path[0][0], x[0]));
        const double sign = antithetic ? -1.0 : 1.0;
        for (std::size_t i = 1; i < grid.size(); ++i) {
            x = static_cast<const StochasticProcess&>(*process)
                    .evolve(grid[i - 1], x, grid.dt()[i - 1], Array{sign * w[2 * i - 2], sign * w[2 * i - 1]});
            EXPECT_TRUE(same_bits(path[0][i], x[0])) << "price " << i;
            EXPECT_TRUE(same_bits(path[1][i], x[1])) << "variance " << i;
        }
    };
    for (int k = 0; k < 2; ++k) {
        check(false);
        check(true);
    }
    // The curve and the spot move under the generator after two regular-antithetic pairs; the
    // replay through evolve must still match bit for bit.
    risk_free.link_to(std::make_shared<FlatForward>(today, 0.08, act365));
    spot->set_value(90.0);
    for (int k = 0; k < 2; ++k) {
        check(false);
        check(true);
    }
}

}  // namespace
