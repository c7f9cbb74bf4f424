// Random numbers, each beside the baseline its target is a ratio to, measured
// in the same run:
// - next_u32 against std::mt19937;
// - a uniform sequence of dimension 1000 against 1000 next_real;
// - a PseudoRandom sequence against 1000 (next_real + inverse_cumulative_normal);
// - a Gray-code Sobol draw (integer and float) against XOR-ing one 1000-word
//   row into a buffer;
// - a low-discrepancy Gaussian sequence against a Sobol float draw plus 1000
//   inverse normals.
// Then the batch draws (Sobol points, PseudoRandom sequences) into one
// buffer. Also the SobolRsg construction in 21200 dimensions and Poisson inversion at
// rates 3.5 and 600. The sequence draws report their heap allocations per
// draw (counter "allocations"), which must be 0.

#include <benchmark/benchmark.h>

#include <bit>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "counting_allocations.hpp"
#include "math/distributions/normaldistribution.hpp"
#include "math/distributions/poisson.hpp"
#include "math/randomnumbers/inversecumulativerng.hpp"
#include "math/randomnumbers/lowdiscrepancy.hpp"
#include "math/randomnumbers/mt19937uniformrng.hpp"
#include "math/randomnumbers/randomsequencegenerator.hpp"
#include "math/randomnumbers/rngtraits.hpp"
#include "math/randomnumbers/sobolrsg.hpp"

