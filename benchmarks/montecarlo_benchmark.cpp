// Monte Carlo hot paths, each reporting its heap allocations per iteration
// (counter "allocations"):
// - the Gaussian sequence draw of the PseudoRandom policy at dimension 50,
//   in ns per number (counter "ns_per_number"): the random-number limit of a
//   path-step;
// - a PathGenerator draw over the Black-Scholes process at 1 and 50 steps
//   (counter "ns_per_path_step");
// - whole calculations, set-up included, of MCEuropeanEngine at 100,000 x 1
//   and 20,000 x 50 paths, antithetic off and on; QMCEuropeanEngine at
//   2^16 x 1 and 2^14 x 50; MCEuropeanHestonEngine at 20,000 x 50; and
//   MCAmericanEngine at 50 steps with 2048 calibration and 20,000 pricing
//   samples. Counters "paths_per_second" (antithetic pairs count two paths)
//   and "ns_per_path_step".
//
// benchmarks/montecarlo_vs_numpy.py runs the European cases beside numpy.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>

#include "counting_allocations.hpp"
#include "exercise.hpp"
#include "instruments/payoffs.hpp"
#include "instruments/vanillaoption.hpp"
#include "math/randomnumbers/rngtraits.hpp"
#include "math/timegrid.hpp"
#include "methods/montecarlo/pathgenerator.hpp"
#include "pricingengines/vanilla/mcamericanengine.hpp"
#include "pricingengines/vanilla/mceuropeanengine.hpp"
#include "pricingengines/vanilla/mceuropeanhestonengine.hpp"
#include "processes/hestonprocess.hpp"
#include "testing/equity_market.hpp"
#include "testing/mc_settings.hpp"

namespace {

using namespace kestrone;
using kestrone::bench::counting_allocations;

const Date today(15, 1, 2025);
const DayCounter act365 = DayCounter::actual365_fixed();

// The market of the numpy comparison: S = K = 100, r = 5 %, q = 0, vol 20 %,
// one year.
kestrone::testing::EquityMarket market() {
    return kestrone::testing::flat_equity_market(today, 100, 0.0, 0.05, 0.2, act365);
}

void per_unit(benchmark::State& state, const char* name, double units_per_iteration) {
    state.counters[name] = benchmark::Counter(units_per_iteration, benchmark::Counter::kIsIterationInvariantRate |
                                                                       benchmark::Counter::kInvert);
}

void BM_PseudoRandomSequence50(benchmark::State& state) {
    auto rsg = PseudoRandom::make_sequence_generator(50, 42);
    counting_allocations(state, [&] { return rsg.next_sequence().value.data(); });
    // Seconds per number, shown in ns.
    per_unit(state, "ns_per_number", 50);
}
BENCHMARK(BM_PseudoRandomSequence50);

void BM_PathGeneratorDraw(benchmark::State& state) {
    const auto steps = static_cast<std::size_t>(state.range(0));
    const auto m = market();
    PathGenerator<PseudoRandom::rsg_type, BlackScholesProcess> generator(
        m.process, TimeGrid(1.0, steps), PseudoRandom::make_sequence_generator(steps, 42), false);
    counting_allocations(state, [&] { return generator.next(false).value.back(); });
    per_unit(state, "ns_per_path_step", static_cast<double>(steps));
}
BENCHMARK(BM_PathGeneratorDraw)->Arg(1)->Arg(50);

McEngineSettings settings(std::uint64_t samples, std::uint64_t steps, bool antithetic) {
    return kestrone::testing::fixed_samples(steps, samples, 42, antithetic);
}

// One calculation per iteration on a call (a put for the American engine),
// with the throughput counters of `paths` paths of `steps` steps.
void calculations(benchmark::State& state, PricingEngine& engine, std::shared_ptr<const Exercise> exercise,
                  OptionType type, double paths, double steps) {
    auto& arguments = static_cast<OneAssetOptionArguments&>(engine.arguments());
    arguments.exercise = std::move(exercise);
    arguments.payoff = std::make_shared<PlainVanillaPayoff>(type, 100.0);
    counting_allocations(state, [&] {
        engine.reset();
        engine.calculate();
        return engine.results().base()->npv;
    });
    state.counters["paths_per_second"] = benchmark::Counter(paths, benchmark::Counter::kIsIterationInvariantRate);
    per_unit(state, "ns_per_path_step", paths * steps);
}

std::shared_ptr<const Exercise> european() { return std::make_shared<EuropeanExercise>(today + 365); }

// Arguments: samples, steps, antithetic.
void BM_MCEuropeanEngine(benchmark::State& state) {
    const auto samples = static_cast<std::uint64_t>(state.range(0));
    const auto steps = static_cast<std::uint64_t>(state.range(1));
    const bool antithetic = state.range(2) != 0;
    const auto m = market();
    MCEuropeanEngine engine(m.process, settings(samples, steps, antithetic));
    calculations(state, engine, european(), OptionType::Call, static_cast<double>(samples * (antithetic ? 2 : 1)),
                 static_cast<double>(steps));
}
BENCHMARK(BM_MCEuropeanEngine)
    ->Args({100000, 1, 0})
    ->Args({100000, 1, 1})
    ->Args({20000, 50, 0})
    ->Args({20000, 50, 1})
    ->Unit(benchmark::kMillisecond);

void BM_QMCEuropeanEngine(benchmark::State& state) {
    const auto samples = static_cast<std::uint64_t>(state.range(0));
    const auto steps = static_cast<std::uint64_t>(state.range(1));
    const auto m = market();
    QMCEuropeanEngine engine(m.process, settings(samples, steps, false));
    calculations(state, engine, european(), OptionType::Call, static_cast<double>(samples),
                 static_cast<double>(steps));
}
BENCHMARK(BM_QMCEuropeanEngine)->Args({65536, 1})->Args({16384, 50})->Unit(benchmark::kMillisecond);

void BM_MCEuropeanHestonEngine(benchmark::State& state) {
    const auto process = std::make_shared<HestonProcess>(kestrone::testing::flat_curve(today, 0.03, act365),
                                                         kestrone::testing::flat_curve(today, 0.01, act365),
                                                         QuoteHandle(std::make_shared<SimpleQuote>(100.0)), 0.04,
                                                         1.5, 0.04, 0.5, -0.7);
    MCEuropeanHestonEngine engine(process, settings(20000, 50, false));
    calculations(state, engine, european(), OptionType::Call, 20000, 50);
}
BENCHMARK(BM_MCEuropeanHestonEngine)->Unit(benchmark::kMillisecond);

// The Longstaff-Schwartz put of S = 36, K = 40, r = 6 %, vol 20 %: the
// calibration paths count with the pricing paths.
void BM_MCAmericanEngine(benchmark::State& state) {
    const auto m = kestrone::testing::flat_equity_market(today, 36, 0.0, 0.06, 0.2, act365);
    MCAmericanEngine engine(m.process, settings(20000, 50, false), 2048);
    auto& arguments = static_cast<OneAssetOptionArguments&>(engine.arguments());
    arguments.exercise = std::make_shared<AmericanExercise>(today, today + 365);
    arguments.payoff = std::make_shared<PlainVanillaPayoff>(OptionType::Put, 40.0);
    counting_allocations(state, [&] {
        engine.reset();
        engine.calculate();
        return engine.results().base()->npv;
    });
    state.counters["paths_per_second"] = benchmark::Counter(22048, benchmark::Counter::kIsIterationInvariantRate);
    per_unit(state, "ns_per_path_step", 22048.0 * 50);
}
BENCHMARK(BM_MCAmericanEngine)->Unit(benchmark::kMillisecond);

}  // namespace
