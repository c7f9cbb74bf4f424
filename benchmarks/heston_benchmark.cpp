// The analytic Heston engine and its calibration, each reporting its heap
// allocations per iteration.
//
// - One node of the integrand (set A, K = 100, the AngledContour variate),
//   cycling through the 192 nodes of the largest rule: the unit the engine's
//   cost is measured in.
// - Re-pricing a one-year call on set A after a change of the spot, at 64
//   and 192 points: the notifications (market observer, model rebuild,
//   engine, option), the instrument's reset and argument copy, the
//   calculation and the copy of the results. Target: at most 1.15 x order x
//   the node cost, plus 3 us.
// - The calculation alone, on arguments filled once: no allocation.
// - Building the engine at order 192 (the Gauss-Laguerre eigen-solve).
// - The fifteen-helper calibration from (0.05, 1.0, 0.4, -0.5, 0.03) under
//   ImpliedVolError at 64 points, with its count of cost evaluations.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "counting_allocations.hpp"
#include "exercise.hpp"
#include "instruments/payoffs.hpp"
#include "instruments/vanillaoption.hpp"
#include "math/integrals/gaussianquadratures.hpp"
#include "math/integrals/hestonintegrand.hpp"
#include "math/optimization/endcriteria.hpp"
#include "math/optimization/levenbergmarquardt.hpp"
#include "models/equity/hestonmodel.hpp"
#include "pricingengines/vanilla/analytichestonengine.hpp"
#include "testing/heston_calibration.hpp"
#include "testing/heston_market.hpp"

namespace {

using namespace kestrone;
using kestrone::bench::counting_allocations;

const Date today(15, 1, 2025);

void BM_HestonIntegrandNode(benchmark::State& state) {
    const testing::HestonValues& a = testing::heston_set_a;
    const HestonParameters parameters{a.kappa, a.theta, a.sigma, a.rho, a.v0};
    const HestonIntegrand f = heston_integrand(1.0, 100.0 * std::exp(0.02), 100.0,
                                               HestonControlVariate::AngledContour, parameters);
    const GaussLaguerreIntegration rule(AnalyticHestonEngine::max_integration_order);
    const std::vector<double>& nodes = rule.nodes();
    std::size_t i = 0;
    counting_allocations(state, [&] {
        if (++i == nodes.size()) i = 0;
        return f.value(nodes[i]);
    });
}
BENCHMARK(BM_HestonIntegrandNode);

struct PricedOption {
    testing::HestonMarket market = testing::flat_heston_market(today, 100, 0.03, 0.01);
    std::shared_ptr<AnalyticHestonEngine> engine;
    std::shared_ptr<VanillaOption> option;

    explicit PricedOption(std::size_t order)
        : engine(std::make_shared<AnalyticHestonEngine>(HestonModel::make(market.process(testing::heston_set_a)),
                                                        order)) {
        option = std::make_shared<VanillaOption>(std::make_shared<PlainVanillaPayoff>(OptionType::Call, 100),
                                                 std::make_shared<EuropeanExercise>(today + 365),
                                                 testing::settings_on(today));
        option->set_pricing_engine(engine);
    }
};

void BM_AnalyticHestonReprice(benchmark::State& state) {
    const PricedOption priced(static_cast<std::size_t>(state.range(0)));
    double spot = 100.0;
    counting_allocations(state, [&] {
        spot = spot == 100.0 ? 101.0 : 100.0;
        priced.market.spot->set_value(spot);
        return priced.option->npv();
    });
}
BENCHMARK(BM_AnalyticHestonReprice)->Arg(64)->Arg(192);

void BM_AnalyticHestonCalculate(benchmark::State& state) {
    const PricedOption priced(static_cast<std::size_t>(state.range(0)));
    AnalyticHestonEngine& engine = *priced.engine;
    priced.option->setup_arguments(engine.arguments());
    counting_allocations(state, [&] {
        engine.reset();
        engine.calculate();
        return engine.results().base()->npv;
    });
}
BENCHMARK(BM_AnalyticHestonCalculate)->Arg(64)->Arg(192);

void BM_AnalyticHestonEngineConstruction(benchmark::State& state) {
    const auto market = testing::flat_heston_market(today, 100, 0.03, 0.01);
    const auto model = HestonModel::make(market.process(testing::heston_set_a));
    for (auto _ : state) benchmark::DoNotOptimize(std::make_shared<AnalyticHestonEngine>(model, 192));
}
BENCHMARK(BM_AnalyticHestonEngineConstruction)->Unit(benchmark::kMillisecond);

void BM_HestonCalibration(benchmark::State& state) {
    const testing::HestonCalibrationSet set(CalibrationErrorType::ImpliedVolError);
    const auto helpers = set.calibration_helpers();
    const EndCriteria end_criteria(400, 40, 1e-8, 1e-8, 1e-8);
    std::uint32_t evaluations = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const auto model = set.model_from({0.05, 1.0, 0.4, -0.5, 0.03});
        state.ResumeTiming();
        model->calibrate(helpers, LevenbergMarquardt(), end_criteria);
        evaluations = model->function_evaluation();
        benchmark::DoNotOptimize(model->params());
    }
    state.counters["evaluations"] = evaluations;
}
BENCHMARK(BM_HestonCalibration)->Unit(benchmark::kMillisecond);

}  // namespace
