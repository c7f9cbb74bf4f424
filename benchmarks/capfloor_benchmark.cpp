// Caps on the Black engine and the stripping of a cap volatility surface.
//
// - The revaluation of a 10-year quarterly Euribor 3M cap (40 caplets) on a
//   flat-volatility Black engine after its volatility quote changed: the
//   notification, the argument block (40 coupon rates forecast afresh on the
//   curve) and the 40 caplets (discount factor, option time, variance, price
//   and vega each).
// - The Black engine's own run on that filled block, without the instrument:
//   the caplet loop and the two additional results.
// - The filling of that block alone: 40 fixing dates and 40 coupon rates.
// - A new strip of a 10-year x 10-strike surface on Euribor 6M after one of
//   its quotes changed: 19 optionlets, 19 caps for the dates, 190 cap prices
//   on one flat-volatility engine and 190 implied-volatility solves, each
//   started from the previous strip's answer.
// Each reports its allocations per iteration.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <memory>
#include <vector>

#include "allocation_counter.hpp"
#include "handle.hpp"
#include "indexes/ibor/euribor.hpp"
#include "instruments/makecapfloor.hpp"
#include "pricingengines/capfloor/blackcapfloorengine.hpp"
#include "quotes/simplequote.hpp"
#include "settings.hpp"
#include "termstructures/volatility/optionlet/optionletstripper1.hpp"
#include "termstructures/yields/flatforward.hpp"
#include "time/calendars/target.hpp"

namespace {

using namespace kestrone;

const Date today(2, 1, 2025);
const DayCounter act365 = DayCounter::actual365_fixed();

struct Market {
    Market() { settings->set_evaluation_date(today); }
    std::shared_ptr<Settings> settings = std::make_shared<Settings>();
    Handle<YieldTermStructure> curve{std::make_shared<FlatForward>(today, 0.025, act365)};
};

// Runs `step` per iteration and reports the allocations per iteration.
template <class Step>
void counting_allocations(benchmark::State& state, Step step) {
    step();
    if (!bench::allocation_counting_works()) state.SkipWithError("allocation counting is not in effect");
    const std::size_t before = bench::allocation_count();
    for (auto _ : state) benchmark::DoNotOptimize(step());
    state.counters["allocations"] = benchmark::Counter(static_cast<double>(bench::allocation_count() - before),
                                                       benchmark::Counter::kAvgIterations);
}

struct TenYearCap {
    explicit TenYearCap(const Market& market)
        : engine(BlackCapFloorEngine::with_flat_vol(market.curve, QuoteHandle(quote), act365, 0.0, market.settings)),
          // A forward start keeps the first caplet: 40 of them.
          cap(MakeCapFloor(CapFloorType::Cap, Period(10, TimeUnit::Years),
                           Euribor::three_months(market.curve, market.settings), 0.025, Period(1, TimeUnit::Days),
                           market.settings)
                  .with_pricing_engine(engine)
                  .build()) {}
    std::shared_ptr<SimpleQuote> quote = std::make_shared<SimpleQuote>(0.2);
    std::shared_ptr<BlackCapFloorEngine> engine;
    std::shared_ptr<CapFloor> cap;
};

void BM_CapRevaluationAfterVolatilityChange(benchmark::State& state) {
    const Market market;
    TenYearCap ten_years(market);
    if (ten_years.cap->leg().size() != 40) state.SkipWithError("expected 40 caplets");
    bool flip = false;
    counting_allocations(state, [&] {
        flip = !flip;
        ten_years.quote->set_value(flip ? 0.2001 : 0.2);
        return ten_years.cap->npv();
    });
}
BENCHMARK(BM_CapRevaluationAfterVolatilityChange);

void BM_BlackCapFloorEngineRun(benchmark::State& state) {
    const Market market;
    TenYearCap ten_years(market);
    ten_years.cap->setup_arguments(ten_years.engine->arguments());
    counting_allocations(state, [&] {
        ten_years.engine->reset();
        ten_years.engine->calculate();
        return ten_years.engine->results().base()->npv;
    });
}
BENCHMARK(BM_BlackCapFloorEngineRun);

void BM_CapFloorArgumentsFill(benchmark::State& state) {
    const Market market;
    TenYearCap ten_years(market);
    CapFloorArguments block;
    counting_allocations(state, [&] {
        ten_years.cap->fill_arguments(block);
        return block.forwards.back();
    });
}
BENCHMARK(BM_CapFloorArgumentsFill);

void BM_StripTenYearsTenStrikes(benchmark::State& state) {
    const Market market;
    std::vector<Period> tenors;
    for (int y = 1; y <= 10; ++y) tenors.emplace_back(y, TimeUnit::Years);
    std::vector<double> strikes;
    for (int k = 0; k < 10; ++k) strikes.push_back(0.015 + 0.0025 * k);
    std::vector<std::shared_ptr<SimpleQuote>> quotes;
    CapFloorQuoteRows rows;
    for (std::size_t i = 0; i < tenors.size(); ++i) {
        std::vector<QuoteHandle> row;
        for (std::size_t j = 0; j < strikes.size(); ++j) {
            const double k = strikes[j] - 0.025;
            const double volatility = 0.18 + 0.04 / (1.0 + static_cast<double>(i)) + 10.0 * k * k;
            quotes.push_back(std::make_shared<SimpleQuote>(volatility));
            row.emplace_back(quotes.back());
        }
        rows.push_back(row);
    }
    const auto surface = CapFloorTermVolSurface::moving_with_quotes(
        0, calendars::target(), BusinessDayConvention::ModifiedFollowing, tenors, strikes, rows, act365,
        market.settings);
    const OptionletStripper1 stripper(surface, Euribor::six_months(market.curve, market.settings),
                                      Handle<YieldTermStructure>(), 1e-8, 100);
    if (stripper.optionlet_maturities() != 19) state.SkipWithError("expected 19 optionlets");
    const double base = quotes[45]->value();
    bool flip = false;
    counting_allocations(state, [&] {
        flip = !flip;
        quotes[45]->set_value(flip ? base + 0.0001 : base);
        return stripper.switch_strike();
    });
}
BENCHMARK(BM_StripTenYearsTenStrikes)->Unit(benchmark::kMillisecond);

}  // namespace
