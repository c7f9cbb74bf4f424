// Asking an instrument for its NPV. On a calculated instrument the answer
// comes from the cache after one flag test and must cost a few nanoseconds;
// the second case pays for a change under the engine and the full engine run
// that follows it (reset, arguments, validation, calculation, result copy).

#include <benchmark/benchmark.h>

#include <memory>

#include "instrument.hpp"
#include "pricingengine.hpp"
#include "quotes/simplequote.hpp"

namespace {

using namespace kestrone;

struct UnitArguments final : PricingEngineArguments {
    double quantity = null_real;
    void validate() const override { KS_REQUIRE(quantity != null_real, "quantity not set"); }
};

class QuoteEngine final : public GenericEngine<UnitArguments, InstrumentResults> {
  public:
    QuoteEngine() { quote->observable().register_observer(observer()); }
    void calculate() override { results_.npv = arguments_.quantity * quote->value(); }
    std::shared_ptr<SimpleQuote> quote = std::make_shared<SimpleQuote>(5.0);
};

class Position final : public Instrument {
  public:
    bool is_expired() const override { return false; }
    void setup_arguments(PricingEngineArguments& arguments) const override {
        argument_block<UnitArguments>(arguments).quantity = 2.0;
    }
};

void BM_CalculatedInstrumentNpv(benchmark::State& state) {
    auto engine = std::make_shared<QuoteEngine>();
    std::shared_ptr<Instrument> instrument = std::make_shared<Position>();
    instrument->set_pricing_engine(engine);
    instrument->npv();
    for (auto _ : state) {
        benchmark::DoNotOptimize(instrument.get());
        benchmark::DoNotOptimize(instrument->npv());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CalculatedInstrumentNpv);

void BM_InstrumentNpvAfterAChange(benchmark::State& state) {
    auto engine = std::make_shared<QuoteEngine>();
    std::shared_ptr<Instrument> instrument = std::make_shared<Position>();
    instrument->set_pricing_engine(engine);
    double price = 5.0;
    for (auto _ : state) {
        price = price == 5.0 ? 6.0 : 5.0;
        engine->quote->set_value(price);
        benchmark::DoNotOptimize(instrument->npv());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_InstrumentNpvAfterAChange);

}  // namespace
