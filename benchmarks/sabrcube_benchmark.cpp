// The SABR swaption cube: the first query after a change, which runs the
// whole fit (a 4 x 4 grid of option tenors 1Y to 10Y by swap tenors 2Y to
// 30Y, five strike spreads from -2 % to +2 %, beta fixed), with and without
// the dense pass over an ATM matrix that adds three option and two swap
// tenors inside the grid; the ATM forward alone at the sixteen nodes, with the
// number of forwards a fit asks for, so that the share of the fit spent on
// forwards reads off the counters; and a query between fits (eight clamped
// layer reads, one SABR formula and the ATM shift lookup), with its
// allocations.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <memory>
#include <vector>

#include "allocation_counter.hpp"
#include "indexes/ibor/euribor.hpp"
#include "indexes/swapindex.hpp"
#include "quotes/simplequote.hpp"
#include "termstructures/volatility/sabr.hpp"
#include "termstructures/volatility/swaption/sabrvolcube/sabrcube.hpp"
#include "termstructures/volatility/swaption/swaptionvolmatrix.hpp"
#include "termstructures/yields/flatforward.hpp"
#include "time/calendars/target.hpp"

namespace {

using namespace kestrone;
using enum TimeUnit;

const Date today(15, 1, 2024);
const DayCounter act365 = DayCounter::actual365_fixed();
constexpr double alpha = 0.035, beta = 0.5, nu = 0.4, rho = -0.3;

// Market volatilities of one SABR smile at every node; the ATM matrix holds
// the smile at each node's forward.
struct SabrCubeMarket {
    explicit SabrCubeMarket(bool dense) {
        settings->set_evaluation_date(today);
        const auto swap_index = [&](Period tenor) {
            return std::make_shared<SwapIndex>("EuriborSwapIsdaFixA", tenor, 2, Currency::eur(), calendars::target(),
                                               Period(1, Years), BusinessDayConvention::ModifiedFollowing,
                                               DayCounter::thirty360(Thirty360Convention::BondBasis),
                                               Euribor::six_months(forwarding, settings), settings);
        };
        const std::vector<Period> options{Period(1, Years), Period(2, Years), Period(5, Years), Period(10, Years)};
        const std::vector<Period> swaps{Period(2, Years), Period(5, Years), Period(10, Years), Period(30, Years)};
        const std::vector<Period> atm_options =
            dense ? std::vector<Period>{Period(1, Years), Period(18, Months), Period(2, Years), Period(3, Years),
                                        Period(5, Years), Period(7, Years), Period(10, Years)}
                  : options;
        const std::vector<Period> atm_swaps =
            dense ? std::vector<Period>{Period(2, Years), Period(5, Years), Period(7, Years), Period(10, Years),
                                        Period(20, Years), Period(30, Years)}
                  : swaps;
        SwaptionQuoteRows atm_rows(atm_options.size());
        for (auto& row : atm_rows)
            for (std::size_t j = 0; j < atm_swaps.size(); ++j) {
                atm_quotes.push_back(std::make_shared<SimpleQuote>(0.2));
                row.emplace_back(atm_quotes.back());
            }
        const auto atm = SwaptionVolatilityMatrix::fixed_quotes(today, calendars::target(),
                                                                BusinessDayConvention::ModifiedFollowing, atm_options,
                                                                atm_swaps, atm_rows, act365);
        SwaptionQuoteRows spread_rows(16), guess_rows(16);
        for (std::size_t node = 0; node < 16; ++node) {
            for (std::size_t k = 0; k < spreads.size(); ++k) {
                spread_quotes.push_back(std::make_shared<SimpleQuote>(0.0));
                spread_rows[node].emplace_back(spread_quotes.back());
            }
            for (double g : {0.04, beta, 0.3, 0.0})
                guess_rows[node].emplace_back(std::make_shared<SimpleQuote>(g));
        }
        cube = std::make_shared<SabrSwaptionVolatilityCube>(
            Handle<SwaptionVolatilityStructure>(atm), options, swaps, spreads, spread_rows,
            swap_index(Period(10, Years)), swap_index(Period(2, Years)), false, guess_rows,
            SabrSwaptionVolatilityCube::FixedFlags{false, true, false, false}, dense, std::nullopt, std::nullopt,
            nullptr, std::nullopt, false, 50, false, 0.0001, settings);

        const auto atm_dates = atm->option_dates();
        const auto atm_times = atm->option_times();
        for (std::size_t i = 0; i < atm_dates.size(); ++i)
            for (std::size_t j = 0; j < atm_swaps.size(); ++j) {
                const double f = cube->atm_forward(atm_dates[i], atm_swaps[j]);
                atm_quotes[i * atm_swaps.size() + j]->set_value(smile(f, f, atm_times[i]));
            }
        const auto dates = cube->option_dates();
        const auto times = cube->option_times();
        for (std::size_t i = 0; i < 4; ++i)
            for (std::size_t j = 0; j < 4; ++j) {
                const double f = cube->atm_forward(dates[i], swaps[j]);
                for (std::size_t k = 0; k < spreads.size(); ++k)
                    spread_quotes[(i * 4 + j) * spreads.size() + k]->set_value(
                        smile(f + spreads[k], f, times[i]) - smile(f, f, times[i]));
            }
        // Forwards a fit asks for: the market cube and the sparse fit, one per
        // node each; the dense pass adds one per added node in the fill (the
        // corners' forwards are the sparse fit's) and one per dense node in
        // its fit.
        const std::size_t dense_nodes = atm_options.size() * atm_swaps.size();
        atm_forward_calls = 32 + (dense ? (dense_nodes - 16) + dense_nodes : 0);
    }

