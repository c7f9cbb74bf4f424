// Swaption volatility lookups as the swaption engines and the SABR fit make
// them: the at-the-money matrix after its rebuild (through the interface, as
// an engine holding the surface sees it: the swap-length, time and strike
// checks and one bilinear evaluation), the flat swaption volatility, and the
// SABR formula across a smile (per strike, as the fit calls it), directly and
// through a SABR smile section. The allocations made inside the timed loop
// are reported; none of these lookups may make any.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "allocation_counter.hpp"
#include "quotes/simplequote.hpp"
#include "termstructures/volatility/sabr.hpp"
#include "termstructures/volatility/sabrsmilesection.hpp"
#include "termstructures/volatility/swaption/swaptionconstantvol.hpp"
#include "termstructures/volatility/swaption/swaptionvolmatrix.hpp"
#include "time/calendars/target.hpp"

namespace {

using namespace kestrone;

constexpr std::size_t point_count = 1024;

const Date reference(15, 1, 2025);
const DayCounter act365 = DayCounter::actual365_fixed();

// Option times, swap lengths and strikes spread over their ranges in a
// scrambled order.
struct Points {
    std::vector<double> t;
    std::vector<double> length;
    std::vector<double> k;
};

Points query_points(double t_max, double length_max) {
    Points p;
    for (std::size_t i = 0; i < point_count; ++i) {
        p.t.push_back(t_max * static_cast<double>((i * 617) % point_count) / point_count);
        p.length.push_back(length_max * (static_cast<double>((i * 389) % point_count) + 0.5) / point_count);
        p.k.push_back(0.05 * static_cast<double>((i * 211) % point_count) / point_count);
    }
    return p;
}

// Runs `query` over the points and fails the run when it allocated.
template <class Query>
void run(benchmark::State& state, const Points& p, Query&& query) {
    if (!bench::allocation_counting_works()) state.SkipWithError("allocation counting is not in effect");
    std::size_t i = 0;
    const std::size_t before = bench::allocation_count();
    for (auto _ : state) {
        benchmark::DoNotOptimize(query(p.t[i], p.length[i], p.k[i]));
        i = (i + 1) & (point_count - 1);
    }
    const std::size_t allocated = bench::allocation_count() - before;
    state.counters["allocs/query"] =
        benchmark::Counter(static_cast<double>(allocated), benchmark::Counter::kAvgIterations);
    if (allocated != 0) state.SkipWithError("the lookup allocated");
    state.SetItemsProcessed(state.iterations());
}

// 14 option tenors (1M to 30Y) by 11 swap tenors (1Y to 30Y), a typical
// market matrix.
std::shared_ptr<SwaptionVolatilityMatrix> market_matrix(bool flat) {
    using enum TimeUnit;
    const std::vector<Period> options{Period(1, Months), Period(3, Months), Period(6, Months), Period(1, Years),
                                      Period(2, Years),  Period(3, Years),  Period(4, Years),  Period(5, Years),
                                      Period(7, Years),  Period(10, Years), Period(15, Years), Period(20, Years),
                                      Period(25, Years), Period(30, Years)};
    const std::vector<Period> swaps{Period(1, Years),  Period(2, Years),  Period(3, Years),  Period(4, Years),
                                    Period(5, Years),  Period(7, Years),  Period(10, Years), Period(15, Years),
                                    Period(20, Years), Period(25, Years), Period(30, Years)};
    Matrix vols = Matrix::zeros(options.size(), swaps.size());
    for (std::size_t i = 0; i < options.size(); ++i)
        for (std::size_t j = 0; j < swaps.size(); ++j) vols(i, j) = 0.3 - 0.005 * i - 0.004 * j + 0.0002 * i * j;
    return SwaptionVolatilityMatrix::fixed_quotes(reference, calendars::target(),
                                                  BusinessDayConvention::ModifiedFollowing, options, swaps,
                                                  quote_rows_from_matrix(vols), act365,
                                                  VolatilityType::ShiftedLognormal, {}, flat);
}

void BM_SwaptionVolatilityMatrix(benchmark::State& state) {
    const auto matrix = market_matrix(state.range(0) != 0);
    matrix->calculate();
    const SwaptionVolatilityStructure& s = *matrix;
    run(state, query_points(matrix->max_time(), matrix->max_swap_length()),
        [&](double t, double length, double k) { return s.volatility_time(t, length, k); });
}
BENCHMARK(BM_SwaptionVolatilityMatrix)->ArgName("flat")->Arg(0)->Arg(1);

void BM_SwaptionVolatilityMatrixByDate(benchmark::State& state) {
    const auto matrix = market_matrix(false);
    matrix->calculate();
    const SwaptionVolatilityStructure& s = *matrix;
    run(state, query_points(matrix->max_time(), matrix->max_swap_length()),
        [&](double t, double length, double k) {
            return s.volatility_date(reference + static_cast<std::int32_t>(t * 365.0), length, k);
        });
}
BENCHMARK(BM_SwaptionVolatilityMatrixByDate);

void BM_ConstantSwaptionVolatility(benchmark::State& state) {
    const ConstantSwaptionVolatility vol(reference, calendars::target(), BusinessDayConvention::ModifiedFollowing,
                                         0.2, act365);
    const SwaptionVolatilityStructure& s = vol;
    run(state, query_points(30.0, 30.0), [&](double t, double length, double k) {
        return s.volatility_time(t, length, k);
    });
}
BENCHMARK(BM_ConstantSwaptionVolatility);

// A smile of strikes around a 3% forward, from 0.1% to 8%, with z on both
// sides of the near-the-money switch.
std::vector<double> smile_strikes() {
    std::vector<double> strikes;
    for (int i = 0; i < 64; ++i) strikes.push_back(0.001 + 0.079 * i / 63.0);
    strikes.push_back(0.03);
    strikes.push_back(0.03 * (1 + 1e-9));
    return strikes;
}

void BM_SabrVolatilityAcrossASmile(benchmark::State& state) {
    const std::vector<double> strikes = smile_strikes();
    if (!bench::allocation_counting_works()) state.SkipWithError("allocation counting is not in effect");
    const std::size_t before = bench::allocation_count();
    for (auto _ : state)
        for (double k : strikes) benchmark::DoNotOptimize(sabr_volatility(k, 0.03, 5.0, 0.04, 0.5, 0.4, -0.3));
    const std::size_t allocated = bench::allocation_count() - before;
    if (allocated != 0) state.SkipWithError("the formula allocated");
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(strikes.size()));
}
BENCHMARK(BM_SabrVolatilityAcrossASmile);

void BM_SabrSmileSectionAcrossASmile(benchmark::State& state) {
    const std::vector<double> strikes = smile_strikes();
    const SabrSmileSection section(5.0, 0.03, 0.04, 0.5, 0.4, -0.3);
    const SmileSection& s = section;
    if (!bench::allocation_counting_works()) state.SkipWithError("allocation counting is not in effect");
    const std::size_t before = bench::allocation_count();
    for (auto _ : state)
        for (double k : strikes) benchmark::DoNotOptimize(s.volatility(k));
    const std::size_t allocated = bench::allocation_count() - before;
    if (allocated != 0) state.SkipWithError("the section allocated");
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(strikes.size()));
}
BENCHMARK(BM_SabrSmileSectionAcrossASmile);

}  // namespace
