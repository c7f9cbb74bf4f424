// Dense decompositions and quadrature: a 50x50 singular value decomposition,
// building the Gauss-Laguerre rule of the Heston engine, and integrating with
// it (a plain integrand and the Heston pricing integrand at 128 nodes).

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include "math/integrals/gaussianquadratures.hpp"
#include "math/integrals/hestonintegrand.hpp"
#include "math/matrix.hpp"
#include "math/matrixutilities/svd.hpp"

namespace {

// Times a 50×50 singular value decomposition of a fixed random matrix, the construction of 128-
// and 192-node Gauss-Laguerre rules, and 128-node integrations of a damped sine and a Heston
// integrand. The decomposition and the rules being measured are built inside the timed loops,
// while the integration benchmarks build their rule once beforehand.
void BM_Svd50(benchmark::State& state) {
    // The fixed seed gives the same matrix, with entries in [−1, 1), on every run, so timings
    // compare.
    std::mt19937 rng(42);
    std::uniform_real_distribution<double> uniform(-1.0, 1.0);
    kestrone::Matrix m = kestrone::Matrix::zeros(50, 50);
    for (std::size_t i = 0; i < 50; ++i)
        for (std::size_t j = 0; j < 50; ++j) m(i, j) = uniform(rng);
    for (auto _ : state) {
        kestrone::SingularValueDecomposition svd(m);
        benchmark::DoNotOptimize(svd.singular_values().data());
    }
}
BENCHMARK(BM_Svd50);

void BM_GaussLaguerreBuild(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    for (auto _ : state) {
        kestrone::GaussLaguerreIntegration rule(n);
        benchmark::DoNotOptimize(rule.weights().data());
    }
}
BENCHMARK(BM_GaussLaguerreBuild)->Arg(128)->Arg(192);

void BM_GaussLaguerreIntegrate128(benchmark::State& state) {
    const kestrone::GaussLaguerreIntegration rule(128);
    double shift = 0.0;
    for (auto _ : state) {
        // A 1e-9 shift each iteration changes the integrand, so the integral cannot be computed
        // once and reused.
        shift += 1e-9;
        const double value = rule.integrate([shift](double x) { return std::sin(x + shift) * std::exp(-x); });
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(BM_GaussLaguerreIntegrate128);

void BM_HestonIntegral128(benchmark::State& state) {
    const kestrone::GaussLaguerreIntegration rule(128);
    kestrone::HestonIntegrand f;
    f.t = 1.0;
    f.forward = 100.0;
    f.strike = 110.0;
    f.log_moneyness = std::log(100.0 / 110.0);
    f.beta = -0.5;
    // scale follows from beta and log_moneyness. Here log_moneyness = ln(100/110) ≈ −0.0953, so
    // scale = exp(0.5 × 0.0953) ≈ 1.049. If strike or forward changes, all three must be
    // recomputed together.
    f.scale = std::exp(f.beta * f.log_moneyness);
    f.model = {1.5, 0.04, 0.3, -0.6, 0.04};
    f.v_avg = 0.04;
    // acos(−1) is π, so alpha = −tan(π/12) ≈ −0.268.
    f.alpha = -std::tan(std::acos(-1.0) / 12);
    f.control_variate = kestrone::HestonControlVariate::AngledContour;
    for (auto _ : state) {
        const double value = rule.integrate([&f](double u) { return f.value(u); });
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(BM_HestonIntegral128);

}  // namespace
