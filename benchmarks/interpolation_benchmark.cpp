// One-dimensional interpolation lookups as curves make them: value() on 30
// nodes at points spread over the whole range, so the bisection takes
// different paths from one call to the next. Also the cubic value, the
// backward-flat primitive and a Levenberg-Marquardt fit of Rosenbrock.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "math/interpolations/cubic.hpp"
#include "math/interpolations/flat.hpp"
#include "math/interpolations/linear.hpp"
#include "math/interpolations/loglinear.hpp"
#include "math/optimization/levenbergmarquardt.hpp"

namespace {

// Builds 30 node times with their discount factors and 1024 query points, then times value() for
// the linear, log-linear and cubic interpolations, the backward-flat primitive, the cubic
// construction itself and a Levenberg-Marquardt minimisation of Rosenbrock residuals. Nodes and
// queries are built once, outside the timed loops, and every lookup loop walks the queries in the
// same order.
constexpr int node_count = 30;
// Must stay a power of two, because the loops wrap their index with & (point_count - 1): 1023 + 1
// gives 1024 & 1023 = 0.
constexpr int point_count = 1024;

// Node times 0.25 .. about 30 years, discount factors at 3% continuous.
std::vector<double> node_times() {
    std::vector<double> t;
    // The gaps grow with i: the first is 0.0345, the last is 57 × 0.0345 ≈ 1.97, and the last node
    // is 0.25 + 841 × 0.0345 = 29.2645.
    for (int i = 0; i < node_count; ++i) t.push_back(0.25 + i * i * 0.0345);
    return t;
}

std::vector<double> discount_factors(const std::vector<double>& t) {
    std::vector<double> d;
    for (double v : t) d.push_back(std::exp(-0.03 * v));
    return d;
}

// Query points inside the node range in a scrambled order.
std::vector<double> query_points(const std::vector<double>& t) {
    std::vector<double> q;
    const double lo = t.front(), hi = t.back();
    for (int k = 0; k < point_count; ++k) {
        // 617 is odd and so coprime with 1024, which makes k → k·617 mod 1024 a permutation: each
        // u in 0, 1/1024 … 1023/1024 appears once, for example 617/1024 for k = 1 and 210/1024 for
        // k = 2. Because u never reaches 1, hi itself is never queried.
        const double u = static_cast<double>((k * 617) % point_count) / point_count;
        q.push_back(lo + u * (hi - lo));
    }
    return q;
}

template <class Interpolation>
void run_values(benchmark::State& state, const Interpolation& f, const std::vector<double>& q) {
    std::size_t k = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(f.value(q[k]));
        k = (k + 1) & (point_count - 1);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_LinearValue30(benchmark::State& state) {
    const auto t = node_times();
    const auto f = kestrone::Linear{}.interpolate(t, discount_factors(t));
    run_values(state, f, query_points(t));
}
BENCHMARK(BM_LinearValue30);

void BM_LogLinearValue30(benchmark::State& state) {
    const auto t = node_times();
    const auto f = kestrone::LogLinear{}.interpolate(t, discount_factors(t));
    run_values(state, f, query_points(t));
}
BENCHMARK(BM_LogLinearValue30);

void BM_CubicValue30(benchmark::State& state) {
    const auto t = node_times();
    const auto f = kestrone::Cubic{}.interpolate(t, discount_factors(t));
    run_values(state, f, query_points(t));
}
BENCHMARK(BM_CubicValue30);

void BM_BackwardFlatPrimitive30(benchmark::State& state) {
    const auto t = node_times();
    const auto f = kestrone::BackwardFlat{}.interpolate(t, discount_factors(t));
    const auto q = query_points(t);
    std::size_t k = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(f.primitive(q[k]));
        k = (k + 1) & (point_count - 1);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BackwardFlatPrimitive30);

void BM_CubicConstruction30(benchmark::State& state) {
    const auto t = node_times();
    const auto d = discount_factors(t);
    // Each iteration pays the construction that the cubic value benchmark does once before its
    // loop.
    for (auto _ : state) benchmark::DoNotOptimize(kestrone::Cubic{}.interpolate(t, d));
}
BENCHMARK(BM_CubicConstruction30);

class Rosenbrock final : public kestrone::CostFunction {
  public:
    kestrone::Array values(const kestrone::Array& x) const override {
        // Squared and summed, the residuals give 100(x1 − x0²)² + (1 − x0)², which is zero only at
        // (1, 1).
        return kestrone::Array{10 * (x[1] - x[0] * x[0]), 1 - x[0]};
    }
};

void BM_LevenbergMarquardtRosenbrock(benchmark::State& state) {
    const Rosenbrock f;
    const kestrone::NoConstraint none;
    const kestrone::EndCriteria criteria(1000, 100, 1e-8, 1e-15, std::nullopt);
    const kestrone::LevenbergMarquardt lm;
    for (auto _ : state) {
        // A fresh problem each iteration, so every minimisation starts at (−1.2, 1).
        kestrone::Problem p(f, none, kestrone::Array{-1.2, 1});
        benchmark::DoNotOptimize(lm.minimize(p, criteria));
    }
}
BENCHMARK(BM_LevenbergMarquardtRosenbrock);

}  // namespace