    static double smile(double strike, double forward, double t) {
        return sabr_volatility(strike, forward, t, alpha, beta, nu, rho);
    }

    std::shared_ptr<Settings> settings = std::make_shared<Settings>();
    Handle<YieldTermStructure> forwarding{std::make_shared<FlatForward>(today, 0.03, act365)};
    const std::vector<double> spreads{-0.02, -0.01, 0.0, 0.01, 0.02};
    std::vector<std::shared_ptr<SimpleQuote>> atm_quotes;
    std::vector<std::shared_ptr<SimpleQuote>> spread_quotes;
    std::shared_ptr<SabrSwaptionVolatilityCube> cube;
    std::size_t atm_forward_calls = 0;
};

// A spread quote moves by a hair each time, so that every query refits.
void BM_SabrCubeFirstQuery(benchmark::State& state) {
    SabrCubeMarket market(state.range(0) != 0);
    const double value = market.spread_quotes[0]->value();
    std::size_t n = 0;
    for (auto _ : state) {
        market.spread_quotes[0]->set_value(value + ((++n & 1) != 0 ? 1e-9 : 0.0));
        benchmark::DoNotOptimize(market.cube->volatility_time(3.0, 7.0, 0.03));
    }
    state.counters["atm_forward_calls"] = static_cast<double>(market.atm_forward_calls);
}
BENCHMARK(BM_SabrCubeFirstQuery)->ArgName("atm_calibrated")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// One forward per cube node, sixteen per iteration.
void BM_SabrCubeAtmForwardAtTheNodes(benchmark::State& state) {
    SabrCubeMarket market(false);
    const auto dates = market.cube->option_dates();
    const auto& tenors = market.cube->swap_tenors();
    for (auto _ : state)
        for (const Date& d : dates)
            for (const Period& p : tenors) benchmark::DoNotOptimize(market.cube->atm_forward(d, p));
    state.SetItemsProcessed(state.iterations() * 16);
}
BENCHMARK(BM_SabrCubeAtmForwardAtTheNodes)->Unit(benchmark::kMicrosecond);

void BM_SabrCubeQueryBetweenFits(benchmark::State& state) {
    SabrCubeMarket market(state.range(0) != 0);
    market.cube->perform_calculations();
    const SwaptionVolatilityStructure& s = *market.cube;
    constexpr std::size_t points = 256;
    std::vector<double> t, length, strike;
    for (std::size_t i = 0; i < points; ++i) {
        t.push_back(0.5 + 11.0 * static_cast<double>((i * 97) % points) / points);
        length.push_back(1.0 + 33.0 * static_cast<double>((i * 61) % points) / points);
        strike.push_back(0.005 + 0.05 * static_cast<double>((i * 37) % points) / points);
    }
    std::size_t i = 0;
    const std::size_t before = bench::allocation_count();
    for (auto _ : state) {
        benchmark::DoNotOptimize(s.volatility_time(t[i], length[i], strike[i], true));
        i = (i + 1) % points;
    }
    const std::size_t allocated = bench::allocation_count() - before;
    state.counters["allocs/query"] =
        benchmark::Counter(static_cast<double>(allocated), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_SabrCubeQueryBetweenFits)->ArgName("atm_calibrated")->Arg(0)->Arg(1);

}  // namespace
