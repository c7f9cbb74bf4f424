// The Monte Carlo path loops allocate nothing once set up: drawing a path
// over the Black-Scholes or Heston process, and a whole calculation of every
// engine allocates as often for many samples as for few (its sample store
// and the American calibration block are reserved once, whatever their
// size). Counted with the test binary's replacement of operator new.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "exercise.hpp"
#include "instruments/payoffs.hpp"
#include "math/randomnumbers/lowdiscrepancy.hpp"
#include "math/randomnumbers/rngtraits.hpp"
#include "methods/montecarlo/mcsimulation.hpp"
#include "methods/montecarlo/multipathgenerator.hpp"
#include "methods/montecarlo/pathgenerator.hpp"
#include "pricingengines/vanilla/mcamericanengine.hpp"
#include "pricingengines/vanilla/mceuropeanengine.hpp"
#include "pricingengines/vanilla/mceuropeanhestonengine.hpp"
#include "testing/allocation_counter.hpp"
#include "testing/equity_market.hpp"
#include "testing/mc_settings.hpp"

namespace {

using namespace kestrone;
using kestrone::testing::allocation_count;

const Date today(15, 1, 2025);
const DayCounter act365 = DayCounter::actual365_fixed();

std::shared_ptr<HestonProcess> heston_process() {
    return std::make_shared<HestonProcess>(kestrone::testing::flat_curve(today, 0.03, act365),
                                           kestrone::testing::flat_curve(today, 0.01, act365),
                                           QuoteHandle(std::make_shared<SimpleQuote>(100.0)), 0.04, 1.5, 0.04, 0.5,
                                           -0.7);
}

// Reads the global counter before and after run, so only allocations made inside run count, not
// building the std::function itself.
std::size_t allocations_of(const std::function<void()>& run) {
    const std::size_t before = allocation_count();
    run();
    return allocation_count() - before;
}

TEST(MonteCarloAllocations, DrawsAllocateNothing) {
    const auto market = kestrone::testing::flat_equity_market(today, 100, 0.01, 0.05, 0.2, act365);
    PathGenerator<PseudoRandom::rsg_type, BlackScholesProcess> paths(
        market.process, TimeGrid(1.0, 50), PseudoRandom::make_sequence_generator(50, 1), false);
    MultiPathGenerator<PseudoRandom::rsg_type, HestonProcess> multipaths(
        heston_process(), TimeGrid(1.0, 50), PseudoRandom::make_sequence_generator(100, 1), false);
    // A first draw from each generator happens before counting starts, so only the repeated draws
    // are measured.
    paths.next(false);
    multipaths.next(false);
    // A hundred rounds of regular and antithetic draws from both the Black-Scholes and the Heston
    // generator must add nothing to the counter.
    EXPECT_EQ(allocations_of([&] {
                  for (int k = 0; k < 100; ++k) {
                      paths.next(false);
                      paths.next(true);
                      multipaths.next(false);
                      multipaths.next(true);
                  }
              }),
              0u);

    // A batch reserves its store once, however long it is.
    MonteCarloModel model(std::move(paths), EuropeanPathPricer(OptionType::Call, 100, 0.95), true);
    // The generator is moved into the model, and a batch of 10 and a batch of 5000 each cost
    // exactly one allocation, so the count cannot depend on the batch length.
    EXPECT_EQ(allocations_of([&] { model.add_samples(10); }), 1u);
    EXPECT_EQ(allocations_of([&] { model.add_samples(5000); }), 1u);
}

// Antithetic pairs on 20 steps.
McEngineSettings settings(std::uint64_t samples) { return kestrone::testing::fixed_samples(20, samples, 3, true); }

// The allocations of one calculation of a put.
std::size_t calculation_allocations(PricingEngine& engine, std::shared_ptr<const Exercise> exercise) {
    // The cast relies on each engine's arguments being one-asset option arguments.
    auto& arguments = static_cast<OneAssetOptionArguments&>(engine.arguments());
    arguments.exercise = std::move(exercise);
    // The exercise and payoff are set, and reset is called, before counting starts, so their
    // allocations stay out of the result.
    arguments.payoff = std::make_shared<PlainVanillaPayoff>(OptionType::Put, 100.0);
    engine.reset();
    // Only calculate is counted.
    return allocations_of([&] { engine.calculate(); });
}

TEST(MonteCarloAllocations, CalculationsDoNotGrowWithTheSampleCount) {
    const auto market = kestrone::testing::flat_equity_market(today, 100, 0.01, 0.05, 0.2, act365);
    const auto heston = heston_process();
    const auto european = std::make_shared<EuropeanExercise>(today + 365);
    const auto american = std::make_shared<AmericanExercise>(today, today + 365);
    using Make = std::function<std::shared_ptr<PricingEngine>(std::uint64_t samples)>;
    const struct {
        const char* name;
        Make make;
        std::shared_ptr<const Exercise> exercise;
    } engines[] = {
        {"MC", [&](std::uint64_t n) { return std::make_shared<MCEuropeanEngine>(market.process, settings(n)); },
         european},
        {"QMC", [&](std::uint64_t n) { return std::make_shared<QMCEuropeanEngine>(market.process, settings(n)); },
         european},
        {"Heston", [&](std::uint64_t n) { return std::make_shared<MCEuropeanHestonEngine>(heston, settings(n)); },
         european},
        {"American",
         [&](std::uint64_t n) { return std::make_shared<MCAmericanEngine>(market.process, settings(n), 4 * n); },
         american},
    };
    // For each engine, 200 samples against 3000, fifteen times as many.
    for (const auto& e : engines) {
        const auto few = e.make(200);
        const auto many = e.make(3000);
        // Each engine is calculated once before the counted runs, so allocations of the first
        // calculation only do not enter the comparison.
        calculation_allocations(*few, e.exercise);
        calculation_allocations(*many, e.exercise);
        // The counted allocations must be equal for few and many samples; the engine name is
        // printed on failure.
        EXPECT_EQ(calculation_allocations(*few, e.exercise), calculation_allocations(*many, e.exercise)) << e.name;
    }
}

}  // namespace
