// Inflation reads and the zero-coupon inflation swap, on the UK RPI market of
// the tests (tests/cpp/testing/inflation_market.hpp): history to December
// 2023, a flat 2.5 % Monthly zero curve over five and ten years.
//
// - `fixing` of a published level: the history test and one store lookup.
// - `lagged_fixing` of 15 January 2029 with a three-month lag, Linear: two
//   forecast levels (October and November 2028), each with its base-date
//   test, the base level, a curve read by date and a power.
// - `zero_rate_date` on the curve, without and with a monthly
//   multiplicative seasonality.
// - `fair_rate` of a five-year swap: two lagged observations (history at the
//   start, a forecast at maturity), no engine.
// - A `Payer` swap revalued after its index's curve handle is relinked
//   between two curves: the notification through index and flow, the engine
//   run, the indexed amount forecast afresh and two discounts.
// Each reports its allocations per iteration, all of which should be 0.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "allocation_counter.hpp"
#include "counting_allocations.hpp"
#include "instruments/zerocouponinflationswap.hpp"
#include "pricingengines/swap/discountingswapengine.hpp"
#include "termstructures/inflation/seasonality.hpp"
#include "termstructures/yields/flatforward.hpp"
#include "testing/inflation_market.hpp"

namespace {

using namespace kestrone;
using kestrone::testing::InflationMarket;

const DayCounter act365 = DayCounter::actual365_fixed();
const Period three_months(3, TimeUnit::Months);

std::shared_ptr<ZeroCouponInflationSwap> five_year_swap(const InflationMarket& market) {
    return ZeroCouponInflationSwap::make(SwapType::Payer, 1.0e6, market.today, Date(15, 1, 2029),
                                         Calendar::null_calendar(), BusinessDayConvention::Following, act365, 0.02,
                                         market.rpi, three_months, CpiInterpolationType::Flat, std::nullopt,
                                         std::nullopt, market.settings);
}

void BM_InflationHistoryFixing(benchmark::State& state) {
    const InflationMarket market;
    bench::counting_allocations(state, [&] { return market.rpi->fixing(Date(20, 11, 2023)); });
}
BENCHMARK(BM_InflationHistoryFixing);

void BM_InflationLinearLaggedForecast(benchmark::State& state) {
    const InflationMarket market;
    bench::counting_allocations(state, [&] {
        return market.rpi->lagged_fixing(Date(15, 1, 2029), three_months, CpiInterpolationType::Linear);
    });
}
BENCHMARK(BM_InflationLinearLaggedForecast);

void BM_ZeroInflationRateByDate(benchmark::State& state) {
    const auto curve = InflationMarket::flat_curve(0.025);
    bench::counting_allocations(state, [&] { return curve->zero_rate_date(Date(17, 7, 2027)); });
}
BENCHMARK(BM_ZeroInflationRateByDate);

void BM_ZeroInflationRateByDateWithSeasonality(benchmark::State& state) {
    const auto curve = InflationMarket::flat_curve(0.025);
    curve->set_seasonality(std::make_shared<MultiplicativePriceSeasonality>(
        Date(1, 1, 2024), Frequency::Monthly,
        std::vector<double>{0.990, 0.992, 0.995, 0.998, 1.002, 1.006, 1.010, 1.008, 1.004, 1.000, 0.996, 0.993}));
    bench::counting_allocations(state, [&] { return curve->zero_rate_date(Date(17, 7, 2027)); });
}
BENCHMARK(BM_ZeroInflationRateByDateWithSeasonality);

void BM_ZeroCouponInflationSwapFairRate(benchmark::State& state) {
    const InflationMarket market;
    const auto swap = five_year_swap(market);
    bench::counting_allocations(state, [&] { return swap->fair_rate(); });
}
BENCHMARK(BM_ZeroCouponInflationSwapFairRate);

void BM_ZeroCouponInflationSwapRevaluationAfterRelink(benchmark::State& state) {
    InflationMarket market;
    const auto swap = five_year_swap(market);
    swap->set_pricing_engine(std::make_shared<DiscountingSwapEngine>(
        Handle<YieldTermStructure>(std::make_shared<FlatForward>(market.today, 0.03, act365)), std::nullopt,
        std::nullopt, std::nullopt, market.settings));
    const std::shared_ptr<ZeroInflationTermStructure> curves[] = {InflationMarket::flat_curve(0.025),
                                                                  InflationMarket::flat_curve(0.026)};
    std::size_t k = 0;
    bench::counting_allocations(state, [&] {
        market.curve.link_to(curves[k ^= 1]);
        return swap->npv();
    });
}
BENCHMARK(BM_ZeroCouponInflationSwapRevaluationAfterRelink);

}  // namespace