namespace {

using namespace kestrone;
using kestrone::bench::counting_allocations;

constexpr std::size_t dimension = 1000;

void BM_StdMt19937(benchmark::State& state) {
    std::mt19937 rng(5489);
    for (auto _ : state) benchmark::DoNotOptimize(rng());
}
BENCHMARK(BM_StdMt19937);

void BM_MersenneTwisterNextU32(benchmark::State& state) {
    MersenneTwisterUniformRng rng(5489);
    for (auto _ : state) benchmark::DoNotOptimize(rng.next_u32());
}
BENCHMARK(BM_MersenneTwisterNextU32);

void BM_NextReal1000(benchmark::State& state) {
    MersenneTwisterUniformRng rng(5489);
    std::vector<double> out(dimension);
    for (auto _ : state) {
        for (double& x : out) x = rng.next_real();
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_NextReal1000);

void BM_UniformSequence1000(benchmark::State& state) {
    RandomSequenceGenerator rsg(dimension, 5489);
    counting_allocations(state, [&] { return rsg.next_sequence().value.data(); });
}
BENCHMARK(BM_UniformSequence1000);

void BM_NextRealInverseNormal1000(benchmark::State& state) {
    MersenneTwisterUniformRng rng(5489);
    std::vector<double> out(dimension);
    for (auto _ : state) {
        for (double& x : out) x = inverse_cumulative_normal(rng.next_real());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_NextRealInverseNormal1000);

void BM_PseudoRandomSequence1000(benchmark::State& state) {
    auto rsg = PseudoRandom::make_sequence_generator(dimension, 5489);
    counting_allocations(state, [&] { return rsg.next_sequence().value.data(); });
}
BENCHMARK(BM_PseudoRandomSequence1000);

void BM_RowXor1000(benchmark::State& state) {
    // The floor of a Gray-code step: one row of direction integers XORed into
    // the point, the row chosen by the counter as a draw does.
    std::vector<std::uint32_t> rows(32 * dimension);
    std::mt19937 fill(1);
    for (auto& word : rows) word = static_cast<std::uint32_t>(fill());
    std::vector<std::uint32_t> point(dimension, 0x80000000u);
    std::uint32_t counter = 0;
    for (auto _ : state) {
        ++counter;
        const std::uint32_t* row = rows.data() + static_cast<std::size_t>(std::countr_one(counter)) * dimension;
        for (std::size_t k = 0; k < dimension; ++k) point[k] ^= row[k];
        benchmark::DoNotOptimize(point.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_RowXor1000);

void BM_SobolIntegerDraw1000(benchmark::State& state) {
    SobolRsg rsg(dimension, 0, DirectionIntegers::JoeKuoD6, true);
    counting_allocations(state, [&] { return rsg.next_int32_sequence().data(); });
}
BENCHMARK(BM_SobolIntegerDraw1000);

void BM_SobolFloatDraw1000(benchmark::State& state) {
    SobolRsg rsg(dimension, 0, DirectionIntegers::JoeKuoD6, true);
    counting_allocations(state, [&] { return rsg.next_sequence().data(); });
}
BENCHMARK(BM_SobolFloatDraw1000);

void BM_SobolFloatDrawInverseNormal1000(benchmark::State& state) {
    SobolRsg rsg(dimension, 0, DirectionIntegers::JoeKuoD6, true);
    std::vector<double> out(dimension);
    for (auto _ : state) {
        const auto point = rsg.next_sequence();
        for (std::size_t k = 0; k < dimension; ++k) out[k] = inverse_cumulative_normal(point[k]);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SobolFloatDrawInverseNormal1000);

void BM_LowDiscrepancyGaussian1000(benchmark::State& state) {
    auto rsg = LowDiscrepancy::make_sequence_generator(dimension, 0);
    counting_allocations(state, [&] { return rsg.next_sequence().value.data(); });
}
BENCHMARK(BM_LowDiscrepancyGaussian1000);

void BM_SobolNaturalDraw1000(benchmark::State& state) {
    SobolRsg rsg(dimension, 0, DirectionIntegers::JoeKuoD6, false);
    counting_allocations(state, [&] { return rsg.next_int32_sequence().data(); });
}
BENCHMARK(BM_SobolNaturalDraw1000);

// The batch draws behind the NumPy arrays, in ns per number: 2^16 Sobol
// points of dimension 1 and 100, and 10^4 PseudoRandom sequences of
// dimension 100, into one buffer (benchmarks/python_random_vs_numpy.py sets
// them beside NumPy and SciPy).
void BM_SobolBatch(benchmark::State& state) {
    const auto d = static_cast<std::size_t>(state.range(0));
    constexpr std::uint64_t points = 1u << 16;
    SobolRsg rsg(d, 0, DirectionIntegers::JoeKuoD6, true);
    std::vector<double> out(points * d);
    for (auto _ : state) {
        // Far from the end of the period for any run length.
        if (rsg.draws_left() < points) rsg = SobolRsg(d, 0, DirectionIntegers::JoeKuoD6, true);
        rsg.next_sequences(out.data(), points);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.counters["ns_per_number"] = benchmark::Counter(static_cast<double>(points * d),
                                                         benchmark::Counter::kIsIterationInvariantRate |
                                                             benchmark::Counter::kInvert);
}
BENCHMARK(BM_SobolBatch)->Arg(1)->Arg(100);

void BM_PseudoRandomBatch100(benchmark::State& state) {
    constexpr std::uint64_t sequences = 10000;
    auto rsg = PseudoRandom::make_sequence_generator(100, 5489);
    std::vector<double> out(sequences * 100);
    for (auto _ : state) {
        rsg.next_sequences(out.data(), sequences);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.counters["ns_per_number"] = benchmark::Counter(static_cast<double>(sequences * 100),
                                                         benchmark::Counter::kIsIterationInvariantRate |
                                                             benchmark::Counter::kInvert);
}
BENCHMARK(BM_PseudoRandomBatch100);

void BM_SobolConstruction(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    for (auto _ : state) {
        SobolRsg rsg(n, 0, DirectionIntegers::JoeKuoD6, true);
        benchmark::DoNotOptimize(rsg.last_sequence().data());
    }
    state.SetLabel("dimension " + std::to_string(n));
}
BENCHMARK(BM_SobolConstruction)->Arg(1000)->Arg(21200)->Unit(benchmark::kMillisecond);

void BM_PoissonValue(benchmark::State& state) {
    const double lambda = static_cast<double>(state.range(0)) / 10.0;
    const InverseCumulativePoisson poisson(lambda);
    MersenneTwisterUniformRng rng(42);
    for (auto _ : state) benchmark::DoNotOptimize(poisson.value(rng.next_real()));
    state.SetLabel("lambda " + std::to_string(lambda));
}
BENCHMARK(BM_PoissonValue)->Arg(35)->Arg(6000);

void BM_PoissonNext(benchmark::State& state) {
    InverseCumulativeRng rng(42, 3.5);
    counting_allocations(state, [&] { return rng.next(); });
}
BENCHMARK(BM_PoissonNext);

void BM_PoissonSequence1000(benchmark::State& state) {
    InverseCumulativeRsg<RandomSequenceGenerator, InverseCumulativePoisson> rsg(dimension, 42, 3.5);
    counting_allocations(state, [&] { return rsg.next_sequence().value.data(); });
}
BENCHMARK(BM_PoissonSequence1000);

}  // namespace
