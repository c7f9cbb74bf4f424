// Swaption volatility lookups as the swaption engines and the SABR fit make
// them: the at-the-money matrix after its rebuild (through the interface, as
// an engine holding the surface sees it: the swap-length, time and strike
// checks and one bilinear evaluation), the flat swaption volatility, and the
// SABR formula across a smile (per strike, as the fit calls it), directly and
// through a SABR smile section. The allocations made inside the timed loop
// are reported; none of these lookups may make any.
//
// Also a query of the interpolated swaption cube, and the ATM forward alone
// at the nodes those queries read: the forward builds a swap index and its
// underlying swap at every call, so it allocates, and its time over the
// query's is the share of the query spent on it.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "allocation_counter.hpp"
#include "indexes/ibor/euribor.hpp"
#include "indexes/swapindex.hpp"
#include "quotes/simplequote.hpp"
#include "termstructures/volatility/sabr.hpp"
#include "termstructures/volatility/sabrsmilesection.hpp"
#include "termstructures/volatility/swaption/interpolatedswaptionvolatilitycube.hpp"
#include "termstructures/volatility/swaption/swaptionconstantvol.hpp"
#include "termstructures/volatility/swaption/swaptionvolmatrix.hpp"
#include "termstructures/yields/flatforward.hpp"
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

// A EUR market on the matrix above: a flat 3 % curve, the ISDA-fix swap
// indexes (2 years on Euribor 3M, 10 years on Euribor 6M), option tenors 1Y
// to 30Y by swap tenors 2Y to 30Y, and nine strike spreads from -2 % to +2 %.
struct CubeMarket {
    CubeMarket() {
        using enum TimeUnit;
        settings->set_evaluation_date(reference);
        const auto swap_index = [&](Period tenor, std::shared_ptr<IborIndex> ibor) {
            return std::make_shared<SwapIndex>("EuriborSwapIsdaFixA", tenor, 2, Currency::eur(),
                                               calendars::target(), Period(1, Years),
                                               BusinessDayConvention::ModifiedFollowing,
                                               DayCounter::thirty360(Thirty360Convention::BondBasis),
                                               std::move(ibor), settings);
        };
        const std::vector<Period> options{Period(1, Years),  Period(2, Years),  Period(5, Years),
                                          Period(10, Years), Period(20, Years), Period(30, Years)};
        const std::vector<Period> swaps{Period(2, Years), Period(5, Years), Period(10, Years), Period(20, Years),
                                        Period(30, Years)};
        const std::vector<double> spreads{-0.02, -0.01, -0.005, -0.0025, 0.0, 0.0025, 0.005, 0.01, 0.02};
        SwaptionQuoteRows vol_spreads;
        for (std::size_t node = 0; node < options.size() * swaps.size(); ++node) {
            vol_spreads.emplace_back();
            for (double s : spreads) vol_spreads.back().push_back(quote_handle_from_value(1.5 * s * s + 0.2 * s));
        }
        cube = std::make_shared<InterpolatedSwaptionVolatilityCube>(
            Handle<SwaptionVolatilityStructure>(market_matrix(false)), options, swaps, spreads,
            std::move(vol_spreads), swap_index(Period(10, Years), Euribor::six_months(forwarding, settings)),
            swap_index(Period(2, Years), Euribor::three_months(forwarding, settings)), false, settings);
    }

    std::shared_ptr<Settings> settings = std::make_shared<Settings>();
    Handle<YieldTermStructure> forwarding{std::make_shared<FlatForward>(reference, 0.03, act365)};
    std::shared_ptr<InterpolatedSwaptionVolatilityCube> cube;
};

// Option times from 3 months to 20 years, swap lengths from 1 to 30 years,
// strikes from 1 % to 5 %, in a scrambled order.
Points cube_points() {
    Points p;
    for (std::size_t i = 0; i < point_count; ++i) {
        p.t.push_back(0.25 + 19.75 * static_cast<double>((i * 617) % point_count) / point_count);
        p.length.push_back(1.0 + 29.0 * static_cast<double>((i * 389) % point_count) / point_count);
        p.k.push_back(0.01 + 0.04 * static_cast<double>((i * 211) % point_count) / point_count);
    }
    return p;
}

// Runs `query` over the point indexes, counting its allocations.
template <class Query>
void run_allocating(benchmark::State& state, Query&& query) {
    std::size_t i = 0;
    const std::size_t before = bench::allocation_count();
    for (auto _ : state) {
        benchmark::DoNotOptimize(query(i));
        i = (i + 1) & (point_count - 1);
    }
    const std::size_t allocated = bench::allocation_count() - before;
    state.counters["allocs/query"] =
        benchmark::Counter(static_cast<double>(allocated), benchmark::Counter::kAvgIterations);
    state.SetItemsProcessed(state.iterations());
}

void BM_InterpolatedSwaptionCube(benchmark::State& state) {
    const CubeMarket market;
    market.cube->perform_calculations();
    const SwaptionVolatilityStructure& s = *market.cube;
    const Points p = cube_points();
    run_allocating(state, [&](std::size_t i) { return s.volatility_time(p.t[i], p.length[i], p.k[i]); });
}
BENCHMARK(BM_InterpolatedSwaptionCube)->Unit(benchmark::kMicrosecond);

// The forward alone, at the fixing date and whole months that each query of
// the benchmark above reads.
void BM_InterpolatedSwaptionCubeAtmForward(benchmark::State& state) {
    const CubeMarket market;
    const InterpolatedSwaptionVolatilityCube& cube = *market.cube;
    const Points p = cube_points();
    std::vector<Date> dates;
    std::vector<Period> tenors;
    for (std::size_t i = 0; i < point_count; ++i) {
        tenors.emplace_back(static_cast<std::int32_t>(std::round(p.length[i] * 12.0)), TimeUnit::Months);
        dates.push_back(cube.swap_index_for(tenors.back())->fixing_calendar().adjust(cube.option_date_from_time(p.t[i])));
    }
    run_allocating(state, [&](std::size_t i) { return cube.atm_forward(dates[i], tenors[i]); });
}
BENCHMARK(BM_InterpolatedSwaptionCubeAtmForward)->Unit(benchmark::kMicrosecond);

}  // namespace
