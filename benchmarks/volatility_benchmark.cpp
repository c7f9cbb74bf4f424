// Volatility lookups as the pricing engines make them: a Black volatility on
// the flat structure and on a 10 x 10 variance surface (through the family
// interface, as a holder of the surface sees it), an optionlet volatility on
// the flat structure, and a cap/floor term volatility on a 10 x 10 surface
// whose spline has been built. Each call runs the range and strike checks and
// the evaluation. The allocations made inside the timed loop are reported;
// the Black and optionlet lookups must make none.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <vector>

#include "allocation_counter.hpp"
#include "termstructures/volatility/capfloor/capfloortermvolsurface.hpp"
#include "termstructures/volatility/equityfx/blackconstantvol.hpp"
#include "termstructures/volatility/equityfx/blackvariancesurface.hpp"
#include "termstructures/volatility/optionlet/constantoptionletvol.hpp"
#include "time/calendars/target.hpp"

namespace {

using namespace kestrone;

constexpr std::size_t point_count = 1024;
constexpr int grid = 10;

const Date reference(15, 1, 2025);
const DayCounter act365 = DayCounter::actual365_fixed();

// Query points spread over [0, t_max] x [k_min, k_max] in a scrambled order.
struct Points {
    std::vector<double> t;
    std::vector<double> k;
};

Points query_points(double t_max, double k_min, double k_max) {
    Points p;
    for (std::size_t i = 0; i < point_count; ++i) {
        p.t.push_back(t_max * static_cast<double>((i * 617) % point_count) / point_count);
        p.k.push_back(k_min + (k_max - k_min) * static_cast<double>((i * 389) % point_count) / point_count);
    }
    return p;
}

// Runs `query` over the points, reports the allocations of the timed loop and
// fails the run when `allocation_free` and there were any.
template <class Query>
void run(benchmark::State& state, const Points& p, Query&& query, bool allocation_free) {
    if (!bench::allocation_counting_works()) state.SkipWithError("allocation counting is not in effect");
    std::size_t i = 0;
    const std::size_t before = bench::allocation_count();
    for (auto _ : state) {
        benchmark::DoNotOptimize(query(p.t[i], p.k[i]));
        i = (i + 1) & (point_count - 1);
    }
    const std::size_t allocated = bench::allocation_count() - before;
    state.counters["allocs/query"] =
        benchmark::Counter(static_cast<double>(allocated), benchmark::Counter::kAvgIterations);
    if (allocation_free && allocated != 0) state.SkipWithError("the lookup allocated");
    state.SetItemsProcessed(state.iterations());
}

void BM_BlackConstantVol(benchmark::State& state) {
    const BlackConstantVol vol(reference, std::nullopt, 0.2, act365);
    const BlackVolTermStructure& s = vol;
    run(state, query_points(10.0, 50.0, 150.0), [&](double t, double k) { return s.black_vol(t, k); }, true);
}
BENCHMARK(BM_BlackConstantVol);

void BM_BlackVarianceSurface10x10(benchmark::State& state) {
    std::vector<Date> dates;
    std::vector<double> strikes;
    for (int j = 0; j < grid; ++j) dates.push_back(reference + 90 + 365 * j);
    for (int i = 0; i < grid; ++i) strikes.push_back(60.0 + 10.0 * i);
    Matrix vols = Matrix::zeros(grid, grid);
    for (int i = 0; i < grid; ++i)
        for (int j = 0; j < grid; ++j) vols(i, j) = 0.2 + 0.001 * (i - 5) * (i - 5) - 0.002 * j;
    const BlackVarianceSurface surface(reference, std::nullopt, dates, strikes, vols, act365);
    const BlackVolTermStructure& s = surface;
    run(state, query_points(surface.max_time(), 60.0, 150.0), [&](double t, double k) { return s.black_vol(t, k); },
        true);
}
BENCHMARK(BM_BlackVarianceSurface10x10);

void BM_ConstantOptionletVolatility(benchmark::State& state) {
    const ConstantOptionletVolatility vol(reference, calendars::target(), BusinessDayConvention::ModifiedFollowing,
                                          0.2, act365);
    const OptionletVolatilityStructure& s = vol;
    run(state, query_points(10.0, -0.01, 0.08), [&](double t, double k) { return s.volatility_time(t, k); }, true);
}
BENCHMARK(BM_ConstantOptionletVolatility);

void BM_CapFloorTermVolSurface10x10(benchmark::State& state) {
    std::vector<Period> tenors;
    std::vector<double> strikes;
    for (int i = 1; i <= grid; ++i) tenors.emplace_back(i, TimeUnit::Years);
    for (int j = 0; j < grid; ++j) strikes.push_back(0.005 + 0.005 * j);
    Matrix vols = Matrix::zeros(grid, grid);
    for (int i = 0; i < grid; ++i)
        for (int j = 0; j < grid; ++j) vols(i, j) = 0.3 - 0.01 * i + 2.0 * (strikes[j] - 0.025) * (strikes[j] - 0.025);
    const CapFloorTermVolSurface surface(reference, calendars::target(), BusinessDayConvention::ModifiedFollowing,
                                         tenors, strikes, vols, act365);
    surface.perform_calculations();
    run(state, query_points(surface.max_time(), 0.005, 0.05),
        [&](double t, double k) { return surface.volatility_time(t, k); }, false);
}
BENCHMARK(BM_CapFloorTermVolSurface10x10);

}  // namespace
