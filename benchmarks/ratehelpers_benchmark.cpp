// Rate helpers: the cold bootstrap of a 30-instrument curve of four Euribor
// deposits and 26 quarterly IMM futures (to about 6.5 years) on a fresh
// (Discount, LogLinear) curve, its warm re-run after one futures price
// moves, and the implied quote of a deposit, a par FRA and a future on the
// calculated curve; the cold bootstrap of a 30-instrument curve of five
// deposits, eight futures and 17 swaps out to 30 years, and the implied
// quote of a 10-year swap on it; the cold bootstrap of an ESTR curve of 20
// annual compounded OIS quotes from 1 month to 30 years, and the implied
// quote of its 5-year helper (a swap of five yearly coupons, each with its
// day-by-day schedule, valued afresh). Every benchmark reports its
// allocations per iteration; the money-market implied quotes must make none.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "allocation_counter.hpp"
#include "indexes/ibor/euribor.hpp"
#include "indexes/ibor/overnight.hpp"
#include "quotes/simplequote.hpp"
#include "termstructures/yields/piecewiseyieldcurve.hpp"
#include "termstructures/yields/ratehelpers.hpp"
#include "time/calendars/target.hpp"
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

// A Euribor 6M curve to 30 years: deposits of 1W, 1M, 2M, 3M and 6M, eight
// quarterly IMM futures from March 2025, and annual 30/360 swaps of 3 to 15,
// 18, 20, 25 and 30 years quoted near the par rates of the same forwards.
struct SwapStrip {
    std::shared_ptr<Settings> settings = std::make_shared<Settings>();
    std::vector<std::shared_ptr<RateHelper>> helpers;
    std::shared_ptr<SwapRateHelper> ten_years;

    // The average of `Strip::forward` over [0, t].
    static double average_forward(double t) { return 0.03 + 0.01 * (1.0 - 3.0 / t * (1.0 - std::exp(-t / 3.0))); }

    SwapStrip() {
        settings->set_evaluation_date(today);
        using enum TimeUnit;
        for (const Period tenor : {Period(1, Weeks), Period(1, Months), Period(2, Months), Period(3, Months),
                                   Period(6, Months)}) {
            const auto index = Euribor::make(tenor, {}, settings);
            helpers.push_back(DepositRateHelper::make(quote_handle_from_value(Strip::forward(0.0)), *index));
        }
        const auto euribor3m = Euribor::three_months({}, settings);
        Date start = next_imm_date(Date(1, 3, 2025), true);
        for (int i = 0; i < 8; ++i) {
            helpers.push_back(FuturesRateHelper::from_index(
                quote_handle_from_value(100.0 * (1.0 - Strip::forward(0.25 * i))), start, *euribor3m,
                QuoteHandle(), FuturesType::Imm));
            start = next_imm_date(start, true);
        }
        const auto euribor6m = Euribor::six_months({}, settings);
        for (const int years : {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 18, 20, 25, 30}) {
            auto swap = SwapRateHelper::make(quote_handle_from_value(average_forward(years)), Period(years, Years),
                                             calendars::target(), Frequency::Annual,
                                             BusinessDayConvention::ModifiedFollowing,
                                             DayCounter::thirty360(Thirty360Convention::BondBasis), *euribor6m);
            if (years == 10) ten_years = swap;
            helpers.push_back(std::move(swap));
        }
    }

    std::shared_ptr<PiecewiseLogLinearDiscount> curve() const {
        return PiecewiseLogLinearDiscount::make(today, helpers, DayCounter::actual365_fixed());
    }
};

// An ESTR curve: spot-starting annual OIS of 1, 3, 6 and 9 months, 1 to 10,
// 12, 15, 20, 25 and 30 years, quoted near the par rates of the forwards
// above.
struct OisStrip {
    std::shared_ptr<Settings> settings = std::make_shared<Settings>();
    std::vector<std::shared_ptr<RateHelper>> helpers;
    std::shared_ptr<OISRateHelper> five_years;

    OisStrip() {
        settings->set_evaluation_date(today);
        using enum TimeUnit;
        const auto estr = Estr::make({}, settings);
        std::vector<Period> tenors{Period(1, Months), Period(3, Months), Period(6, Months), Period(9, Months)};
        for (const int years : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 15, 20, 25, 30}) tenors.emplace_back(years, Years);
        for (const Period tenor : tenors) {
            const double t = tenor.unit() == Months ? tenor.length() / 12.0 : tenor.length();
            auto helper = OISRateHelper::make(2, tenor, quote_handle_from_value(SwapStrip::average_forward(t)), *estr,
                                              {}, 0, BusinessDayConvention::Following, Frequency::Annual,
                                              Period(0, Days), {}, Pillar::LastRelevantDate, Date(),
                                              RateAveraging::Compound, settings);
            if (tenor == Period(5, Years)) five_years = helper;
            helpers.push_back(std::move(helper));
        }
    }

    std::shared_ptr<PiecewiseLogLinearDiscount> curve() const {
        return PiecewiseLogLinearDiscount::make(today, helpers, DayCounter::actual365_fixed());
    }
};

void report_allocations(benchmark::State& state, std::size_t before) {
    state.counters["allocations"] = benchmark::Counter(static_cast<double>(bench::allocation_count() - before),
                                                       benchmark::Counter::kAvgIterations);
}

