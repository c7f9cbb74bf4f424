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
// - The same revaluation on the ISDA engine (flat curves: one interval per
//   leg and coupon), and both engines revaluing the swap on a 10-node
//   bootstrapped hazard curve over a 20-node discount curve. Neither engine
//   should allocate once its blocks and grid have grown.
// - The bootstrap of six CDS spread helpers (1Y to 10Y) under either model:
//   cold (a new curve each time, every contract rebuilt) and warm (one quote
//   bumped back and forth on one curve).
// - `survival_probability(t)` on a calculated bootstrapped hazard curve.
// - `CreditDefaultSwap::implied_hazard_rate` of the 5-year swap, a search
//   of about ten valuations on a private curve and engine.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <memory>
#include <vector>

#include "counting_allocations.hpp"
#include "handle.hpp"
#include "instruments/makecds.hpp"
#include "pricingengines/credit/isdacdsengine.hpp"
#include "pricingengines/credit/midpointcdsengine.hpp"
#include "quotes/simplequote.hpp"
#include "termstructures/bootstrap/testhelpers.hpp"
#include "termstructures/credit/flathazardrate.hpp"
#include "termstructures/credit/interpolatedhazardratecurve.hpp"
#include "termstructures/credit/piecewisedefaultcurve.hpp"
#include "termstructures/yields/discountcurve.hpp"
#include "termstructures/yields/flatforward.hpp"
#include "termstructures/yields/piecewiseyieldcurve.hpp"
#include "time/calendars/weekendsonly.hpp"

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

void BM_IsdaCdsRevaluation5Y(benchmark::State& state) {
    const CdsMarket market;
    const auto swap = market.builder().build();
    swap->set_pricing_engine(
        std::make_shared<IsdaCdsEngine>(market.probability, 0.4, market.discount, std::nullopt, market.settings));
    bool up = false;
    bench::counting_allocations(state, [&] {
        up = !up;
        market.hazard->set_value(up ? 0.021 : 0.02);
        return swap->npv();
    });
}
BENCHMARK(BM_IsdaCdsRevaluation5Y)->Unit(benchmark::kMicrosecond);

// Six spread helpers, 1Y to 10Y, on a flat 3% discount curve.
struct CdsStrip {
    std::shared_ptr<Settings> settings = std::make_shared<Settings>();
    Handle<YieldTermStructure> discount;
    std::vector<std::shared_ptr<SimpleQuote>> quotes;
    std::vector<std::shared_ptr<DefaultProbabilityHelper>> helpers;

    CdsStrip(PricingModel model, const std::vector<int>& years, Handle<YieldTermStructure> yield = {}) {
        settings->set_evaluation_date(today);
        discount = yield.is_empty() ? Handle<YieldTermStructure>(std::make_shared<FlatForward>(today, 0.03, act365))
                                    : std::move(yield);
        for (const int y : years) {
            quotes.push_back(std::make_shared<SimpleQuote>(0.008 + 0.0004 * y));
            helpers.push_back(SpreadCdsHelper::with_terms(
                QuoteHandle(quotes.back()), Period(y, TimeUnit::Years), 1, calendars::weekends_only(),
                Frequency::Quarterly, BusinessDayConvention::Following, DateGeneration::CDS, DayCounter::actual360(),
                0.4, discount, CdsHelperTerms{.model = model}, settings));
        }
    }
};

const std::vector<int> six_tenors{1, 2, 3, 5, 7, 10};

void run_cold_bootstrap(benchmark::State& state, PricingModel model) {
    const CdsStrip strip(model, six_tenors);
    for (auto _ : state) {
        const auto curve = PiecewiseDefaultCurve::make(today, strip.helpers, act365);
        curve->calculate();
        benchmark::DoNotOptimize(curve->node_dates().size());
    }
}

void run_warm_bootstrap(benchmark::State& state, PricingModel model) {
    const CdsStrip strip(model, six_tenors);
    const auto curve = PiecewiseDefaultCurve::make(today, strip.helpers, act365);
    curve->calculate();
    bool up = false;
    for (auto _ : state) {
        up = !up;
        strip.quotes[3]->set_value(up ? 0.0101 : 0.01);
        curve->calculate();
        benchmark::DoNotOptimize(curve->node_dates().size());
    }
}

