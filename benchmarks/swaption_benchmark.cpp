// Valuing a 5y x 5y EUR payer swaption (annual 30/360 fixed leg against
// Euribor 6M, at the money) on the Black swaption engine over a flat
// volatility quote, discounting and forwarding on one flat curve over a
// quote.
//
// - The pricing step alone: the engine's reset and calculation on an
//   argument block already filled, the underlying swap already valued on the
//   engine's discounting: annuity, formula, greeks and the eleven additional
//   results from the swap's figures.
// - The whole re-price after a change of the volatility quote: the
//   notification, the argument block filled from the swap (its 25 coupon
//   amounts), the validation, the pricing step and the copy of the results
//   into the swaption. The swap keeps its values: it carries the engine's
//   discounting already and nothing it reads has changed.
// - The whole re-price after a change of the curve: as above, plus the
//   revaluation of the swap (every floating coupon forecasts afresh).
// - `MakeSwaption` at the money: the index's swap built and valued for the
//   strike, then the underlying built.
// Each reports its allocations per iteration.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <memory>

#include "allocation_counter.hpp"
#include "handle.hpp"
#include "indexes/ibor/euribor.hpp"
#include "indexes/swapindex.hpp"
#include "instruments/makeswaption.hpp"
#include "instruments/swaption.hpp"
#include "pricingengines/swaption/blackswaptionengine.hpp"
#include "quotes/simplequote.hpp"
#include "settings.hpp"
#include "termstructures/yields/flatforward.hpp"
#include "time/calendars/target.hpp"

namespace {

using namespace kestrone;

const Date today(2, 1, 2025);
const DayCounter act365 = DayCounter::actual365_fixed();

std::shared_ptr<Settings> dated_settings() {
    auto settings = std::make_shared<Settings>();
    settings->set_evaluation_date(today);
    return settings;
}

struct Market {
    Market() {
        swaption->set_pricing_engine(engine);
        swaption->npv();
    }

    std::shared_ptr<Settings> settings = dated_settings();
    std::shared_ptr<SimpleQuote> rate = std::make_shared<SimpleQuote>(0.025);
    Handle<YieldTermStructure> handle{FlatForward::from_quote_handle(today, QuoteHandle(rate), act365)};
    std::shared_ptr<SimpleQuote> volatility = std::make_shared<SimpleQuote>(0.2);
    std::shared_ptr<SwapIndex> index = std::make_shared<SwapIndex>(
        "EuriborSwapIsdaFixA", Period(5, TimeUnit::Years), 2, Currency::eur(), calendars::target(),
        Period(1, TimeUnit::Years), BusinessDayConvention::ModifiedFollowing,
        DayCounter::thirty360(Thirty360Convention::BondBasis), Euribor::six_months(handle, settings), settings);
    std::shared_ptr<BlackSwaptionEngine> engine = BlackSwaptionEngine::with_flat_vol(
        handle, QuoteHandle(volatility), act365, 0.0, CashAnnuityModel::SwapRate, settings);
    MakeSwaption builder{index, Period(5, TimeUnit::Years)};
    std::shared_ptr<Swaption> swaption = builder.build();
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

void BM_BlackSwaptionPricingStep(benchmark::State& state) {
    Market market;
    BlackSwaptionEngine& engine = *market.engine;
    market.swaption->setup_arguments(engine.arguments());
    counting_allocations(state, [&] {
        engine.reset();
        engine.calculate();
        return static_cast<const InstrumentResults&>(engine.results()).npv;
    });
}
BENCHMARK(BM_BlackSwaptionPricingStep);

void BM_SwaptionRepriceAfterVolatilityChange(benchmark::State& state) {
    Market market;
    bool flip = false;
    counting_allocations(state, [&] {
        flip = !flip;
        market.volatility->set_value(flip ? 0.21 : 0.2);
        return market.swaption->npv();
    });
}
BENCHMARK(BM_SwaptionRepriceAfterVolatilityChange);

void BM_SwaptionRepriceAfterCurveChange(benchmark::State& state) {
    Market market;
    bool flip = false;
    counting_allocations(state, [&] {
        flip = !flip;
        market.rate->set_value(flip ? 0.0251 : 0.025);
        return market.swaption->npv();
    });
}
BENCHMARK(BM_SwaptionRepriceAfterCurveChange);

void BM_MakeSwaptionAtTheMoney(benchmark::State& state) {
    Market market;
    counting_allocations(state, [&] { return market.builder.build()->underlying_swap()->fixed_rate(); });
}
BENCHMARK(BM_MakeSwaptionAtTheMoney);

}  // namespace
