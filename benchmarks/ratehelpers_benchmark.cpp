// Money-market rate helpers: the cold bootstrap of a 30-instrument curve of
// four Euribor deposits and 26 quarterly IMM futures (to about 6.5 years)
// on a fresh (Discount, LogLinear) curve, its warm re-run after one futures
// price moves, and the implied quote of a deposit, a par FRA and a future on
// the calculated curve. Every benchmark reports its allocations per
// iteration; the implied quotes must make none.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "allocation_counter.hpp"
#include "indexes/ibor/euribor.hpp"
#include "quotes/simplequote.hpp"
#include "termstructures/yields/piecewiseyieldcurve.hpp"
#include "termstructures/yields/ratehelpers.hpp"
#include "time/imm.hpp"

namespace {

using namespace kestrone;

// Thursday; Euribor spot is Monday 6 January.
const Date today(2, 1, 2025);
constexpr int futures_count = 26;

// The market: a forward curve rising from 3% towards 4%.
struct Strip {
    std::shared_ptr<Settings> settings = std::make_shared<Settings>();
    std::vector<std::shared_ptr<SimpleQuote>> quotes;
    std::vector<std::shared_ptr<RateHelper>> helpers;
    std::shared_ptr<DepositRateHelper> deposit;
    std::shared_ptr<FuturesRateHelper> future;

    static double forward(double t) { return 0.03 + 0.01 * (1.0 - std::exp(-t / 3.0)); }

    Strip() {
        settings->set_evaluation_date(today);
        using enum TimeUnit;
        for (const Period tenor : {Period(1, Weeks), Period(1, Months), Period(2, Months), Period(3, Months)}) {
            const auto index = Euribor::make(tenor, {}, settings);
            quotes.push_back(std::make_shared<SimpleQuote>(forward(0.0)));
            deposit = DepositRateHelper::make(QuoteHandle(quotes.back()), *index);
            helpers.push_back(deposit);
        }
        const auto euribor3m = Euribor::three_months({}, settings);
        Date start = next_imm_date(Date(1, 3, 2025), true);
        for (int i = 0; i < futures_count; ++i) {
            quotes.push_back(std::make_shared<SimpleQuote>(100.0 * (1.0 - forward(0.25 * i))));
            future = FuturesRateHelper::from_index(QuoteHandle(quotes.back()), start, *euribor3m, QuoteHandle(),
                                                   FuturesType::Imm);
            helpers.push_back(future);
            start = next_imm_date(start, true);
        }
    }

    std::shared_ptr<PiecewiseLogLinearDiscount> curve() const {
        return PiecewiseLogLinearDiscount::make(today, helpers, DayCounter::actual365_fixed());
    }
    std::shared_ptr<PiecewiseLogLinearDiscount> bootstrapped_curve() const {
        auto fitted = curve();
        fitted->discount(1.0);
        return fitted;
    }
};

void report_allocations(benchmark::State& state, std::size_t before) {
    state.counters["allocations"] = benchmark::Counter(static_cast<double>(bench::allocation_count() - before),
                                                       benchmark::Counter::kAvgIterations);
}

void BM_ColdBootstrapDepositsAndFutures(benchmark::State& state) {
    Strip strip;
    const std::size_t before = bench::allocation_count();
    for (auto _ : state) {
        const auto curve = strip.curve();
        benchmark::DoNotOptimize(curve->discount(1.0));
    }
    report_allocations(state, before);
}
BENCHMARK(BM_ColdBootstrapDepositsAndFutures)->Unit(benchmark::kMicrosecond);

void BM_WarmRerunAfterOneFuturesPriceMoves(benchmark::State& state) {
    Strip strip;
    const auto curve = strip.bootstrapped_curve();
    const std::shared_ptr<SimpleQuote>& moved = strip.quotes[12];
    const double base = moved->value();
    bool up = false;
    const std::size_t before = bench::allocation_count();
    for (auto _ : state) {
        up = !up;
        moved->set_value(up ? base - 0.01 : base);
        benchmark::DoNotOptimize(curve->discount(1.0));
    }
    report_allocations(state, before);
}
BENCHMARK(BM_WarmRerunAfterOneFuturesPriceMoves)->Unit(benchmark::kMicrosecond);

// The helper must be linked to a calculated curve.
void measure_implied_quote(benchmark::State& state, const RateHelper& helper) {
    if (!bench::allocation_counting_works()) state.SkipWithError("allocation counting is not in effect");
    const std::size_t before = bench::allocation_count();
    for (auto _ : state) benchmark::DoNotOptimize(helper.implied_quote());
    report_allocations(state, before);
}

void BM_DepositImpliedQuote(benchmark::State& state) {
    Strip strip;
    const auto curve = strip.bootstrapped_curve();
    measure_implied_quote(state, *strip.deposit);
}
BENCHMARK(BM_DepositImpliedQuote);

void BM_ParFraImpliedQuote(benchmark::State& state) {
    Strip strip;
    const auto euribor6m = Euribor::six_months({}, strip.settings);
    const auto fra = FraRateHelper::from_rate(0.035, Period(1, TimeUnit::Years), *euribor6m, false);
    const auto curve = strip.bootstrapped_curve();
    fra->set_term_structure(curve);
    measure_implied_quote(state, *fra);
}
BENCHMARK(BM_ParFraImpliedQuote);

void BM_FuturesImpliedQuote(benchmark::State& state) {
    Strip strip;
    const auto curve = strip.bootstrapped_curve();
    measure_implied_quote(state, *strip.future);
}
BENCHMARK(BM_FuturesImpliedQuote);

}  // namespace