// A fresh curve over the strip's helpers, bootstrapped by its first query.
template <class HelperStrip>
void measure_cold_bootstrap(benchmark::State& state, const HelperStrip& strip) {
    const std::size_t before = bench::allocation_count();
    for (auto _ : state) {
        const auto curve = strip.curve();
        benchmark::DoNotOptimize(curve->discount(1.0));
    }
    report_allocations(state, before);
}

void BM_ColdBootstrapDepositsAndFutures(benchmark::State& state) {
    measure_cold_bootstrap(state, Strip());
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

void BM_ColdBootstrapDepositsFuturesAndSwaps(benchmark::State& state) {
    measure_cold_bootstrap(state, SwapStrip());
}
BENCHMARK(BM_ColdBootstrapDepositsFuturesAndSwaps)->Unit(benchmark::kMicrosecond);

void BM_TenYearSwapImpliedQuote(benchmark::State& state) {
    SwapStrip strip;
    const auto curve = strip.curve();
    curve->discount(1.0);
    measure_implied_quote(state, *strip.ten_years);
}
BENCHMARK(BM_TenYearSwapImpliedQuote);

void BM_ColdBootstrapOisCurve(benchmark::State& state) {
    measure_cold_bootstrap(state, OisStrip());
}
BENCHMARK(BM_ColdBootstrapOisCurve)->Unit(benchmark::kMicrosecond);

// New helpers each time: their coupons' first valuations and the fit's
// first look at where each flow reads the curve.
void BM_OisHelpersAndCurveFromScratch(benchmark::State& state) {
    const std::size_t before = bench::allocation_count();
    for (auto _ : state) {
        const OisStrip strip;
        benchmark::DoNotOptimize(strip.curve()->discount(1.0));
    }
    report_allocations(state, before);
}
BENCHMARK(BM_OisHelpersAndCurveFromScratch)->Unit(benchmark::kMicrosecond);

void BM_FiveYearOisImpliedQuote(benchmark::State& state) {
    OisStrip strip;
    const auto curve = strip.curve();
    curve->discount(1.0);
    measure_implied_quote(state, *strip.five_years);
}
BENCHMARK(BM_FiveYearOisImpliedQuote);

}  // namespace

namespace {

// The construction of the swap helpers of `SwapStrip` (3 to 30 years, annual
// 30/360 against Euribor 6M) and of the OIS helpers of `OisStrip` (1 month to
// 30 years on ESTR), all kept alive together as a curve's would be:
// schedules, legs, coupons, pricers, engine and observer registrations,
// without any curve. The time is per set; `items_per_second` counts helpers.

// Builds the whole set afresh at each iteration, the previous set freed
// first; `make(k)` gives the k-th helper of `count`.
template <class Helper, class Make>
void measure_construction(benchmark::State& state, std::size_t count, Make&& make) {
    std::vector<std::shared_ptr<Helper>> helpers;
    helpers.reserve(count);
    const std::size_t before = bench::allocation_count();
    for (auto _ : state) {
        helpers.clear();
        for (std::size_t k = 0; k < count; ++k) helpers.push_back(make(k));
        benchmark::DoNotOptimize(helpers.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(count));
    report_allocations(state, before);
}

void BM_SwapRateHelperConstruction(benchmark::State& state) {
    const auto settings = std::make_shared<Settings>();
    settings->set_evaluation_date(today);
    const auto euribor6m = Euribor::six_months({}, settings);
    const QuoteHandle quote = quote_handle_from_value(0.035);
    const std::vector<int> maturities{3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 18, 20, 25, 30};
    measure_construction<SwapRateHelper>(state, maturities.size(), [&](std::size_t k) {
        return SwapRateHelper::make(quote, Period(maturities[k], TimeUnit::Years), calendars::target(),
                                    Frequency::Annual, BusinessDayConvention::ModifiedFollowing,
                                    DayCounter::thirty360(Thirty360Convention::BondBasis), *euribor6m);
    });
}
BENCHMARK(BM_SwapRateHelperConstruction)->Unit(benchmark::kMicrosecond);

void BM_OISRateHelperConstruction(benchmark::State& state) {
    const auto settings = std::make_shared<Settings>();
    settings->set_evaluation_date(today);
    const auto estr = Estr::make({}, settings);
    const QuoteHandle quote = quote_handle_from_value(0.035);
    std::vector<Period> tenors{Period(1, TimeUnit::Months), Period(3, TimeUnit::Months),
                               Period(6, TimeUnit::Months), Period(9, TimeUnit::Months)};
    for (const int years : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 15, 20, 25, 30})
        tenors.emplace_back(years, TimeUnit::Years);
    measure_construction<OISRateHelper>(state, tenors.size(), [&](std::size_t k) {
        return OISRateHelper::make(2, tenors[k], quote, *estr, {}, 0, BusinessDayConvention::Following,
                                   Frequency::Annual, Period(0, TimeUnit::Days), {}, Pillar::LastRelevantDate,
                                   Date(), RateAveraging::Compound, settings);
    });
}
BENCHMARK(BM_OISRateHelperConstruction)->Unit(benchmark::kMicrosecond);

}  // namespace
