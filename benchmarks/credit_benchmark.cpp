// Credit curves and credit default swaps.
//
// - `survival_probability(t)` through the credit-curve interface on a
//   30-node interpolated hazard-rate curve and on a flat hazard-rate curve,
//   at scrambled times inside the nodes, beside `discount(t)` on a calculated
//   30-node bootstrapped log-linear discount curve in the same run: each call
//   runs the range check and one lookup.
// - The revaluation of a 5-year quarterly CDS (21 coupons) on the mid-point
//   engine after its hazard-rate quote moved: the notification, the engine
//   run with its argument and result copies, and per coupon two survival
//   reads and two discount factors. The steady state reuses the engine's
//   blocks and should allocate nothing.
// - `MakeCreditDefaultSwap::build` of that 5-year swap: schedule, coupons,
//   upfront and rebate flows.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <memory>
#include <vector>

#include "counting_allocations.hpp"
#include "handle.hpp"
#include "instruments/makecds.hpp"
#include "pricingengines/credit/midpointcdsengine.hpp"
#include "quotes/simplequote.hpp"
#include "termstructures/bootstrap/testhelpers.hpp"
#include "termstructures/credit/flathazardrate.hpp"
#include "termstructures/credit/interpolatedhazardratecurve.hpp"
#include "termstructures/yields/flatforward.hpp"
#include "termstructures/yields/piecewiseyieldcurve.hpp"

namespace {

using namespace kestrone;

const Date today(2, 1, 2025);
const DayCounter act365 = DayCounter::actual365_fixed();
constexpr int point_count = 1024;

std::vector<double> query_times(double last) {
    std::vector<double> q;
    for (int k = 0; k < point_count; ++k)
        q.push_back(last * static_cast<double>((k * 617) % point_count) / point_count);
    return q;
}

std::shared_ptr<InterpolatedHazardRateCurve> hazard_curve() {
    std::vector<Date> dates{today};
    std::vector<double> rates{0.01};
    for (int i = 1; i < 30; ++i) {
        dates.push_back(today + 90 + (i - 1) * (i - 1) * 13);
        rates.push_back(0.01 + 0.0005 * i);
    }
    return std::make_shared<InterpolatedHazardRateCurve>(dates, rates, act365);
}

void run_survival(benchmark::State& state, const DefaultProbabilityTermStructure& curve, double last) {
    const auto q = query_times(last);
    std::size_t k = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(curve.survival_probability(q[k]));
        k = (k + 1) & (point_count - 1);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_SurvivalInterpolatedHazardRate30(benchmark::State& state) {
    const auto curve = hazard_curve();
    run_survival(state, *curve, curve->times().back());
}
BENCHMARK(BM_SurvivalInterpolatedHazardRate30);

void BM_SurvivalFlatHazardRate(benchmark::State& state) {
    const auto curve = FlatHazardRate::with_rate(today, 0.02, act365);
    run_survival(state, *curve, 30.0);
}
BENCHMARK(BM_SurvivalFlatHazardRate);

// The survival lookups' allocations, counted apart from their timing.
void BM_SurvivalAllocations(benchmark::State& state) {
    const auto curve = hazard_curve();
    const auto flat = FlatHazardRate::with_rate(today, 0.02, act365);
    bench::counting_allocations(state, [&] {
        return curve->survival_probability(7.5) + flat->survival_probability(7.5);
    });
}
BENCHMARK(BM_SurvivalAllocations);

// The yardstick: a 30-pillar bootstrapped log-linear discount curve.
void BM_DiscountPiecewiseLogLinear30(benchmark::State& state) {
    testing::Quotes quotes;
    std::vector<std::shared_ptr<RateHelper>> helpers;
    for (int i = 1; i <= 30; ++i) {
        const Date end = today + 122 * i;
        const double t = 122.0 * i / 365.0;
        helpers.push_back(testing::DepositLikeHelper::make(
            quotes.add(testing::flat_deposit_quote(0.02 + 0.015 * t / (1.0 + 0.25 * t), today, end)), today, end));
    }
    const auto curve = PiecewiseLogLinearDiscount::make(today, helpers, act365);
    curve->discount(1.0);
    const auto q = query_times(10.0);
    std::size_t k = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(curve->discount(q[k]));
        k = (k + 1) & (point_count - 1);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DiscountPiecewiseLogLinear30);

struct CdsMarket {
    std::shared_ptr<Settings> settings = std::make_shared<Settings>();
    std::shared_ptr<SimpleQuote> hazard = std::make_shared<SimpleQuote>(0.02);
    Handle<YieldTermStructure> discount;
    Handle<DefaultProbabilityTermStructure> probability;

    CdsMarket() {
        settings->set_evaluation_date(today);
        discount.link_to(std::make_shared<FlatForward>(today, 0.03, act365));
        probability.link_to(FlatHazardRate::make(today, QuoteHandle(hazard), act365));
    }
    MakeCreditDefaultSwap builder() const {
        return MakeCreditDefaultSwap(Period(5, TimeUnit::Years), 0.01, settings).with_nominal(1e6);
    }
};

void BM_MidPointCdsRevaluation5Y(benchmark::State& state) {
    const CdsMarket market;
    const auto swap = market.builder().build();
    swap->set_pricing_engine(
        std::make_shared<MidPointCdsEngine>(market.probability, 0.4, market.discount, std::nullopt, market.settings));
    bool up = false;
    bench::counting_allocations(state, [&] {
        up = !up;
        market.hazard->set_value(up ? 0.021 : 0.02);
        return swap->npv();
    });
}
BENCHMARK(BM_MidPointCdsRevaluation5Y)->Unit(benchmark::kMicrosecond);

void BM_MakeCreditDefaultSwap5Y(benchmark::State& state) {
    const CdsMarket market;
    const MakeCreditDefaultSwap builder = market.builder();
    bench::counting_allocations(state, [&] { return builder.build()->maturity().serial_number(); });
}
BENCHMARK(BM_MakeCreditDefaultSwap5Y)->Unit(benchmark::kMicrosecond);

}  // namespace
