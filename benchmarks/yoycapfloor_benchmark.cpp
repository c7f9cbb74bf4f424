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

#include <algorithm>
#include <memory>
#include <vector>

#include "cashflows/yoyinflationoptionletpricer.hpp"
#include "counting_allocations.hpp"
#include "instruments/makeyoyinflationcapfloor.hpp"
#include "pricingengines/blackformula.hpp"
#include "pricingengines/inflation/inflationcapfloorengines.hpp"
#include "termstructures/inflation/yoycapfloortermpricesurface.hpp"
#include "termstructures/volatility/inflation/kinterpolatedyoyoptionletvol.hpp"
#include "testing/yoy_capfloor_market.hpp"
#include "testing/yoy_price_grid.hpp"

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

// The price surface and its stripping, on the same market.
//
// - The price surface's first read after a stale mark (the nominal handle
//   relinked): the intersection of the two price splines at every maturity
//   and the fit of the year-on-year curve to the at-the-money rates, on
//   grids of 3 strikes x 5 years and 10 strikes x 10 years that cross at
//   2.5 % (strikes in steps of 0.25 % up to 3.25 %).
// - The K-interpolated surface built (every strike solved and its curve
//   fitted) over builder caps and floors quoted under unit-displaced Black
//   at 1 %: 3 strikes x 5 years and 10 strikes x 10 years.
// - A K-surface query on the cached slice (no allocation), and on a new
//   slice at every query (the stripper's slice and its interpolation).

namespace {

using namespace kestrone;
using kestrone::bench::counting_allocations;
using kestrone::testing::YoYCapFloorMarket;

const Period yoy_lag(3, TimeUnit::Months);

std::vector<double> strike_run(double first, std::size_t count, double step = 0.005) {
    std::vector<double> out;
    for (std::size_t i = 0; i < count; ++i) out.push_back(first + step * static_cast<double>(i));
    return out;
}

std::vector<Period> year_run(int years) {
    std::vector<Period> out;
    for (int n = 1; n <= years; ++n) out.emplace_back(n, TimeUnit::Years);
    return out;
}

void price_surface_first_read(benchmark::State& state, std::size_t strikes, int years) {
    const YoYCapFloorMarket market;
    // Up to 3.25 % in steps of 0.25 %: the crossing lies within the search
    // below the last floor strike.
    const std::vector<double> k = strike_run(0.0325 - 0.0025 * static_cast<double>(strikes - 1), strikes, 0.0025);
    const auto n = [](std::size_t i) { return static_cast<double>(i + 1); };
    const auto atm = [](std::size_t) { return 0.025; };
    const auto columns = static_cast<std::size_t>(years);
    const auto surface = YoYCapFloorTermPriceSurface::make(
        0, yoy_lag, market.index, CpiInterpolationType::Flat, market.nominal, DayCounter::actual365_fixed(),
        calendars::target(), BusinessDayConvention::ModifiedFollowing, k, k, year_run(years),
        testing::parity_grid(true, k, columns, n, atm), testing::parity_grid(false, k, columns, n, atm),
        market.settings);
    Handle<YieldTermStructure> nominal = market.nominal;
    const auto curve = nominal.current_link();
    for (auto _ : state) {
        nominal.link_to(curve);
        benchmark::DoNotOptimize(surface->atm_yoy_swap_rate(market.today));
    }
}

void BM_YoYPriceSurfaceFirstRead3x5(benchmark::State& state) { price_surface_first_read(state, 3, 5); }
BENCHMARK(BM_YoYPriceSurfaceFirstRead3x5)->Unit(benchmark::kMicrosecond);

void BM_YoYPriceSurfaceFirstRead10x10(benchmark::State& state) { price_surface_first_read(state, 10, 10); }
BENCHMARK(BM_YoYPriceSurfaceFirstRead10x10)->Unit(benchmark::kMicrosecond);

// Builder caps and floors of 10 000 on the market's index, quoted under
// unit-displaced Black at 1 % (30/360), with floors up to 2.5 % and caps
// from 2 % (the union takes those above 2.5 %).
struct QuotedSmile {
    QuotedSmile(const YoYCapFloorMarket& m, std::size_t strikes, int years) : market(m) {
        const DayCounter thirty360 = DayCounter::thirty360(Thirty360Convention::BondBasis);
        const auto quote_engine = YoYInflationCapFloorEngine::unit_displaced(
            market.index,
            YoYOptionletVolatilityHandle(std::make_shared<ConstantYoYOptionletVolatility>(
                0.01, 0, calendars::target(), BusinessDayConvention::ModifiedFollowing, thirty360, yoy_lag,
                Frequency::Monthly, false, -1.0, 100.0, market.settings)),
            market.nominal);
        const std::size_t half = std::max<std::size_t>(strikes / 2, 2);
        floors = strike_run(0.025 - 0.005 * static_cast<double>(half - 1), half);
        caps = strike_run(0.02, strikes - half + 2);
        const auto grid = [&](CapFloorType type, const std::vector<double>& k) {
            Matrix m = Matrix::zeros(k.size(), static_cast<std::size_t>(years));
            for (std::size_t j = 0; j < k.size(); ++j)
                for (int n = 1; n <= years; ++n)
                    m(j, static_cast<std::size_t>(n - 1)) =
                        MakeYoYInflationCapFloor(type, market.index, n, calendars::target(), yoy_lag,
                                                 CpiInterpolationType::Flat, market.settings)
                            .with_nominal(1e4)
                            .with_strike(k[j])
                            .with_pricing_engine(quote_engine)
                            .build()
                            ->npv();
            return m;
        };
        surface = YoYCapFloorTermPriceSurface::make(0, yoy_lag, market.index, CpiInterpolationType::Flat,
                                                    market.nominal, thirty360, calendars::target(),
                                                    BusinessDayConvention::ModifiedFollowing, caps, floors,
                                                    year_run(years), grid(CapFloorType::Cap, caps),
                                                    grid(CapFloorType::Floor, floors), market.settings);
    }

