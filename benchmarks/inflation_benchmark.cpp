// Inflation reads and the zero-coupon inflation swap, on the UK RPI market of
// the tests (tests/cpp/testing/inflation_market.hpp): history to December
// 2023, a flat 2.5 % Monthly zero curve over five and ten years.
//
// - `fixing` of a published level: the history test and one store lookup.
// - `lagged_fixing` of 15 January 2029 with a three-month lag, Linear: two
//   forecast levels (October and November 2028), each with its base-date
//   test, the base level, a curve read by date and a power.
// - `add_fixing` of a published level again (same value): the period, the
//   value test, and the store comparing and re-storing 31 days.
// - `zero_rate_date` on the curve, without and with a monthly
//   multiplicative seasonality; `zero_rate` by time with extrapolation
//   (the range check and one interpolation).
// - `fair_rate` of a five-year swap: two lagged observations (history at the
//   start, a forecast at maturity), no engine; building that swap.
// - A `Payer` swap revalued after its index's curve handle is relinked
//   between two curves: the notification through index and flow, the engine
//   run, the indexed amount forecast afresh and two discounts.
// - The implied quote of a zero-coupon swap helper linked to a flat curve:
//   the swap's fair rate through the helper's index copy.
// - Cold fits of a piecewise zero curve to 10 zero-coupon helpers (1 to 10
//   years), Flat and Linear, and a warm refit after one quote moves.
// - The implied quote of a year-on-year swap helper of 10 and 30 years on a
//   flat year-on-year curve: one revaluation of its swap.
// - A cold fit of a piecewise year-on-year curve to 15 helpers to 30 years.
// - `zero_rate_date` on a calculated piecewise zero curve.
// Each of the reads and implied quotes reports its allocations per
// iteration, all of which should be 0; the fits report theirs per fit.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "allocation_counter.hpp"
#include "counting_allocations.hpp"
#include "instruments/zerocouponinflationswap.hpp"
#include "quotes/simplequote.hpp"
#include "termstructures/inflation/inflationhelpers.hpp"
#include "termstructures/inflation/piecewiseyoyinflationcurve.hpp"
#include "termstructures/inflation/piecewisezeroinflationcurve.hpp"
#include "pricingengines/swap/discountingswapengine.hpp"
#include "termstructures/inflation/seasonality.hpp"
#include "termstructures/yields/flatforward.hpp"
#include "testing/inflation_market.hpp"
#include "testing/yoy_market.hpp"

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

void BM_InflationAddFixingAgain(benchmark::State& state) {
    const InflationMarket market;
    for (auto _ : state) market.rpi->add_fixing(Date(1, 10, 2023), 100.0);
}
BENCHMARK(BM_InflationAddFixingAgain);

void BM_ZeroInflationRateByTimeExtrapolated(benchmark::State& state) {
    const auto curve = InflationMarket::flat_curve(0.025);
    double t = 12.0;
    bench::counting_allocations(state, [&] {
        benchmark::DoNotOptimize(t);
        return curve->zero_rate(t, true);
    });
}
BENCHMARK(BM_ZeroInflationRateByTimeExtrapolated);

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

void BM_ZeroCouponInflationSwapBuild(benchmark::State& state) {
    const InflationMarket market;
    for (auto _ : state) benchmark::DoNotOptimize(five_year_swap(market));
}
BENCHMARK(BM_ZeroCouponInflationSwapBuild);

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

using ZeroHelpers = std::vector<std::shared_ptr<BootstrapHelper<ZeroInflationTermStructure>>>;
using YoYHelpers = std::vector<std::shared_ptr<BootstrapHelper<YoYInflationTermStructure>>>;

// Zero-coupon swaps of 1 to 10 years at 2.5 % to 2.95 %, on UK RPI.
struct ZeroStrip {
    explicit ZeroStrip(const InflationMarket& market, CpiInterpolationType interpolation) {
        for (int i = 1; i <= 10; ++i) {
            quotes.push_back(std::make_shared<SimpleQuote>(0.025 + 0.0005 * (i - 1)));
            helpers.push_back(ZeroCouponInflationSwapHelper::make(
                QuoteHandle(quotes.back()), three_months, Date(15, 1, 2024 + i), Calendar::null_calendar(),
                BusinessDayConvention::Following, act365, market.rpi, interpolation, market.settings));
        }
    }
    std::shared_ptr<PiecewiseZeroInflationCurve> curve() const {
        return PiecewiseZeroInflationCurve::make(Date(15, 1, 2024), Date(1, 12, 2023), Frequency::Monthly, act365,
                                                 helpers);
    }

    std::vector<std::shared_ptr<SimpleQuote>> quotes;
    ZeroHelpers helpers;
};

