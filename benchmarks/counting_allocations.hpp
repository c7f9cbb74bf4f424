#pragma once
// A benchmark loop that reports the heap allocations per iteration beside
// the time.

#include <benchmark/benchmark.h>

#include <cstddef>

#include "allocation_counter.hpp"

namespace kestrone::bench {

// Runs `run` once to warm up, then once per iteration, and reports the
// allocations per iteration as the counter "allocations".
template <class Run>
void counting_allocations(benchmark::State& state, Run run) {
    run();
    if (!allocation_counting_works()) state.SkipWithError("allocation counting is not in effect");
    const std::size_t before = allocation_count();
    for (auto _ : state) benchmark::DoNotOptimize(run());
    state.counters["allocations"] =
        benchmark::Counter(static_cast<double>(allocation_count() - before), benchmark::Counter::kAvgIterations);
}

}  // namespace kestrone::bench
