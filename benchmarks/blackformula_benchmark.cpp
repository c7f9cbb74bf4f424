// The option formulas on the pricing engines' hot path: one Black and one
// Bachelier price, a Black calculator built and asked for every greek (what
// an analytic European engine does per valuation), and the implied standard
// deviation to 1e-12 (what an optionlet stripper does per caplet).

#include <benchmark/benchmark.h>

#include <cmath>

#include "option.hpp"
#include "pricingengines/blackcalculator.hpp"
#include "pricingengines/blackformula.hpp"

namespace {

using kestrone::OptionType;

constexpr double strikes[] = {0.02, 0.025, 0.03, 0.035, 0.04, 0.045, 0.05, 0.055};
constexpr int strike_count = sizeof(strikes) / sizeof(strikes[0]);

void BM_BlackFormula(benchmark::State& state) {
    int i = 0;
    for (auto _ : state) {
        const double price =
            kestrone::black_formula(OptionType::Call, strikes[i], 0.035, 0.2, 0.97, 0.0);
        benchmark::DoNotOptimize(price);
        i = (i + 1) % strike_count;
    }
}
BENCHMARK(BM_BlackFormula);

void BM_BlackFormulaShifted(benchmark::State& state) {
    int i = 0;
    for (auto _ : state) {
        const double price =
            kestrone::black_formula(OptionType::Put, strikes[i] - 0.03, 0.005, 0.2, 0.97, 0.03);
        benchmark::DoNotOptimize(price);
        i = (i + 1) % strike_count;
    }
}
BENCHMARK(BM_BlackFormulaShifted);

void BM_BachelierFormula(benchmark::State& state) {
    int i = 0;
    for (auto _ : state) {
        const double price =
            kestrone::bachelier_black_formula(OptionType::Call, strikes[i], 0.035, 0.008, 0.97);
        benchmark::DoNotOptimize(price);
        i = (i + 1) % strike_count;
    }
}
BENCHMARK(BM_BachelierFormula);

void BM_BlackCalculatorEveryGreek(benchmark::State& state) {
    const double spot = 100, maturity = 1.5;
    const double forward = spot * std::exp(0.03 * maturity);
    const double discount = std::exp(-0.05 * maturity);
    int i = 0;
    for (auto _ : state) {
        const double strike = 2000 * strikes[i];  // 40 to 110
        const kestrone::BlackCalculator c(OptionType::Call, strike, forward,
                                          0.25 * std::sqrt(maturity), discount);
        benchmark::DoNotOptimize(c.value());
        benchmark::DoNotOptimize(c.delta_forward());
        benchmark::DoNotOptimize(c.strike_sensitivity());
        benchmark::DoNotOptimize(c.delta(spot));
        benchmark::DoNotOptimize(c.gamma(spot));
        benchmark::DoNotOptimize(c.elasticity(spot));
        benchmark::DoNotOptimize(c.vega(maturity));
        benchmark::DoNotOptimize(c.rho(maturity));
        benchmark::DoNotOptimize(c.dividend_rho(maturity));
        benchmark::DoNotOptimize(c.theta(spot, maturity));
        i = (i + 1) % strike_count;
    }
}
BENCHMARK(BM_BlackCalculatorEveryGreek);

// Ordinary cases: the forward delta of the solved (out-of-the-money) side in
// {50%, 25%} and a standard deviation in {0.05, 0.2, 1}, from a cold guess.
void BM_ImpliedStdDev(benchmark::State& state) {
    const double d1 = state.range(0) == 50 ? 0.0 : 0.67448975019608174;
    const double std_dev = static_cast<double>(state.range(1)) / 100.0;
    const double forward = 100, discount = 0.95;
    const double strike = forward * std::exp(-(d1 - 0.5 * std_dev) * std_dev);
    const OptionType type = strike < forward ? OptionType::Put : OptionType::Call;
    const double price = kestrone::black_formula(type, strike, forward, std_dev, discount, 0.0);
    for (auto _ : state) {
        const double implied = kestrone::black_formula_implied_std_dev(
            type, strike, forward, price, discount, 0.0, 0.3, 1e-12, 100);
        benchmark::DoNotOptimize(implied);
    }
}
BENCHMARK(BM_ImpliedStdDev)->ArgsProduct({{50, 25}, {5, 20, 100}});

}  // namespace
