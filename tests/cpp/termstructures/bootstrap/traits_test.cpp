// The bootstrap traits as pure functions of node times and values, with the
// numbers worked out by hand in each case.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "errors.hpp"
#include "math/interpolations/flat.hpp"
#include "math/interpolations/linear.hpp"
#include "termstructures/bootstraptraits.hpp"
#include "termstructures/credit/probabilitytraits.hpp"
#include "termstructures/inflation/inflationtraits.hpp"
#include "termstructures/iterativebootstrap.hpp"
#include "testing/error_text.hpp"

namespace kestrone {
namespace {

using testing::error_text;
using V = std::vector<double>;

// NaN and infinity feed the cases where the traits must skip NaN values, or where a minimum or
// maximum over no usable value must come back as an infinity.
const double nan = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();

// The two ends a trait reports for the search at one node, kept together so that the cases can
// compare whole brackets.
struct Bracket {
    double low, high;
};

// Passes the same node, times, data and validity flag to both ends, so each end is computed from
// one identical input.
template <class Traits>
Bracket bracket(std::size_t i, const V& times, const V& data, bool valid) {
    return {Traits::min_value_after(i, times, data, valid), Traits::max_value_after(i, times, data, valid)};
}

TEST(BootstrapTraits, DiscountGuessesAndBrackets) {
    // First pillar at half a year: 1/(1 + 0.05 * 0.5), and forwards between
    // -100% and +100% over the half year from node 0 = 1.
    const V t1{0.0, 0.5};
    const V d1{1.0, 1.0};
    EXPECT_DOUBLE_EQ(Discount::guess(1, t1, d1, false), 1.0 / 1.025);
    // Cold bracket at node 1: exp(-1 * 0.5) below and exp(+1 * 0.5) above the node-0 value of 1.
    const Bracket cold = bracket<Discount>(1, t1, d1, false);
    EXPECT_DOUBLE_EQ(cold.low, 0.6065306597126334);
    EXPECT_DOUBLE_EQ(cold.high, 1.6487212707001282);

    // A later pillar carries the previous node's average zero rate on:
    // 0.98^(2/1).
    const V t2{0.0, 1.0, 2.0};
    const V d2{1.0, 0.98, 0.5};
    EXPECT_DOUBLE_EQ(Discount::guess(2, t2, d2, false), 0.98 * 0.98);
    // The lower end holds a forward of +100% over the year from node 1 at t = 1: 0.98 * exp(-1 *
    // (2 - 1)).
    EXPECT_DOUBLE_EQ(Discount::min_value_after(2, t2, d2, false), 0.98 * std::exp(-1.0));
    // With valid data: the node's value, half the smallest factor below, the
    // same upper end as without.
    EXPECT_EQ(Discount::guess(2, t2, d2, true), 0.5);
    // The smallest of 1.0, 0.98 and 0.5 is 0.5, halved to 0.25; the node being solved is counted
    // too.
    EXPECT_EQ(Discount::min_value_after(2, t2, d2, true), 0.25);
    EXPECT_DOUBLE_EQ(Discount::max_value_after(2, t2, d2, true), 0.98 * std::exp(1.0));
    EXPECT_EQ(Discount::max_value_after(2, t2, d2, true), Discount::max_value_after(2, t2, d2, false));
    // Discount fits give each node at most 100 iterations.
    EXPECT_EQ(Discount::max_iterations, 100u);
}

TEST(BootstrapTraits, RateQuantitiesBracketTheWholeCurvePushedAwayFromZero) {
    const V t{0.0, 1.0, 2.0, 3.0};
    // Each case reads all four nodes, including node 3 past the one asked. A positive minimum is
    // halved and a negative one doubled, while a positive maximum is doubled and a negative one
    // halved. So {-0.03, ..., -0.01} gives -0.06 and -0.005.
    struct Case {
        V data;
        Bracket expected;
    } cases[] = {
        {{0.01, 0.01, 0.02, 0.03}, {0.005, 0.06}},
        {{-0.02, -0.02, 0.0, 0.01}, {-0.04, 0.02}},
        {{-0.03, -0.03, -0.02, -0.01}, {-0.06, -0.005}},
    };
    for (const Case& c : cases) {
        for (const Bracket& b : {bracket<ZeroYield>(2, t, c.data, true), bracket<ForwardRate>(2, t, c.data, true),
                                 bracket<ZeroInflationTraits>(2, t, c.data, true),
                                 bracket<YoYInflationTraits>(2, t, c.data, true)}) {
            EXPECT_DOUBLE_EQ(b.low, c.expected.low) << c.data[1];
            EXPECT_DOUBLE_EQ(b.high, c.expected.high) << c.data[1];
        }
    }
    const V cold{0.05, 0.05, 0.05, 0.05};
    // Without valid data the ends are fixed and ignore the 0.05 values: [-1, 1] for the yield
    // kinds, [-0.5, 0.5] for the inflation kinds.
    EXPECT_EQ(bracket<ZeroYield>(3, t, cold, false).low, -1.0);
    EXPECT_EQ(bracket<ForwardRate>(3, t, cold, false).high, 1.0);
    EXPECT_EQ(bracket<ZeroInflationTraits>(3, t, cold, false).low, -0.5);
    EXPECT_EQ(bracket<YoYInflationTraits>(3, t, cold, false).high, 0.5);

    const V solved{0.021, 0.021, 0.034, 0.05};
    // A cold zero-yield guess at node 1 is the fixed 0.05. A cold forward guess at node 3 is node
    // 2's 0.034. With valid data the node keeps its own value. The inflation kinds guess 0.02
    // cold.
    EXPECT_EQ(ZeroYield::guess(1, t, solved, false), 0.05);
    EXPECT_EQ(ForwardRate::guess(3, t, solved, false), 0.034);
    EXPECT_EQ(ZeroYield::guess(2, t, solved, true), 0.034);
    EXPECT_EQ(ZeroInflationTraits::guess(3, t, solved, false), 0.02);
    EXPECT_EQ(YoYInflationTraits::guess(3, t, solved, false), 0.02);
    EXPECT_EQ(YoYInflationTraits::guess(3, t, solved, true), 0.05);
}

TEST(BootstrapTraits, CreditQuantities) {
    const V t{0.0, 1.0, 2.0, 3.0};
    // Cold hazard bracket: machine epsilon (2^-52) below, 1 a year above, whatever the data.
    const Bracket cold = bracket<HazardRate>(2, t, V{0.01, 0.01, 0.01, 0.01}, false);
    EXPECT_EQ(cold.low, 2.220446049250313e-16);
    EXPECT_EQ(cold.high, 1.0);
    // Valid default densities: the minimum 0.02 halved to 0.01, the maximum 0.05 doubled to 0.1.
    const Bracket warm = bracket<DefaultDensity>(2, t, V{0.02, 0.02, 0.05, 0.03}, true);
    EXPECT_DOUBLE_EQ(warm.low, 0.01);
    EXPECT_DOUBLE_EQ(warm.high, 0.1);
    // The cold hazard guess at node 1 is 0.01 and ignores the data; at node 3 it is node 2's 0.4.
    EXPECT_EQ(HazardRate::guess(1, t, V{0.3, 0.3, 0.3, 0.3}, false), 0.01);
    EXPECT_EQ(HazardRate::guess(3, t, V{0.3, 0.3, 0.4, 0.3}, false), 0.4);
    EXPECT_EQ(HazardRate::max_iterations, 30u);

    // The flat hazard of the first segment, ln(1/0.98) a year, carried on.
    const V s{1.0, 0.98, 1.0, 1.0};
    EXPECT_EQ(SurvivalProbability::guess(1, t, s, false), 0.9975062344139651);
    EXPECT_DOUBLE_EQ(SurvivalProbability::guess(2, t, s, false), 0.98 * 0.98);
    // The lower end assumes a hazard of 1 a year over the year from node 1. The upper end is node
    // 1's value itself, which is a zero hazard.
    const Bracket survival = bracket<SurvivalProbability>(2, t, s, false);
    EXPECT_DOUBLE_EQ(survival.low, 0.98 * std::exp(-1.0));
    EXPECT_EQ(survival.high, 0.98);
    // With valid data the lower end is half the last node's value.
    EXPECT_EQ(SurvivalProbability::min_value_after(2, t, V{1.0, 0.98, 0.95, 0.9}, true), 0.45);
    EXPECT_EQ(SurvivalProbability::max_iterations, 50u);
}

// The brackets a cold fit searches in turn while none holds a root, from
// the traits' first one, and the reach they end at.
template <class Traits>
std::vector<Bracket> cold_widening(Bracket first) {
    // The first bracket is always recorded. Each call of widen_cold_bracket that returns true adds
    // the widened pair, so the vector lists every bracket that a fit with no root in sight would
    // try.
    std::vector<Bracket> brackets{first};
    while (Traits::widen_cold_bracket(first.low, first.high)) brackets.push_back(first);
    // Once at the bound a bracket stays as it is.
    EXPECT_EQ(first.low, brackets.back().low);
    EXPECT_EQ(first.high, brackets.back().high);
    return brackets;
}

TEST(BootstrapTraits, ColdBracketsWidenToTheirBound) {
    // Hazard rates and default densities: the upper end doubles to 16 a
    // year, the lower end stays at 2^-52.
    const double eps = 2.220446049250313e-16;
    // Five brackets, so four doublings, from 1 to 16.
    const std::vector<Bracket> hazard{{eps, 1.0}, {eps, 2.0}, {eps, 4.0}, {eps, 8.0}, {eps, 16.0}};
    for (const auto& brackets : {cold_widening<HazardRate>({eps, 1.0}), cold_widening<DefaultDensity>({eps, 1.0})}) {
        ASSERT_EQ(brackets.size(), hazard.size());
        for (std::size_t k = 0; k < hazard.size(); ++k) {
            EXPECT_EQ(brackets[k].low, hazard[k].low);
            EXPECT_EQ(brackets[k].high, hazard[k].high);
        }
    }
    // Inflation rates: the lower end halves its distance to -1, the upper
    // end doubles, eight times: -1 + 0.5 / 2^k and 0.5 * 2^k.
    for (const auto& brackets :
         {cold_widening<ZeroInflationTraits>({-0.5, 0.5}), cold_widening<YoYInflationTraits>({-0.5, 0.5})}) {
        // Nine brackets: the first plus eight widenings. The last is -1 + 0.5/256 = -0.998046875
        // below and 0.5 * 256 = 128 above.
        ASSERT_EQ(brackets.size(), 9u);
        for (std::size_t k = 0; k <= 8; ++k) {
            EXPECT_EQ(brackets[k].low, -1.0 + 0.5 / std::ldexp(1.0, static_cast<int>(k)));
            EXPECT_EQ(brackets[k].high, 0.5 * std::ldexp(1.0, static_cast<int>(k)));
        }
        EXPECT_EQ(brackets.back().low, -0.998046875);
        EXPECT_EQ(brackets.back().high, 128.0);
    }

    // The reach is the widest bracket, ends included.
    struct Reach {
        // One value with the expected answer per kind: true only inside the widest bracket, ends
        // included. Zero and eps/2 fall below the hazard floor yet inside the inflation reach. The
        // next double past either end lies outside, and NaN is in neither.
        double x;
        bool hazard, inflation;
    } reaches[] = {{0.0, false, true},
                   {eps / 2.0, false, true},
                   {eps, true, true},
                   {16.0, true, true},
                   {std::nextafter(16.0, 17.0), false, true},
                   {128.0, false, true},
                   {std::nextafter(128.0, 129.0), false, false},
                   {-0.998046875, false, true},
                   {std::nextafter(-0.998046875, -1.0), false, false},
                   {std::nan(""), false, false}};
    for (const Reach& r : reaches) {
        EXPECT_EQ(HazardRate::within_cold_reach(r.x), r.hazard) << r.x;
        EXPECT_EQ(DefaultDensity::within_cold_reach(r.x), r.hazard) << r.x;
        EXPECT_EQ(ZeroInflationTraits::within_cold_reach(r.x), r.inflation) << r.x;
        EXPECT_EQ(YoYInflationTraits::within_cold_reach(r.x), r.inflation) << r.x;
    }
}

TEST(BootstrapTraits, YearOnYearOptionletVolatilities) {
    // Base volatility 0.01: [max(0.01 - 0.02, 0), 0.03], guess 0.002.
    const V t{0.0, 1.0, 2.0};
    const V first{0.01, 0.01, 0.01};
    // Node 1 brackets around the 0.01 base: 0.01 - 0.02 is floored at 0, and 0.01 + 0.02 gives
    // 0.03.
    const Bracket b1 = bracket<YoYOptionletVolatilityTraits>(1, t, first, false);
    EXPECT_EQ(b1.low, 0.0);
    EXPECT_DOUBLE_EQ(b1.high, 0.03);
    const double g1 = YoYOptionletVolatilityTraits::guess(1, t, first, false);
    EXPECT_EQ(g1, 0.002);
    // A guess strictly inside the bracket passes through pull_inside unchanged.
    EXPECT_EQ(IterativeBootstrap::pull_inside(g1, b1.low, b1.high), 0.002);

    // After a node at 0.05: [0.03, 0.07] and a guess of 0, which the run
    // pulls in by a fifth of the width, to 0.038.
    const V later{0.01, 0.05, 0.01};
    const Bracket b2 = bracket<YoYOptionletVolatilityTraits>(2, t, later, true);
    EXPECT_DOUBLE_EQ(b2.low, 0.03);
    EXPECT_DOUBLE_EQ(b2.high, 0.07);
    const double g2 = YoYOptionletVolatilityTraits::guess(2, t, later, false);
    EXPECT_EQ(g2, 0.0);
    // The guess 0 lies below 0.03. It moves to 0.03 + (0.07 - 0.03) / 5 = 0.038.
    EXPECT_DOUBLE_EQ(IterativeBootstrap::pull_inside(g2, b2.low, b2.high), 0.038);
    // With valid data the guess is the node's own 0.01. The cold guess would be 0.
    EXPECT_EQ(YoYOptionletVolatilityTraits::guess(2, t, later, true), 0.01);
    EXPECT_EQ(YoYOptionletVolatilityTraits::max_iterations, 25u);
}

TEST(BootstrapTraits, PullInsideMovesOnlyGuessesOnOrOutsideTheBracket) {
    // Only guesses strictly between the ends stay put. A guess on or past an end goes a fifth of
    // the width in from that end, so over [0, 1] it lands on 0.8 or 0.2. NaN fails every
    // comparison and comes back as NaN.
    EXPECT_EQ(IterativeBootstrap::pull_inside(0.5, 0.0, 1.0), 0.5);
    EXPECT_EQ(IterativeBootstrap::pull_inside(1.0, 0.0, 1.0), 0.8);
    EXPECT_EQ(IterativeBootstrap::pull_inside(7.0, 0.0, 1.0), 0.8);
    EXPECT_EQ(IterativeBootstrap::pull_inside(0.0, 0.0, 1.0), 0.2);
    EXPECT_EQ(IterativeBootstrap::pull_inside(-3.0, 0.0, 1.0), 0.2);
    EXPECT_TRUE(std::isnan(IterativeBootstrap::pull_inside(nan, 0.0, 1.0)));
}

TEST(BootstrapTraits, ExtremesSkipNaN) {
    const V t{0.0, 1.0, 2.0, 3.0};
    const V holed{0.02, nan, 0.01, 0.04};
    // With the NaN at node 1 skipped, the minimum 0.01 halves to 0.005 and the maximum 0.04
    // doubles to 0.08.
    const Bracket b = bracket<ZeroYield>(2, t, holed, true);
    EXPECT_DOUBLE_EQ(b.low, 0.005);
    EXPECT_DOUBLE_EQ(b.high, 0.08);
    // The smallest usable factor among 1.0, 0.5 and 0.8 is 0.5, halved to 0.25.
    EXPECT_EQ(Discount::min_value_after(2, t, V{1.0, nan, 0.5, 0.8}, true), 0.25);

    // With no usable value, the minimum is +inf and the maximum is -inf.
    EXPECT_EQ(detail::min_skipping_nan(V{nan, nan}), inf);
    EXPECT_EQ(detail::max_skipping_nan(V{nan, nan}), -inf);
    EXPECT_EQ(detail::min_skipping_nan(V{}), inf);
    // All NaN: an unusable bracket, [inf, -inf] halved and doubled.
    const Bracket none = bracket<HazardRate>(1, V{0.0, 1.0}, V{nan, nan}, true);
    EXPECT_EQ(none.low, inf);
    EXPECT_EQ(none.high, -inf);
}

TEST(BootstrapTraits, OnlyTheRateAndHazardKindsMirrorNodeOne) {
    struct Case {
        const char* kind;
        // Each set_node writes into the vector through std::span, so the effect on node 0 can be
        // checked directly.
        void (*set_node)(std::span<double>, std::size_t, double);
        bool mirrors;
    } cases[] = {
        {"Discount", Discount::set_node, false},
        {"ZeroYield", ZeroYield::set_node, true},
        {"ForwardRate", ForwardRate::set_node, true},
        {"HazardRate", HazardRate::set_node, true},
        {"DefaultDensity", DefaultDensity::set_node, true},
        {"SurvivalProbability", SurvivalProbability::set_node, false},
        {"ZeroInflation", ZeroInflationTraits::set_node, true},
        {"YoYInflation", YoYInflationTraits::set_node, false},
        {"YoYOptionletVolatility", YoYOptionletVolatilityTraits::set_node, false},
    };
    for (const Case& c : cases) {
        // Every slot starts at 7.0. A mirroring kind copies node 1 into node 0. Setting node 2
        // afterwards must leave node 0 as node 1 left it.
        V data{7.0, 7.0, 7.0};
        c.set_node(data, 1, 0.025);
        EXPECT_EQ(data, (c.mirrors ? V{0.025, 0.025, 7.0} : V{7.0, 0.025, 7.0})) << c.kind;
        c.set_node(data, 2, 0.03);
        EXPECT_EQ(data[2], 0.03) << c.kind;
        EXPECT_EQ(data[0], c.mirrors ? 0.025 : 7.0) << c.kind;
    }
    EXPECT_TRUE(ZeroYield::mirrors_first_node && HazardRate::mirrors_first_node);
    EXPECT_FALSE(Discount::mirrors_first_node || YoYInflationTraits::mirrors_first_node);
}

TEST(BootstrapTraits, DiscountFactorsBeyondTheLastNodeHoldTheLastForwardFlat) {
    const V x{0.0, 1.0, 2.0};
    // Discount factors: D(2) = 0.93, D'(2) = -0.04, so past 2 the forward
    // 0.04 / 0.93 is held.
    const LinearInterpolation discounts(x, V{1.0, 0.97, 0.93});
    // Between nodes the linear factors give the midpoint, (0.97 + 0.93) / 2 = 0.95.
    EXPECT_DOUBLE_EQ(Discount::discount_impl(discounts, 1.5), 0.95);
    EXPECT_DOUBLE_EQ(Discount::discount_impl(discounts, 3.0), 0.93 * std::exp(-0.04 / 0.93));
    // Zero rates: z(2) = 0.03, z'(2) = 0.01, forward 0.03 + 2 * 0.01 = 0.05;
    // z(3) = (0.03 * 2 + 1 * 0.05) / 3, so D(3) = exp(-0.11).
    const LinearInterpolation zeros(x, V{0.02, 0.02, 0.03});
    // At t = 0 every kind returns a discount of exactly 1.
    EXPECT_DOUBLE_EQ(ZeroYield::discount_impl(zeros, 0.0), 1.0);
    // The zero rate at 1.5 is halfway between 0.02 and 0.03, that is 0.025.
    EXPECT_DOUBLE_EQ(ZeroYield::discount_impl(zeros, 1.5), std::exp(-0.025 * 1.5));
    EXPECT_DOUBLE_EQ(ZeroYield::discount_impl(zeros, 3.0), std::exp(-0.11));
    // Backward-flat forwards 0.02 then 0.03: integral 0.05 to year 2, then
    // 0.03 a year.
    const BackwardFlatInterpolation forwards(x, V{0.02, 0.02, 0.03});
    EXPECT_EQ(ForwardRate::discount_impl(forwards, 0.0), 1.0);
    // A backward-flat segment (1, 2] takes node 2's 0.03. The integral to 1.5 is 0.02 * 1 + 0.03 *
    // 0.5 = 0.035.
    EXPECT_DOUBLE_EQ(ForwardRate::discount_impl(forwards, 1.5), std::exp(-0.035));
    EXPECT_DOUBLE_EQ(ForwardRate::discount_impl(forwards, 3.0), std::exp(-0.08));
    // Linear forwards 0.02, 0.02, 0.04: integral 0.02 + 0.03 = 0.05 to 2,
    // then 0.04 a year.
    const LinearInterpolation linear_forwards(x, V{0.02, 0.02, 0.04});
    // Past year 2 the integral grows by node 2's 0.04 a year: 0.05 + 0.04 = 0.09 at year 3.
    EXPECT_DOUBLE_EQ(ForwardRate::discount_impl(linear_forwards, 3.0), std::exp(-0.09));
}

// Stand-ins for the credit and inflation curves, which come later.
struct FakeCurve {
    // It carries only the reference and base dates and the base rate and volatility that the
    // traits' start functions read. The optional rate and volatility let a case leave them unset
    // and see the KS_REQUIRE failures.
    Date reference;
    Date base;
    std::optional<double> rate;
    std::optional<double> volatility;