    std::shared_ptr<KInterpolatedYoYOptionletVolatilitySurface> strip() const {
        YoYOptionletVolatilityHandle h;
        return KInterpolatedYoYOptionletVolatilitySurface::make(
            0, calendars::target(), BusinessDayConvention::ModifiedFollowing,
            DayCounter::thirty360(Thirty360Convention::BondBasis), yoy_lag, surface,
            YoYInflationCapFloorEngine::unit_displaced(market.index, h, market.nominal), h,
            std::make_shared<PiecewiseYoYOptionletStripper>(), 0.0, market.settings);
    }

    const YoYCapFloorMarket& market;
    std::vector<double> floors;
    std::vector<double> caps;
    std::shared_ptr<YoYCapFloorTermPriceSurface> surface;
};

void k_surface_build(benchmark::State& state, std::size_t strikes, int years) {
    const YoYCapFloorMarket market;
    const QuotedSmile smile(market, strikes, years);
    if (smile.surface->strikes().size() != strikes) state.SkipWithError("unexpected strike union");
    for (auto _ : state) benchmark::DoNotOptimize(smile.strip());
}

void BM_YoYKSurfaceBuild3x5(benchmark::State& state) { k_surface_build(state, 3, 5); }
BENCHMARK(BM_YoYKSurfaceBuild3x5)->Unit(benchmark::kMillisecond);

void BM_YoYKSurfaceBuild10x10(benchmark::State& state) { k_surface_build(state, 10, 10); }
BENCHMARK(BM_YoYKSurfaceBuild10x10)->Unit(benchmark::kMillisecond);

void BM_YoYKSurfaceCachedSliceQuery(benchmark::State& state) {
    const YoYCapFloorMarket market;
    const QuotedSmile smile(market, 3, 5);
    const auto surface = smile.strip();
    Date date(15, 1, 2028);
    counting_allocations(state, [&] {
        benchmark::DoNotOptimize(date);
        return surface->volatility(date, 0.0215, yoy_lag);
    });
}
BENCHMARK(BM_YoYKSurfaceCachedSliceQuery);

void BM_YoYKSurfaceNewSliceQuery(benchmark::State& state) {
    const YoYCapFloorMarket market;
    const QuotedSmile smile(market, 3, 5);
    const auto surface = smile.strip();
    const Date dates[] = {Date(15, 1, 2028), Date(15, 3, 2028)};
    std::size_t k = 0;
    counting_allocations(state, [&] { return surface->volatility(dates[k ^= 1], 0.0215, yoy_lag); });
}
BENCHMARK(BM_YoYKSurfaceNewSliceQuery);

}  // namespace
