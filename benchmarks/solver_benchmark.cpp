// Root finding and Gaussian draws: Brent on a smooth objective (the shape of
// an implied-volatility or bootstrap solve) and the inverse cumulative normal
// over a grid of uniforms (one call per Gaussian draw in Monte Carlo).

#include <benchmark/benchmark.h>

#include <cmath>

#include "math/distributions/normaldistribution.hpp"
#include "math/solvers1d/brent.hpp"
#include "math/solvers1d/finitedifferencenewtonsafe.hpp"

namespace {

// Only the evaluation cap is set (100 objective calls per solve); every other solver field keeps
// its default.
kestrone::Solver1D settings() {
    kestrone::Solver1D s;
    s.max_evaluations = 100;
    return s;
}

// A discount-factor-like objective: find r with exp(-5 r) = target.
void BM_BrentSmoothObjective(benchmark::State& state) {
    const kestrone::Brent brent(settings());
    double target = 0.8;
    for (auto _ : state) {
        // Marking `target` as possibly changed stops the compiler from treating the objective as a
        // constant and hoisting the solve out of the loop.
        benchmark::DoNotOptimize(target);
        // The root is r = -ln(0.8) / 5 ≈ 0.04463, inside the bracket [-0.5, 1.0]; the guess 0.02
        // starts a little away from it.
        const double root = brent.solve([target](double r) { return std::exp(-5.0 * r) - target; },
                                        1e-12, 0.02, -0.5, 1.0);
        benchmark::DoNotOptimize(root);
    }
}
BENCHMARK(BM_BrentSmoothObjective);

void BM_BrentFromStep(benchmark::State& state) {
    const kestrone::Brent brent(settings());
    for (auto _ : state) {
        // The cubic's only real root is near 2.0946, so a search from 1.0 in steps of 0.1 must
        // first walk out to enclose it.
        const double root =
            brent.solve_with_step([](double x) { return x * x * x - 2.0 * x - 5.0; }, 1e-12, 1.0, 0.1);
        benchmark::DoNotOptimize(root);
    }
}
BENCHMARK(BM_BrentFromStep);

void BM_FiniteDifferenceNewtonWarmStart(benchmark::State& state) {
    const kestrone::FiniteDifferenceNewtonSafe newton(settings());
    double target = 0.8;
    for (auto _ : state) {
        benchmark::DoNotOptimize(target);
        // The guess 0.045 already sits within about 0.0004 of the root 0.04463, so this times the
        // warm-start case.
        const double root = newton.solve([target](double r) { return std::exp(-5.0 * r) - target; },
                                         1e-12, 0.045, -0.5, 1.0);
        benchmark::DoNotOptimize(root);
    }
}
BENCHMARK(BM_FiniteDifferenceNewtonWarmStart);

void BM_InverseCumulativeNormal(benchmark::State& state) {
    constexpr int n = 1024;
    for (auto _ : state) {
        double sum = 0.0;
        // Midpoints (i + 0.5) / n keep every uniform strictly inside (0, 1): the first is 0.5 /
        // 1024 and the last 1023.5 / 1024.
        for (int i = 0; i < n; ++i) sum += kestrone::inverse_cumulative_normal((i + 0.5) / n);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_InverseCumulativeNormal);

void BM_CumulativeNormal(benchmark::State& state) {
    const kestrone::CumulativeNormalDistribution phi;
    constexpr int n = 1024;
    for (auto _ : state) {
        double sum = 0.0;
        // The grid covers -8 up to 8 - 16 / 1024 = 7.984375, so both tails are sampled.
        for (int i = 0; i < n; ++i) sum += phi(-8.0 + 16.0 * i / n);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_CumulativeNormal);

}  // namespace
