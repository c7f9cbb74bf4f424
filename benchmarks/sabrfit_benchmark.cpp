// The SABR smile fit as the SABR cube runs it at every node: ten strikes
// around a 3% forward, five years to expiry, clean volatilities from known
// parameters, every parameter free, one start, the cube's default
// Levenberg-Marquardt settings. Counters: residual evaluations and heap
// allocations per fit (the evaluations themselves must allocate nothing), and
// the rms error reached. Also a restart run with beta fixed, the eight-layer
// clamped read of a parameter cube that every cube query makes, and a Halton
// draw.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <vector>

#include "allocation_counter.hpp"
#include "math/interpolations/sabrinterpolation.hpp"
#include "math/optimization/levenbergmarquardt.hpp"
#include "math/randomnumbers/haltonrsg.hpp"
#include "termstructures/volatility/sabr.hpp"
#include "termstructures/volatility/swaption/sabrvolcube/cube.hpp"

namespace {

using namespace kestrone;

constexpr double forward = 0.03;
constexpr double expiry = 5.0;
constexpr SabrParameters truth{0.035, 0.5, 0.4, -0.3};

std::vector<double> strikes() {
    std::vector<double> k;
    for (int i = 0; i < 10; ++i) k.push_back(0.01 + 0.045 * i / 9);
    return k;
}

std::vector<double> market(const std::vector<double>& k) {
    std::vector<double> v;
    for (double x : k)
        v.push_back(sabr_volatility(x, forward, expiry, truth.alpha, truth.beta, truth.nu, truth.rho));
    return v;
}

// Passes every start on to Levenberg-Marquardt and adds up the residual
// evaluations it made.
class CountingMinimizer final : public Minimizer {
  public:
    EndCriteriaType minimize(Problem& problem, const EndCriteria& criteria) const override {
        const EndCriteriaType type = inner_.minimize(problem, criteria);
        evaluations += problem.function_evaluations;
        ++starts;
        return type;
    }
    mutable std::size_t evaluations = 0;
    mutable std::size_t starts = 0;

  private:
    LevenbergMarquardt inner_{1e-8, 1e-8, 1e-8, false};
};

void run_fit(benchmark::State& state, SabrParameters guess, SabrInterpolation::FixedFlags fixed,
             double error_accept, std::size_t max_guesses) {
    const auto k = strikes();
    const auto v = market(k);
    const EndCriteria criteria(60000, 100, 1e-8, 1e-8, 1e-8);
    CountingMinimizer minimizer;
    std::size_t allocations = 0;
    std::size_t fits = 0;
    double rms = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        SabrInterpolation fit(k, v, expiry, forward, guess, fixed, false, criteria, error_accept,
                              max_guesses);
        state.ResumeTiming();
        const std::size_t before = bench::allocation_count();
        fit.calibrate(minimizer);
        allocations += bench::allocation_count() - before;
        ++fits;
        rms = fit.rms_error();
        benchmark::DoNotOptimize(fit.alpha());
    }
    const double n = static_cast<double>(fits);
    state.counters["evaluations"] = static_cast<double>(minimizer.evaluations) / n;
    state.counters["starts"] = static_cast<double>(minimizer.starts) / n;
    state.counters["allocations"] =
        bench::allocation_counting_works() ? static_cast<double>(allocations) / n : -1.0;
    state.counters["rms_error"] = rms;
}

void BM_SabrCalibrateOneSmileAllFree(benchmark::State& state) {
    run_fit(state, {0.05, 0.6, 0.6, 0.0}, {false, false, false, false}, 1e-12, 1);
}
BENCHMARK(BM_SabrCalibrateOneSmileAllFree)->Unit(benchmark::kMicrosecond);

void BM_SabrCalibrateRestartsBetaFixed(benchmark::State& state) {
    // An accept no fit reaches: every one of the five starts runs.
    run_fit(state, {0.05, 0.5, 0.6, 0.0}, {false, true, false, false}, -1.0, 5);
}
BENCHMARK(BM_SabrCalibrateRestartsBetaFixed)->Unit(benchmark::kMicrosecond);

void BM_CubeValuesAtEightLayers(benchmark::State& state) {
    // A 4 x 4 backward-flat parameter cube, read between and beyond nodes.
    const std::vector<double> t{1, 2, 5, 10}, l{2, 5, 10, 30};
    Cube cube({Date(1, 1, 2026), Date(1, 1, 2027), Date(1, 1, 2030), Date(1, 1, 2035)},
              {Period(2, TimeUnit::Years), Period(5, TimeUnit::Years),
               Period(10, TimeUnit::Years), Period(30, TimeUnit::Years)},
              t, l, 8, true, true);
    for (std::size_t k = 0; k < 8; ++k)
        for (std::size_t i = 0; i < 4; ++i)
            for (std::size_t j = 0; j < 4; ++j) cube.set_element(k, i, j, 0.01 * (k + i + j + 1));
    cube.update_interpolations();
    std::vector<double> out(8);
    const double points[][2] = {{1.5, 3.0}, {7.0, 20.0}, {0.5, 40.0}, {12.0, 1.0}};
    std::size_t q = 0;
    const std::size_t before = bench::allocation_count();
    for (auto _ : state) {
        cube.values_at(points[q][0], points[q][1], out);
        benchmark::DoNotOptimize(out.data());
        q = (q + 1) & 3;
    }
    state.counters["allocations"] =
        static_cast<double>(bench::allocation_count() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_CubeValuesAtEightLayers);

void BM_HaltonDrawDimension4(benchmark::State& state) {
    HaltonRsg rsg(4);
    for (auto _ : state) benchmark::DoNotOptimize(rsg.next_sequence().data());
}
BENCHMARK(BM_HaltonDrawDimension4);

}  // namespace
