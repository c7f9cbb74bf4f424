// Equity hot paths, each reporting its heap allocations per iteration.
//
// - Re-pricing a one-year European call on the analytic engine after a
//   change of the spot: the notification, the engine's reset, the argument
//   block, the variance, discounts and Black calculator with every greek, the
//   seven additional results and the copy of everything into the option.
// - One Black-Scholes step through the one-factor interface on flat curves
//   and a constant volatility (local volatility already built).
// - One Heston step into caller-owned storage, in the squared-normal and in
//   the exponential branch of the variance draw: with the constants and the
//   drift of the step built on each call, and with them built once as a
//   simulation on a regular grid does.

#include <benchmark/benchmark.h>

#include <array>
#include <memory>

#include "counting_allocations.hpp"
#include "exercise.hpp"
#include "instruments/payoffs.hpp"
#include "instruments/vanillaoption.hpp"
#include "pricingengines/vanilla/analyticeuropeanengine.hpp"
#include "processes/hestonprocess.hpp"
#include "settings.hpp"
#include "stochasticprocess.hpp"
#include "testing/equity_market.hpp"

namespace {

using namespace kestrone;
using kestrone::bench::counting_allocations;

const Date today(15, 1, 2025);
const DayCounter act365 = DayCounter::actual365_fixed();

void BM_AnalyticEuropeanReprice(benchmark::State& state) {
    const auto market = testing::flat_equity_market(today, 100, 0.01, 0.05, 0.2, act365);
    auto settings = std::make_shared<Settings>();
    settings->set_evaluation_date(today);
    const auto option = std::make_shared<VanillaOption>(std::make_shared<PlainVanillaPayoff>(OptionType::Call, 100),
                                                        std::make_shared<EuropeanExercise>(today + 365), settings);
    option->set_pricing_engine(std::make_shared<AnalyticEuropeanEngine>(market.process));
    double spot = 100.0;
    counting_allocations(state, [&] {
        spot = spot == 100.0 ? 101.0 : 100.0;
        market.spot->set_value(spot);
        return option->npv();
    });
}
BENCHMARK(BM_AnalyticEuropeanReprice);

void BM_BlackScholesEvolve(benchmark::State& state) {
    const auto market = testing::flat_equity_market(today, 100, 0.01, 0.05, 0.2, act365);
    const StochasticProcess1D& process = *market.process;
    double x = 100.0;
    counting_allocations(state, [&] {
        x = process.evolve(0.5, x, 0.01, 0.3);
        if (x > 1e6) x = 100.0;
        return x;
    });
}
BENCHMARK(BM_BlackScholesEvolve);

struct HestonBranch {
    double v, w1;
};
// v = 0.04: psi = 0.54, the squared normal; v = 0.001: psi = 2.05 and
// Phi(1.2) > p, the exponential tail.
constexpr HestonBranch squared_normal{0.04, -0.5};
constexpr HestonBranch exponential{0.001, 1.2};

std::shared_ptr<HestonProcess> heston_process() {
    return std::make_shared<HestonProcess>(testing::flat_curve(today, 0.03, act365),
                                           testing::flat_curve(today, 0.01, act365),
                                           QuoteHandle(std::make_shared<SimpleQuote>(100.0)), 0.04, 1.5, 0.04, 0.5,
                                           -0.7);
}

void BM_HestonEvolve(benchmark::State& state, HestonBranch branch) {
    const auto process = heston_process();
    const std::array<double, 2> dw{0.3, branch.w1};
    std::array<double, 2> out{};
    counting_allocations(state, [&] {
        const std::array<double, 2> x0{100.0, branch.v};
        process->evolve(0.5, x0, 0.1, dw, out);
        return out[0];
    });
}
BENCHMARK_CAPTURE(BM_HestonEvolve, squared_normal, squared_normal);
BENCHMARK_CAPTURE(BM_HestonEvolve, exponential, exponential);

void BM_HestonEvolveWithConstants(benchmark::State& state, HestonBranch branch) {
    const auto process = heston_process();
    const HestonProcess::StepConstants constants = process->step_constants(0.1);
    const double mu = process->step_drift(0.5, 0.1);
    const std::array<double, 2> dw{0.3, branch.w1};
    std::array<double, 2> out{};
    counting_allocations(state, [&] {
        const std::array<double, 2> x0{100.0, branch.v};
        process->evolve(constants, mu, x0, dw, out);
        return out[0];
    });
}
BENCHMARK_CAPTURE(BM_HestonEvolveWithConstants, squared_normal, squared_normal);
BENCHMARK_CAPTURE(BM_HestonEvolveWithConstants, exponential, exponential);

}  // namespace
