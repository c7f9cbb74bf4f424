// Bootstrapping a 30-pillar curve from deposit-like helpers (the test
// suite's stand-ins, which quote a simple rate off the curve): a cold
// bootstrap of a fresh (Discount, LogLinear) curve, a warm re-run of a
// calculated one after one quote moves, the same cold strip on a (ZeroYield,
// Cubic) curve with its convergence passes, and discount factors read from a
// calculated curve. The real deposit-and-swap strips of the rate helpers
// cost more per helper; these figures are the bootstrap's own share.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "termstructures/bootstrap/testhelpers.hpp"
#include "termstructures/yields/piecewiseyieldcurve.hpp"

namespace {

using namespace kestrone;
using testing::DepositLikeHelper;

const Date today(2, 1, 2025);
const DayCounter act365 = DayCounter::actual365_fixed();
constexpr int helper_count = 30;

// Spot deposits every four months to ten years, on a humped curve.
struct Strip {
    testing::Quotes quotes;
    std::vector<std::shared_ptr<RateHelper>> helpers;

    Strip() {
        for (int i = 1; i <= helper_count; ++i) {
            const Date end = today + 122 * i;
            const double t = 122.0 * i / 365.0;
            const double rate = 0.02 + 0.015 * t / (1.0 + 0.25 * t);
            helpers.push_back(DepositLikeHelper::make(quotes.add(testing::flat_deposit_quote(rate, today, end)),
                                                      today, end));
        }
    }
};

template <class Curve>
void cold_bootstrap(benchmark::State& state) {
    Strip strip;
    for (auto _ : state) {
        const auto curve = Curve::make(today, strip.helpers, act365);
        benchmark::DoNotOptimize(curve->discount(1.0));
    }
}

void BM_ColdBootstrapLogLinearDiscount(benchmark::State& state) { cold_bootstrap<PiecewiseLogLinearDiscount>(state); }
BENCHMARK(BM_ColdBootstrapLogLinearDiscount)->Unit(benchmark::kMicrosecond);

void BM_ColdBootstrapCubicZero(benchmark::State& state) { cold_bootstrap<PiecewiseCubicZero>(state); }
BENCHMARK(BM_ColdBootstrapCubicZero)->Unit(benchmark::kMicrosecond);

void BM_WarmRerunAfterOneBump(benchmark::State& state) {
    Strip strip;
    const auto curve = PiecewiseLogLinearDiscount::make(today, strip.helpers, act365);
    curve->discount(1.0);
    const std::shared_ptr<SimpleQuote>& moved = strip.quotes.quotes[helper_count / 2];
    const double base = moved->value();
    bool up = false;
    for (auto _ : state) {
        up = !up;
        moved->set_value(up ? base + 1e-4 : base);
        benchmark::DoNotOptimize(curve->discount(1.0));
    }
}
BENCHMARK(BM_WarmRerunAfterOneBump)->Unit(benchmark::kMicrosecond);

void BM_DiscountOnCalculatedCurve(benchmark::State& state) {
    Strip strip;
    const auto curve = PiecewiseLogLinearDiscount::make(today, strip.helpers, act365);
    std::vector<double> times;
    for (int k = 0; k < 1024; ++k) times.push_back(10.0 * ((k * 617) % 1024) / 1024.0);
    std::size_t k = 0;
    curve->discount(1.0);
    for (auto _ : state) {
        benchmark::DoNotOptimize(curve->discount(times[k]));
        k = (k + 1) & 1023;
    }
}
BENCHMARK(BM_DiscountOnCalculatedCurve);

}  // namespace
