// Notifying the observers of a quote: the path every market-data change takes.
// A short observer list must be served without touching the heap, so this
// program counts the allocations made inside the timed loop and reports a run
// that allocates as an error.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <memory>
#include <vector>

#include "allocation_counter.hpp"
#include "patterns/observable.hpp"
#include "quotes/simplequote.hpp"

namespace {

class Counter final : public kestrone::Observer {
  public:
    void update() override { ++updates; }
    bool defers_when_busy() const override { return false; }
    std::size_t updates = 0;
};

void BM_QuoteNotify(benchmark::State& state) {
    auto quote = std::make_shared<kestrone::SimpleQuote>(1.0);
    std::vector<std::shared_ptr<Counter>> observers;
    for (int i = 0; i < state.range(0); ++i) {
        observers.push_back(std::make_shared<Counter>());
        quote->observable().register_observer(observers.back());
    }
    if (!kestrone::bench::allocation_counting_works())
        state.SkipWithError("allocation counting is not in effect");
    double value = 1.0;
    const std::size_t before = kestrone::bench::allocation_count();
    for (auto _ : state) {
        value = value == 1.0 ? 2.0 : 1.0;  // a change every time, so every set notifies
        quote->set_value(value);
    }
    const std::size_t allocated = kestrone::bench::allocation_count() - before;
    state.counters["allocations"] = static_cast<double>(allocated);
    if (allocated != 0) state.SkipWithError("notifying the quote allocated");
    benchmark::DoNotOptimize(observers.front()->updates);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_QuoteNotify)->Arg(1)->Arg(4);

}  // namespace
