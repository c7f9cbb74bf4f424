/*
 * Tests the Monte Carlo and quasi-Monte Carlo European engines, along with the checks they share
 * with the Heston and American engines. Prices are compared against path replicas, the closed-form
 * Black-Scholes value and exact error texts. Each test builds its options through `option`, which
 * gives every option its own Settings dated `today` and, by default, a one-year European exercise.
 * Engines take the fixture's market process, and several tests move its spot to check that a later
 * `npv()` reprices. Failures are compared as strings through `error_text`, which yields "<no
 * error>" when nothing throws.
 */
#include "pricingengines/vanilla/mceuropeanengine.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "exercise.hpp"
#include "instruments/payoffs.hpp"
#include "instruments/vanillaoption.hpp"
#include "pricingengines/vanilla/mcamericanengine.hpp"
#include "pricingengines/vanilla/mceuropeanhestonengine.hpp"
#include "settings.hpp"
#include "quotes/simplequote.hpp"
#include "termstructures/yields/flatforward.hpp"
#include "testing/equity_market.hpp"
#include "testing/error_text.hpp"
#include "testing/mc_settings.hpp"
#include "time/daycounter.hpp"

namespace {

using namespace kestrone;
using kestrone::testing::error_text;
using kestrone::testing::fixed_samples;
using kestrone::testing::flat_equity_market;

// Evaluation date of every option and reference date of the markets; `today + 365` is exactly one
// year under Actual/365 (Fixed).
const Date today(15, 1, 2025);
const DayCounter act365 = DayCounter::actual365_fixed();
// Used as an invalid strike and an invalid spot.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// S = K = 100, r = 5 %, q = 0, vol 20 %, one year of Actual/365 (Fixed).
constexpr double call_value = 10.4505835721856;
// Put-call parity holds between the two: 10.4505836 - 5.5735260 = 4.8770576 = 100 - 100 e^-0.05.
constexpr double put_value = 5.57352602225697;

// A fresh Settings per option, so no two options share an evaluation date object.
std::shared_ptr<Settings> settings_on(Date date) {
    auto settings = std::make_shared<Settings>();
    settings->set_evaluation_date(date);
    return settings;
}

// Plain vanilla payoff at `strike`, priced by `engine` as of `today`.
std::shared_ptr<VanillaOption> option(OptionType type, double strike, std::shared_ptr<PricingEngine> engine,
                                      std::shared_ptr<const Exercise> exercise = nullptr) {
    // A null exercise stands for the default one-year European exercise.
    if (!exercise) exercise = std::make_shared<EuropeanExercise>(today + 365);
    auto o = std::make_shared<VanillaOption>(std::make_shared<PlainVanillaPayoff>(type, strike), std::move(exercise),
                                             settings_on(today));
    o->set_pricing_engine(std::move(engine));
    return o;
}

// Spot 100, dividend yield 0, rate 5 %, vol 20 %; gtest builds a new fixture for each TEST_F, so
// spot changes made in one test never reach another.
struct Fixture : ::testing::Test {
    kestrone::testing::EquityMarket market = flat_equity_market(today, 100, 0.0, 0.05, 0.2, act365);
};

using MCEuropeanEngineTest = Fixture;

// Replicas in numpy of the paths of the engines: MT19937 seeded by
// init_genrand(42), uniforms (u + 0.5) 2^-32, Acklam's inverse normal, exact
// log-normal steps; for QMC the unscrambled Sobol points 1 ... N of the
// first dimensions. The curve's forward rates equal r up to rounding.
TEST_F(MCEuropeanEngineTest, ValuesOfTheSimulationReplicas) {
    // `quasi` picks the QMC engine, whose `error` entry of 0 is not compared; the antithetic MC
    // case roughly halves the plain error (0.0738 against 0.1450).
    const struct {
        bool quasi;
        std::uint64_t steps, samples;
        bool antithetic;
        double value, error;
    } cases[] = {
        {false, 1, 10000, false, 10.3470376223, 0.1450361909},
        {false, 1, 10000, true, 10.4312826140, 0.0738462368},
        {false, 10, 10000, false, 10.4174498538, 0.1463208790},
        {true, 1, 4096, false, 10.4358251681, 0},
        {true, 2, 4096, false, 10.4287723712, 0},
        {true, 1, 32768, false, 10.4484121679, 0},
        {true, 1, 4096, true, 10.4477238437, 0},
    };
    for (const auto& c : cases) {
        const McEngineSettings s = fixed_samples(c.steps, c.samples, 42, c.antithetic);
        std::shared_ptr<PricingEngine> engine;
        if (c.quasi)
            engine = std::make_shared<QMCEuropeanEngine>(market.process, s);
        else
            engine = std::make_shared<MCEuropeanEngine>(market.process, s);
        const auto o = option(OptionType::Call, 100, engine);
        const std::string what = (c.quasi ? "QMC " : "MC ") + std::to_string(c.steps) + " steps, " +
                                 std::to_string(c.samples) + (c.antithetic ? " antithetic" : "");
        // A relative tolerance of 1e-9 is about 1e-8 on a value near 10.4, so the engine must
        // follow the replica's paths, not merely agree with it statistically.
        EXPECT_NEAR(o->npv(), c.value, 1e-9 * c.value) << what;
        if (c.quasi) {
            // QMC leaves the optional estimate empty, so the test reads it from `results()`
            // instead of calling `error_estimate()`.
            EXPECT_FALSE(o->results().error_estimate.has_value()) << what;
        } else {
            EXPECT_NEAR(o->error_estimate(), c.error, 1e-9 * c.error) << what;
        }
    }
}

// Independent of the replicas: within four standard errors of the closed
// form, on one step and on fifty.
TEST_F(MCEuropeanEngineTest, WithinFourStandardErrorsOfTheClosedForm) {
    // At 8000 samples the error is about 0.145 x sqrt(10000 / 8000) = 0.16, so each band is
    // roughly +/- 0.65.
    for (const std::uint64_t steps : {1u, 50u}) {
        const auto engine = std::make_shared<MCEuropeanEngine>(market.process, fixed_samples(steps, 8000, 2024));
        const auto call = option(OptionType::Call, 100, engine);
        const auto put = option(OptionType::Put, 100, engine);
        EXPECT_NEAR(call->npv(), call_value, 4 * call->error_estimate()) << steps;
        EXPECT_NEAR(put->npv(), put_value, 4 * put->error_estimate()) << steps;
    }
    // A zero strike: the discounted mean spot, 100 with q = 0.
    const auto engine = std::make_shared<MCEuropeanEngine>(market.process, fixed_samples(1, 8000, 7));
    // A zero-strike call pays S_T, whose discounted mean is S0 e^(-qT) = 100.
    const auto forward = option(OptionType::Call, 0, engine);
    EXPECT_NEAR(forward->npv(), 100.0, 4 * forward->error_estimate());
}

TEST_F(MCEuropeanEngineTest, SeedsRepeatAndTolerancesAreMet) {
    const McEngineSettings s = fixed_samples(5, 2000, 1234, true);
    const auto a = option(OptionType::Put, 100, std::make_shared<MCEuropeanEngine>(market.process, s));
    const auto b = option(OptionType::Put, 100, std::make_shared<MCEuropeanEngine>(market.process, s));
    // Two engines with the same settings and seed agree bit for bit.
    EXPECT_EQ(a->npv(), b->npv());
    EXPECT_EQ(a->error_estimate(), b->error_estimate());
    // After a forced rerun the value still equals b's, so every calculation starts again from the
    // seed instead of continuing the generator.
    a->recalculate();
    EXPECT_EQ(a->npv(), b->npv());

    // No sample count is set here, so the run keeps adding samples until the error estimate
    // reaches the tolerance.
    McEngineSettings tolerance;
    tolerance.time_steps = 1;
    tolerance.required_tolerance = 0.05;
    tolerance.seed = 5;
    const auto c = option(OptionType::Call, 100, std::make_shared<MCEuropeanEngine>(market.process, tolerance));
    EXPECT_LE(c->error_estimate(), 0.05);
    // The band is 4 x 0.05 = 0.2, built from the required tolerance instead of the estimate.
    EXPECT_NEAR(c->npv(), call_value, 4 * 0.05);
    // +inf is a tolerance met by the first batch.
    tolerance.required_tolerance = std::numeric_limits<double>::infinity();
    const auto d = option(OptionType::Call, 100, std::make_shared<MCEuropeanEngine>(market.process, tolerance));
    // An error above 0.05 shows that the run stopped after its first batch.
    EXPECT_GT(d->error_estimate(), 0.05);
}

// A negative start would simulate a mirrored market (every step multiplies
// the spot by a positive factor) and a NaN one would answer NaN: all four
// simulations refuse them, while a zero spot still prices its intrinsic value.
TEST_F(MCEuropeanEngineTest, ASpotBelowZeroOrNotFiniteIsRefused) {
    const McEngineSettings s = fixed_samples(1, 1000, 42);
    const auto heston_spot = std::make_shared<SimpleQuote>(100.0);
    // The Heston process has its own quote, so its spot must be set separately from `market.spot`.
    const auto heston = std::make_shared<HestonProcess>(market.risk_free, market.dividend, QuoteHandle(heston_spot),
                                                        0.04, 1.5, 0.04, 0.5, -0.7);
    const std::vector<std::shared_ptr<PricingEngine>> engines = {
        std::make_shared<MCEuropeanEngine>(market.process, s),
        std::make_shared<QMCEuropeanEngine>(market.process, fixed_samples(1, 1024, 0)),
        std::make_shared<MCEuropeanHestonEngine>(heston, s),
    };
    // The American engine is tested apart from the others because it needs an AmericanExercise.
    const auto american = std::make_shared<MCAmericanEngine>(market.process, s);
    const struct {
        double spot;
        const char* text;
    } cases[] = {{-100.0, "-100"}, {nan, "NaN"}, {std::numeric_limits<double>::infinity(), "inf"}};
    for (const auto& c : cases) {
        // Both quotes are moved, so all four engines see the same bad spot.
        market.spot->set_value(c.spot);
        heston_spot->set_value(c.spot);
        const std::string expected = std::string("underlying (") + c.text + ") must be finite and non-negative";
        for (const auto& engine : engines) {
            const auto o = option(OptionType::Put, 100, engine);
            EXPECT_EQ(error_text([&] { o->npv(); }), expected) << c.text;
        }
        const auto a = option(OptionType::Put, 100, american, std::make_shared<AmericanExercise>(today, today + 365));
        EXPECT_EQ(error_text([&] { a->npv(); }), expected) << c.text;
    }
    // With a zero spot every step keeps the price at 0, so each put path pays 100 and the value is
    // the deterministic 100 e^-0.05 = 95.1229, hence the tight 1e-9 tolerance.
    market.spot->set_value(0.0);
    const auto put = option(OptionType::Put, 100, engines[0]);
    EXPECT_NEAR(put->npv(), 100.0 * std::exp(-0.05), 1e-9);
}

// A change of the spot reaches the option through the engine.
TEST_F(MCEuropeanEngineTest, ASpotChangeReprices) {
    const auto engine = std::make_shared<MCEuropeanEngine>(market.process, fixed_samples(1, 1000));
    const auto o = option(OptionType::Call, 100, engine);
    const double before = o->npv();
    market.spot->set_value(110.0);
    // A fresh engine built at spot 110 is the reference; equality shows the old option reran from
    // the same seed with the new spot.
    const auto fresh = option(OptionType::Call, 100, std::make_shared<MCEuropeanEngine>(market.process,
                                                                                        fixed_samples(1, 1000)));
    EXPECT_NE(o->npv(), before);
    EXPECT_EQ(o->npv(), fresh->npv());
}

TEST_F(MCEuropeanEngineTest, CalculationChecks) {
    const auto mc = std::make_shared<MCEuropeanEngine>(market.process, fixed_samples(1, 100));
    const auto qmc = std::make_shared<QMCEuropeanEngine>(market.process, fixed_samples(1, 100));
    const auto american = std::make_shared<AmericanExercise>(today, today + 365);
    // Both engines must give the same texts for the same bad arguments.
    for (const std::shared_ptr<PricingEngine>& engine : {std::shared_ptr<PricingEngine>(mc),
                                                         std::shared_ptr<PricingEngine>(qmc)}) {
        EXPECT_EQ(error_text([&] { option(OptionType::Call, 100, engine, american)->npv(); }),
                  "not an European option");
        EXPECT_EQ(error_text([&] { option(OptionType::Call, -1, engine)->npv(); }),
                  "strike less than zero not allowed");
        // A NaN strike is refused with the same text as a negative one.
        EXPECT_EQ(error_text([&] { option(OptionType::Put, nan, engine)->npv(); }),
                  "strike less than zero not allowed");
    }

    // One sample: the Monte Carlo error estimate fails, QMC has none to give.
    EXPECT_EQ(error_text([&] {
                  option(OptionType::Call, 100, std::make_shared<MCEuropeanEngine>(market.process, fixed_samples(1, 1)))
                      ->npv();
              }),
              "sample number <= 1: insufficient");
    // QMC prices one sample because it computes no error estimate from it.
    EXPECT_GE(option(OptionType::Call, 100, std::make_shared<QMCEuropeanEngine>(market.process, fixed_samples(1, 1)))
                  ->npv(),
              0.0);

    // The sample store of a fixed run is reserved before any path is drawn.
    EXPECT_EQ(error_text([&] {
                  // The sample count is 2^60; the reservation fails before any path, so the test
                  // does not simulate.
                  option(OptionType::Call, 100,
                         std::make_shared<MCEuropeanEngine>(market.process, fixed_samples(1, std::uint64_t{1} << 60)))
                      ->npv();
              }),
              "not enough memory for 1152921504606846976 Monte Carlo samples");

    // Built with neither samples nor tolerance: refused at pricing.
    McEngineSettings neither;
    // Only the step count is set here.
    neither.time_steps = 1;
    EXPECT_EQ(error_text([&] {
                  option(OptionType::Call, 100, std::make_shared<MCEuropeanEngine>(market.process, neither))->npv();
              }),
              "neither tolerance nor number of samples set");

    // The Sobol points stop at 21200 dimensions.
    const auto sobol = [&](std::uint64_t steps) {
        return error_text([&] {
            option(OptionType::Call, 100, std::make_shared<QMCEuropeanEngine>(market.process, fixed_samples(steps, 1)))
                ->npv();
        });
    };
    // One step per Sobol dimension here: 21201 steps is just past the limit, and 21200 still
    // prices.
    EXPECT_EQ(sobol(21201), "unsupported Sobol dimension 21201");
    EXPECT_EQ(sobol(21200), "<no error>");
}

// The discounted positive part of w (S - K); a NaN price stays NaN, for the
// sample store to refuse.
TEST(EuropeanPathPricer, DiscountedPayoff) {
    // Arguments are type, strike and a discount factor of 0.5.
    const EuropeanPathPricer call(OptionType::Call, 100, 0.5);
    const EuropeanPathPricer put(OptionType::Put, 100, 0.5);
    // 0.5 x (110 - 100) = 5.
    EXPECT_EQ(call.value_at(110), 5.0);
    EXPECT_EQ(call.value_at(90), 0.0);
    // Out of the money gives +0.0, never -0.0.
    EXPECT_FALSE(std::signbit(call.value_at(90)));
    EXPECT_EQ(put.value_at(90), 5.0);
    EXPECT_EQ(put.value_at(100), 0.0);
    EXPECT_TRUE(std::isnan(call.value_at(nan)));
    EXPECT_TRUE(std::isnan(put.value_at(nan)));
    // Only the last point counts: 0.5 x (120 - 100) = 10, and the 50 midway is ignored.
    EXPECT_EQ(call.value(Path(TimeGrid(1.0, 2), {100, 50, 120})), 10.0);
}

// The grid runs to the process time of the last exercise date.
TEST(MCVanillaEngine, TimeGridSteps) {
    // Under Actual/360, `today + 180` is 0.5 years and `today + 360` is one year.
    const DayCounter act360 = DayCounter::actual360();
    const auto market = flat_equity_market(today, 100, 0.0, 0.05, 0.2, act360);
    const auto steps_to = [&](McEngineSettings s, Date expiry) {
        s.required_samples = 10;
        MCEuropeanEngine engine(market.process, s);
        // The arguments are filled in directly so `time_grid` can be called without an option.
        auto& arguments = static_cast<OneAssetOptionArguments&>(engine.arguments());
        arguments.exercise = std::make_shared<EuropeanExercise>(expiry);
        arguments.payoff = std::make_shared<PlainVanillaPayoff>(OptionType::Call, 100);
        std::string result;
        try {
            // The grid holds its start point plus one point per step, so size - 1 is the step
            // count.
            result = std::to_string(engine.time_grid(*market.process).size() - 1);
        } catch (const KestroneError& e) {
            result = e.message();
        }
        // The calculation fails exactly as the grid does.
        if (result.find_first_not_of("0123456789") != std::string::npos) {
            EXPECT_EQ(error_text([&] { engine.calculate(); }), result);
        }
        return result;
    };
    McEngineSettings per_year;
    per_year.time_steps_per_year = 12;
    EXPECT_EQ(steps_to(per_year, today + 180), "6");  // 12 x 0.5
    // 3 / 360 x 12 = 0.1, truncated to 0 steps and raised to the minimum of 1.
    EXPECT_EQ(steps_to(per_year, today + 3), "1");    // trunc(0.1), raised to 1
    // Expiry on the evaluation date puts the last time at 0, which the grid refuses.
    EXPECT_EQ(steps_to(per_year, today), "negative times not allowed");
    per_year.time_steps_per_year = std::numeric_limits<std::uint64_t>::max();
    // The largest uint64 steps per year over one year exceed the 10^7 cap; the message quotes the
    // requested count.
    EXPECT_EQ(steps_to(per_year, today + 360), "time grid would need 18446744073709551615 steps, more than 10000000");
    McEngineSettings fixed;
    fixed.time_steps = 7;
    // A fixed step count ignores how short the expiry is.
    EXPECT_EQ(steps_to(fixed, today + 3), "7");
}

// Every engine's constructor checks, in order; the tolerance check comes
// after the others.
TEST(MCVanillaEngine, ConstructorChecks) {
    const auto market = flat_equity_market(today, 100, 0.0, 0.05, 0.2, act365);
    const auto heston = std::make_shared<HestonProcess>(market.risk_free, market.dividend, QuoteHandle(market.spot),
                                                        0.04, 1.5, 0.04, 0.5, -0.7);
    using Opt = std::optional<std::uint64_t>;
    // The pseudo-random column holds for the MC, Heston and American engines. The rows show QMC
    // accepting 2^32 - 1 samples and refusing 2^32, and a bad step count reported before a bad
    // tolerance.
    const struct {
        Opt steps, per_year, samples, max_samples;
        std::optional<double> tolerance;
        const char* pseudo_random;  // MC, Heston and American
        const char* quasi;
    } cases[] = {
        {{}, {}, 10, {}, {}, "number of steps not given", "number of steps not given"},
        {10, 12, 10, {}, {}, "number of steps overspecified", "number of steps overspecified"},
        {10, {}, 1000, {}, 0.01, "number of samples already set", "number of samples already set"},
        {0, {}, 1000, {}, {}, "timeSteps must be positive, 0 not allowed", "QMC requires positive steps"},
        {{}, 0, 1000, {}, {}, "timeStepsPerYear must be positive, 0 not allowed", "QMC requires positive steps"},
        {10, {}, {}, {}, 0.01, "<no error>", "chosen random generator policy does not allow an error estimate"},
        {10, {}, 4294967296u, {}, {}, "<no error>", "sample count exceeds random generator period"},
        {10, {}, 4294967295u, {}, {}, "<no error>", "<no error>"},
        {10, {}, {}, {}, {}, "<no error>", "QMC requires positive fixed samples"},
        {10, {}, 0, {}, {}, "<no error>", "QMC requires positive fixed samples"},
        {0, {}, 0, 5000, {}, "timeSteps must be positive, 0 not allowed", "QMC requires positive fixed samples"},
        {10, {}, 1000, 5000, {}, "<no error>", "QMC does not support max_samples"},
        {0, {}, {}, {}, nan, "timeSteps must be positive, 0 not allowed",
         "chosen random generator policy does not allow an error estimate"},
        {10, {}, {}, {}, nan, "absolute tolerance (NaN) must be positive",
         "chosen random generator policy does not allow an error estimate"},
        {10, {}, {}, {}, 0.0, "absolute tolerance (0) must be positive",
         "chosen random generator policy does not allow an error estimate"},
        {10, {}, {}, {}, -0.5, "absolute tolerance (-0.5) must be positive",
         "chosen random generator policy does not allow an error estimate"},
    };
    for (const auto& c : cases) {
        McEngineSettings s;
        s.time_steps = c.steps;
        s.time_steps_per_year = c.per_year;
        s.required_samples = c.samples;
        s.max_samples = c.max_samples;
        s.required_tolerance = c.tolerance;
        // The observer count is recorded before each construction.
        const std::size_t observers = market.process->observable().observer_count();
        EXPECT_EQ(error_text([&] { MCEuropeanEngine engine(market.process, s); }), c.pseudo_random);
        EXPECT_EQ(error_text([&] { MCEuropeanHestonEngine engine(heston, s); }), c.pseudo_random);
        EXPECT_EQ(error_text([&] { MCAmericanEngine engine(market.process, s); }), c.pseudo_random);
        EXPECT_EQ(error_text([&] { QMCEuropeanEngine engine(market.process, s); }), c.quasi);
        // A refused constructor leaves no observer registered on the process.
        EXPECT_EQ(market.process->observable().observer_count(), observers);
    }
}


// A non-zero seed repeats bit for bit after the market moves and comes back,
// with the step terms read afresh at each calculation.
TEST_F(MCEuropeanEngineTest, AMarketChangeAndBackRepeatsBitForBit) {
    const McEngineSettings s = fixed_samples(5, 2000, 77, true);
    const auto mc = option(OptionType::Call, 100, std::make_shared<MCEuropeanEngine>(market.process, s));
    const auto qmc = option(OptionType::Put, 100, std::make_shared<QMCEuropeanEngine>(market.process, s));
    const double mc_value = mc->npv(), mc_error = mc->error_estimate(), qmc_value = qmc->npv();
    // The original curve is kept so it can be relinked after the move.
    Handle<YieldTermStructure> risk_free = market.risk_free;
    const std::shared_ptr<YieldTermStructure> curve = risk_free.current_link();
    market.spot->set_value(120.0);
    risk_free.link_to(std::make_shared<FlatForward>(today, 0.09, act365));
    // Moving the spot and the rate changes both prices.
    EXPECT_NE(mc->npv(), mc_value);
    EXPECT_NE(qmc->npv(), qmc_value);
    market.spot->set_value(100.0);
    risk_free.link_to(curve);
    // With spot and curve restored, value and error match bit for bit, so nothing cached from the
    // moved market survives.
    EXPECT_EQ(mc->npv(), mc_value);
    EXPECT_EQ(mc->error_estimate(), mc_error);
    EXPECT_EQ(qmc->npv(), qmc_value);
}

}  // namespace