void BM_ZeroCouponInflationHelperImpliedQuote(benchmark::State& state) {
    const InflationMarket market;
    const ZeroStrip strip(market, CpiInterpolationType::Flat);
    const auto& helper = strip.helpers[4];
    helper->set_term_structure(market.curve.current_link());
    bench::counting_allocations(state, [&] { return helper->implied_quote(); });
}
BENCHMARK(BM_ZeroCouponInflationHelperImpliedQuote);

void cold_zero_fit(benchmark::State& state, CpiInterpolationType interpolation) {
    const InflationMarket market;
    const ZeroStrip strip(market, interpolation);
    for (auto _ : state) benchmark::DoNotOptimize(strip.curve()->nodes());
}

void BM_PiecewiseZeroInflationColdFitFlat(benchmark::State& state) {
    cold_zero_fit(state, CpiInterpolationType::Flat);
}
BENCHMARK(BM_PiecewiseZeroInflationColdFitFlat)->Unit(benchmark::kMicrosecond);

void BM_PiecewiseZeroInflationColdFitLinear(benchmark::State& state) {
    cold_zero_fit(state, CpiInterpolationType::Linear);
}
BENCHMARK(BM_PiecewiseZeroInflationColdFitLinear)->Unit(benchmark::kMicrosecond);

void warm_zero_fit(benchmark::State& state, CpiInterpolationType interpolation) {
    const InflationMarket market;
    const ZeroStrip strip(market, interpolation);
    const auto curve = strip.curve();
    const Date date(1, 6, 2029);
    curve->zero_rate_date(date);
    const std::shared_ptr<SimpleQuote>& moved = strip.quotes[5];
    const double base = moved->value();
    bool up = false;
    bench::counting_allocations(state, [&] {
        up = !up;
        moved->set_value(up ? base + 1e-4 : base);
        return curve->zero_rate_date(date);
    });
}

void BM_PiecewiseZeroInflationWarmFitFlat(benchmark::State& state) {
    warm_zero_fit(state, CpiInterpolationType::Flat);
}
BENCHMARK(BM_PiecewiseZeroInflationWarmFitFlat)->Unit(benchmark::kMicrosecond);

void BM_PiecewiseZeroInflationWarmFitLinear(benchmark::State& state) {
    warm_zero_fit(state, CpiInterpolationType::Linear);
}
BENCHMARK(BM_PiecewiseZeroInflationWarmFitLinear)->Unit(benchmark::kMicrosecond);

void BM_PiecewiseZeroInflationRateByDate(benchmark::State& state) {
    const InflationMarket market;
    const ZeroStrip strip(market, CpiInterpolationType::Flat);
    const auto curve = strip.curve();
    curve->zero_rate_date(Date(20, 6, 2029));
    bench::counting_allocations(state, [&] { return curve->zero_rate_date(Date(20, 6, 2029)); });
}
BENCHMARK(BM_PiecewiseZeroInflationRateByDate);

// Year-on-year swaps on the quoted index, discounted at 3 %.
struct YoYStrip {
    YoYStrip() = default;
    YoYStrip(std::initializer_list<int> years) {
        for (int y : years)
            helpers.push_back(YearOnYearInflationSwapHelper::make(
                QuoteHandle(std::make_shared<SimpleQuote>(0.025 + 0.0002 * y)), three_months,
                Date(15, 1, 2024 + y), Calendar::null_calendar(), BusinessDayConvention::Following, act365,
                market.index, CpiInterpolationType::Flat, nominal, market.settings));
    }

    kestrone::testing::YoYMarketQuoted market{Date(15, 1, 2024)};
    Handle<YieldTermStructure> nominal{std::make_shared<FlatForward>(Date(15, 1, 2024), 0.03, act365)};
    YoYHelpers helpers;
};

void BM_YoYInflationHelperImpliedQuote(benchmark::State& state) {
    const YoYStrip strip{static_cast<int>(state.range(0))};
    // Linked weakly: kept alive here.
    const auto curve = kestrone::testing::YoYMarketQuoted::flat_curve(Date(15, 1, 2024), 0.027);
    strip.helpers.front()->set_term_structure(curve);
    bench::counting_allocations(state, [&] { return strip.helpers.front()->implied_quote(); });
}
BENCHMARK(BM_YoYInflationHelperImpliedQuote)->Arg(10)->Arg(30)->Unit(benchmark::kMicrosecond);

void BM_PiecewiseYoYInflationColdFit(benchmark::State& state) {
    const YoYStrip strip{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 15, 20, 25, 30};
    for (auto _ : state) {
        const auto curve = PiecewiseYoYInflationCurve::make(Date(15, 1, 2024), Date(1, 10, 2023), 0.024,
                                                            Frequency::Monthly, act365, strip.helpers);
        benchmark::DoNotOptimize(curve->nodes());
    }
}
BENCHMARK(BM_PiecewiseYoYInflationColdFit)->Unit(benchmark::kMicrosecond);

}  // namespace
