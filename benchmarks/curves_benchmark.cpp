// Discount-factor lookups on yield curves: a 30-node log-linear discount
// curve and a 30-node linear zero curve, queried at scrambled times inside
// their nodes, both through the concrete type and through the yield-curve
// interface as callers holding a handle see it; and the flat-forward curve
// after its rate is cached. Each call runs the range check (with the maximum
// time) and the interpolation lookup. The last three query one time through a
// handle, as a query from Python does.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "handle.hpp"
#include "termstructures/yields/discountcurve.hpp"
#include "termstructures/yields/flatforward.hpp"
#include "termstructures/yields/zerocurve.hpp"

namespace {

using namespace kestrone;

constexpr int node_count = 30;
constexpr int point_count = 1024;

const Date reference(2, 1, 2025);
const DayCounter act365 = DayCounter::actual365_fixed();

// Node dates from three months to thirty years, densest at the short end.
std::vector<Date> node_dates() {
    std::vector<Date> dates{reference};
    for (int i = 1; i < node_count; ++i) dates.push_back(reference + 90 + (i - 1) * (i - 1) * 13);
    return dates;
}

std::vector<double> node_times(const std::vector<Date>& dates) {
    std::vector<double> t;
    for (Date d : dates) t.push_back(act365.year_fraction(reference, d));
    return t;
}

// Query times spread over the node range in a scrambled order.
std::vector<double> query_times(double last) {
    std::vector<double> q;
    for (int k = 0; k < point_count; ++k)
        q.push_back(last * static_cast<double>((k * 617) % point_count) / point_count);
    return q;
}

std::shared_ptr<DiscountCurve> discount_curve() {
    const auto dates = node_dates();
    std::vector<double> d;
    for (double t : node_times(dates)) d.push_back(std::exp(-(0.02 + 0.001 * t) * t));
    return std::make_shared<DiscountCurve>(dates, d, act365);
}

std::shared_ptr<ZeroCurve> zero_curve() {
    const auto dates = node_dates();
    std::vector<double> z;
    for (double t : node_times(dates)) z.push_back(0.02 + 0.001 * t);
    return std::make_shared<ZeroCurve>(dates, z, act365);
}

template <class Curve>
void run_discounts(benchmark::State& state, const Curve& curve, double last) {
    const auto q = query_times(last);
    std::size_t k = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(curve.discount(q[k]));
        k = (k + 1) & (point_count - 1);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_DiscountCurveLogLinear30(benchmark::State& state) {
    const auto curve = discount_curve();
    run_discounts(state, *curve, curve->times().back());
}
BENCHMARK(BM_DiscountCurveLogLinear30);

void BM_DiscountCurveLogLinear30Interface(benchmark::State& state) {
    const auto curve = discount_curve();
    const std::shared_ptr<YieldTermStructure> base = curve;
    run_discounts(state, *base, curve->times().back());
}
BENCHMARK(BM_DiscountCurveLogLinear30Interface);

void BM_ZeroCurveLinear30(benchmark::State& state) {
    const auto curve = zero_curve();
    run_discounts(state, *curve, curve->times().back());
}
BENCHMARK(BM_ZeroCurveLinear30);

void BM_ZeroCurveLinear30Interface(benchmark::State& state) {
    const auto curve = zero_curve();
    const std::shared_ptr<YieldTermStructure> base = curve;
    run_discounts(state, *base, curve->times().back());
}
BENCHMARK(BM_ZeroCurveLinear30Interface);

void BM_FlatForwardCached(benchmark::State& state) {
    const FlatForward curve(reference, 0.03, act365);
    run_discounts(state, curve, 30.0);
}
BENCHMARK(BM_FlatForwardCached);

// One query at one time through a handle, as a query from Python reaches the
// curve (the link resolved on each call): what benchmarks/python_curve_cost.py
// compares the Python call with.
void run_through_handle(benchmark::State& state, std::shared_ptr<YieldTermStructure> curve, double t) {
    const Handle<YieldTermStructure> handle(std::move(curve));
    for (auto _ : state) {
        benchmark::DoNotOptimize(t);
        benchmark::DoNotOptimize(handle.current_link()->discount(t, false));
    }
}

void BM_FlatForwardThroughHandle(benchmark::State& state) {
    run_through_handle(state, std::make_shared<FlatForward>(reference, 0.03, act365), 1.5);
}
BENCHMARK(BM_FlatForwardThroughHandle);

void BM_DiscountCurveLogLinear30ThroughHandle(benchmark::State& state) {
    run_through_handle(state, discount_curve(), 7.3);
}
BENCHMARK(BM_DiscountCurveLogLinear30ThroughHandle);

void BM_ZeroCurveLinear30ThroughHandle(benchmark::State& state) { run_through_handle(state, zero_curve(), 7.3); }
BENCHMARK(BM_ZeroCurveLinear30ThroughHandle);

}  // namespace
