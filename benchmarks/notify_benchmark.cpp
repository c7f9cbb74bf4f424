// Notifying the observers of a quote: the path every market-data change takes.
// A short observer list must be served without touching the heap, so this
// program counts the allocations made inside the timed loop and reports a run
// that allocates as an error.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "patterns/observable.hpp"
#include "quotes/simplequote.hpp"

namespace {

std::atomic<std::size_t> allocations{0};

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
    {
        // The count must see an allocation, or a zero below proves nothing.
        const std::size_t probe = allocations.load();
        auto witness = std::make_unique<int>(1);
        benchmark::DoNotOptimize(witness.get());
        if (allocations.load() == probe) state.SkipWithError("allocation counting is not in effect");
    }
    double value = 1.0;
    const std::size_t before = allocations.load();
    for (auto _ : state) {
        value = value == 1.0 ? 2.0 : 1.0;  // a change every time, so every set notifies
        quote->set_value(value);
    }
    const std::size_t allocated = allocations.load() - before;
    state.counters["allocations"] = static_cast<double>(allocated);
    if (allocated != 0) state.SkipWithError("notifying the quote allocated");
    benchmark::DoNotOptimize(observers.front()->updates);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_QuoteNotify)->Arg(1)->Arg(4);

}  // namespace

// Counting replacements of the global allocation functions: the only ones in
// the benchmark program.
void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
// Out of line, so that the compiler does not pair an inlined `free` with the
// `new` expressions of the callers.
[[gnu::noinline]] static void release(void* p) noexcept { std::free(p); }
void operator delete(void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