    Date reference_date() const { return reference; }
    Date base_date() const { return base; }
    double base_rate() const {
        KS_REQUIRE(rate.has_value(), "base rate not available");
        return *rate;
    }
    double base_volatility() const {
        KS_REQUIRE(volatility.has_value(), "base volatility, for base_date(), not set");
        return *volatility;
    }
};

TEST(BootstrapTraits, FirstNodeDatesAndStartValuesComeFromTheCurve) {
    const Date today(15, 3, 2025);
    const Date base(1, 12, 2024);
    FakeCurve curve{today, base, std::nullopt, std::nullopt};
    // Discount, forward and survival fits start at the reference date; zero inflation starts at
    // the base date.
    EXPECT_EQ(Discount::initial_date(curve), today);
    EXPECT_EQ(Discount::initial_value(curve), 1.0);
    EXPECT_EQ(ZeroYield::initial_value(curve), 0.05);
    EXPECT_EQ(ForwardRate::initial_date(curve), today);
    EXPECT_EQ(HazardRate::initial_value(curve), 0.01);
    EXPECT_EQ(SurvivalProbability::initial_value(curve), 1.0);
    EXPECT_EQ(SurvivalProbability::initial_date(curve), today);
    EXPECT_EQ(ZeroInflationTraits::initial_date(curve), base);
    EXPECT_EQ(ZeroInflationTraits::initial_value(curve), 0.02);

    // YoYInflationTraits::initial_date calls base_rate, so asking for its date with no rate set
    // raises that error. The volatility traits behave the same way with base_volatility.
    EXPECT_EQ(error_text([&] { YoYInflationTraits::initial_date(curve); }), "base rate not available");
    EXPECT_EQ(error_text([&] { YoYOptionletVolatilityTraits::initial_date(curve); }),
              "base volatility, for base_date(), not set");
    curve.rate = 0.021;
    curve.volatility = 0.01;
    EXPECT_EQ(YoYInflationTraits::initial_date(curve), base);
    EXPECT_EQ(YoYInflationTraits::initial_value(curve), 0.021);
    EXPECT_EQ(YoYOptionletVolatilityTraits::initial_date(curve), base);
    EXPECT_EQ(YoYOptionletVolatilityTraits::initial_value(curve), 0.01);
}

TEST(BootstrapTraits, ANodeOutsideTheListsIsABrokenInvariant) {
    const V t{0.0, 1.0};
    // Node 2 with only two times is outside the lists. The check raises Stop with the message text
    // shown.
    EXPECT_EQ(error_text([&] { Discount::guess(2, t, t, false); }),
              "<stop: bootstrap node 2 asked of 2 times and 2 values>");
    // Node 0 is rejected as well.
    EXPECT_THROW(ZeroYield::min_value_after(0, t, t, false), Stop);
    // A data list shorter than the times is rejected too.
    EXPECT_THROW(HazardRate::max_value_after(1, t, V{0.1}, false), Stop);
}

}  // namespace
}  // namespace kestrone
