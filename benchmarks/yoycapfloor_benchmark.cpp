// Year-on-year optionlets, on the test market of the year-on-year cap/floor
// tests (flat 2.5 % year-on-year curve, flat 3 % nominal curve, constant
// 20 % optionlet volatility on a live quote, base date 1 October 2024).
//
// - One optionlet price under each distribution (forward 2.5 %, strike 2 %),
//   against the Black and Bachelier formulas themselves.
// - The constant volatility's total variance: the observed date, the base
//   date, the range check, the quote and the year fraction.
// - The rate of a coupon capped at 3 % and floored at 1 % on the Black
//   optionlet pricer: the index fixing, the swaplet and two optionlets.
// - A 10-year cap (10 optionlets) on the Black engine revalued after its
//   volatility quote changed: the notification, the argument block and the
//   10 optionlets; only the three result lists may allocate.
// - The engine's own run on that filled block.
// Each reports its allocations per iteration.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "cashflows/yoyinflationoptionletpricer.hpp"
#include "counting_allocations.hpp"
#include "instruments/makeyoyinflationcapfloor.hpp"
#include "pricingengines/blackformula.hpp"
#include "pricingengines/inflation/inflationcapfloorengines.hpp"
#include "testing/yoy_capfloor_market.hpp"

namespace {

using namespace kestrone;
using kestrone::bench::counting_allocations;
using kestrone::testing::YoYCapFloorMarket;

void BM_YoYOptionletPrice(benchmark::State& state) {
    const auto distribution = static_cast<YoYOptionletDistribution>(state.range(0));
    double strike = 0.02;
    counting_allocations(state, [&] {
        benchmark::DoNotOptimize(strike);
        return yoy_optionlet_price(distribution, OptionType::Call, strike, 0.025, 0.2, 1.0);
    });
}
BENCHMARK(BM_YoYOptionletPrice)->Arg(0)->Arg(1)->Arg(2)->ArgNames({"distribution"});

void BM_YoYTotalVariance(benchmark::State& state) {
    const YoYCapFloorMarket market;
    const auto surface = market.volatility.current_link();
    const Period no_lag(0, TimeUnit::Days);
    Date fixing(15, 10, 2027);
    counting_allocations(state, [&] {
        benchmark::DoNotOptimize(fixing);
        return surface->total_variance(fixing, 0.02, no_lag);
    });
}
BENCHMARK(BM_YoYTotalVariance);

void BM_CappedFlooredYoYCouponRate(benchmark::State& state) {
    const YoYCapFloorMarket market;
    YoYInflationLeg leg = market.leg_builder();
    leg.with_caps({0.03}).with_floors({0.01});
    const auto coupon = leg.capped_floored_coupons()[2];
    coupon->set_pricer(YoYInflationOptionletCouponPricer::black(market.volatility, market.nominal));
    counting_allocations(state, [&] { return coupon->rate(); });
}
BENCHMARK(BM_CappedFlooredYoYCouponRate);

struct TenYearCap {
    explicit TenYearCap(const YoYCapFloorMarket& market)
        : engine(YoYInflationCapFloorEngine::black(market.index, market.volatility, market.nominal)),
          cap(MakeYoYInflationCapFloor(CapFloorType::Cap, market.index, 10, calendars::target(),
                                       Period(3, TimeUnit::Months), CpiInterpolationType::Flat, market.settings)
                  .with_strike(0.02)
                  .with_pricing_engine(engine)
                  .build()) {}
    std::shared_ptr<YoYInflationCapFloorEngine> engine;
    std::shared_ptr<YoYInflationCapFloor> cap;
};

void BM_YoYCapRevaluationAfterVolatilityChange(benchmark::State& state) {
    const YoYCapFloorMarket market;
    const TenYearCap ten_years(market);
    if (ten_years.cap->optionlet_count() != 10) state.SkipWithError("expected 10 optionlets");
    bool flip = false;
    counting_allocations(state, [&] {
        flip = !flip;
        market.sigma->set_value(flip ? 0.2001 : 0.2);
        return ten_years.cap->npv();
    });
}
BENCHMARK(BM_YoYCapRevaluationAfterVolatilityChange);

void BM_YoYInflationCapFloorEngineRun(benchmark::State& state) {
    const YoYCapFloorMarket market;
    const TenYearCap ten_years(market);
    ten_years.cap->setup_arguments(ten_years.engine->arguments());
    counting_allocations(state, [&] {
        ten_years.engine->reset();
        ten_years.engine->calculate();
        return ten_years.engine->results().base()->npv;
    });
}
BENCHMARK(BM_YoYInflationCapFloorEngineRun);

}  // namespace