void BM_CdsBootstrapColdIsda6(benchmark::State& state) { run_cold_bootstrap(state, PricingModel::Isda); }
BENCHMARK(BM_CdsBootstrapColdIsda6)->Unit(benchmark::kMicrosecond);
void BM_CdsBootstrapWarmIsda6(benchmark::State& state) { run_warm_bootstrap(state, PricingModel::Isda); }
BENCHMARK(BM_CdsBootstrapWarmIsda6)->Unit(benchmark::kMicrosecond);
void BM_CdsBootstrapColdMidpoint6(benchmark::State& state) { run_cold_bootstrap(state, PricingModel::Midpoint); }
BENCHMARK(BM_CdsBootstrapColdMidpoint6)->Unit(benchmark::kMicrosecond);
void BM_CdsBootstrapWarmMidpoint6(benchmark::State& state) { run_warm_bootstrap(state, PricingModel::Midpoint); }
BENCHMARK(BM_CdsBootstrapWarmMidpoint6)->Unit(benchmark::kMicrosecond);

// A 20-node log-linear discount curve and a 10-node hazard curve
// bootstrapped from ISDA helpers on it (1Y to 10Y).
struct NodeMarket {
    Handle<YieldTermStructure> discount;
    CdsStrip strip;
    std::shared_ptr<PiecewiseDefaultCurve> curve;
    Handle<DefaultProbabilityTermStructure> probability;

    NodeMarket() : discount(discount_nodes()), strip(PricingModel::Isda, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, discount) {
        curve = PiecewiseDefaultCurve::make(today, strip.helpers, act365);
        curve->calculate();
        probability.link_to(curve);
    }
    static std::shared_ptr<YieldTermStructure> discount_nodes() {
        std::vector<Date> dates{today};
        std::vector<double> discounts{1.0};
        for (int i = 1; i < 20; ++i) {
            dates.push_back(today + 200 * i);
            discounts.push_back(std::exp(-(0.02 + 0.0005 * i) * 200.0 * i / 365.0));
        }
        return std::make_shared<DiscountCurve>(dates, discounts, act365);
    }
};

template <class Engine>
void run_node_revaluation(benchmark::State& state) {
    const NodeMarket market;
    const auto swap = MakeCreditDefaultSwap(Period(5, TimeUnit::Years), 0.01, market.strip.settings)
                          .with_nominal(1e6)
                          .build();
    swap->set_pricing_engine(
        std::make_shared<Engine>(market.probability, 0.4, market.discount, std::nullopt, market.strip.settings));
    bench::counting_allocations(state, [&] {
        swap->recalculate();
        return swap->npv();
    });
}

void BM_IsdaCdsRevaluation5YNodes(benchmark::State& state) { run_node_revaluation<IsdaCdsEngine>(state); }
BENCHMARK(BM_IsdaCdsRevaluation5YNodes)->Unit(benchmark::kMicrosecond);
void BM_MidPointCdsRevaluation5YNodes(benchmark::State& state) { run_node_revaluation<MidPointCdsEngine>(state); }
BENCHMARK(BM_MidPointCdsRevaluation5YNodes)->Unit(benchmark::kMicrosecond);

void BM_SurvivalPiecewiseDefaultCurve10(benchmark::State& state) {
    const NodeMarket market;
    run_survival(state, *market.curve, market.curve->max_time());
}
BENCHMARK(BM_SurvivalPiecewiseDefaultCurve10);

void BM_CdsImpliedHazardRate5Y(benchmark::State& state) {
    const CdsMarket market;
    const auto swap = market.builder().build();
    for (auto _ : state)
        benchmark::DoNotOptimize(
            swap->implied_hazard_rate(1000.0, market.discount, act365, 0.4, 1e-10, PricingModel::Midpoint));
}
BENCHMARK(BM_CdsImpliedHazardRate5Y)->Unit(benchmark::kMicrosecond);

void BM_MakeCreditDefaultSwap5Y(benchmark::State& state) {
    const CdsMarket market;
    const MakeCreditDefaultSwap builder = market.builder();
    bench::counting_allocations(state, [&] { return builder.build()->maturity().serial_number(); });
}
BENCHMARK(BM_MakeCreditDefaultSwap5Y)->Unit(benchmark::kMicrosecond);

}  // namespace
