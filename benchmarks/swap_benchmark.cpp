// Valuing swaps and bonds on the discounting engines.
//
// - `npv()` on a calculated swap: one flag test and a read of the cache.
// - The revaluation of a 10-year two-leg swap (10 annual coupons against 20
//   semiannual ones, both fixed-rate legs) after its discount curve changed:
//   the handle is relinked between two 30-node log-linear discount curves,
//   so every iteration pays the notification, the engine run with its
//   argument and result copies, and 30 coupons' amounts and discounts.
// - The dirty price of a 10-year semiannual fixed-rate bond after the same
//   curve change (NPV and settlement value: two passes over 21 flows).
// - The revaluation of a 10-year EUR vanilla swap (10 annual 30/360 coupons
//   against 20 semiannual Euribor 6M coupons) after the same curve change,
//   which both forecasts and discounts: every floating coupon forecasts its
//   fixing afresh.
// - `MakeVanillaSwap` at par for that swap: two swaps built (30 coupons,
//   their pricers and observer registrations each) and one valuation.
// - `SwapIndex::forecast_fixing` of a 10-year EUR swap index: one swap built
//   and valued per call, as the volatility cubes ask for it.
// Each valuation reports its allocations per iteration: the steady state
// reuses the engine's blocks and should allocate nothing. The builders
// report theirs too.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <memory>
#include <vector>

#include "allocation_counter.hpp"
#include "counting_allocations.hpp"
#include "cashflows/fixedrateleg.hpp"
#include "handle.hpp"
#include "indexes/ibor/euribor.hpp"
#include "indexes/swapindex.hpp"
#include "instruments/bonds/fixedratebond.hpp"
#include "instruments/makevanillaswap.hpp"
#include "instruments/swap.hpp"
#include "pricingengines/bond/discountingbondengine.hpp"
#include "pricingengines/swap/discountingswapengine.hpp"
#include "settings.hpp"
#include "termstructures/yields/discountcurve.hpp"
#include "time/calendars/target.hpp"
#include "time/schedule.hpp"

namespace {

using namespace kestrone;

const Date today(2, 1, 2025);
const DayCounter act365 = DayCounter::actual365_fixed();

// Node dates from three months to a little over thirty years; a zero rate
// rising from 2 % by 0.1 % a year, shifted by `shift`.
std::shared_ptr<YieldTermStructure> discount_curve(double shift) {
    std::vector<Date> dates{today};
    for (int i = 1; i < 30; ++i) dates.push_back(today + 90 + (i - 1) * (i - 1) * 14);
    std::vector<double> discounts;
    for (Date d : dates) {
        const double t = act365.year_fraction(today, d);
        discounts.push_back(std::exp(-(0.02 + shift + 0.001 * t) * t));
    }
    return std::make_shared<DiscountCurve>(dates, discounts, act365);
}

Schedule ten_years(Frequency frequency) {
    return MakeSchedule()
        .from(today)
        .to(Date(2, 1, 2035))
        .with_frequency(frequency)
        .with_calendar(calendars::target())
        .with_convention(BusinessDayConvention::ModifiedFollowing)
        .build();
}

Leg fixed_leg(Frequency frequency, double rate, const DayCounter& day_counter) {
    FixedRateLeg builder(ten_years(frequency));
    builder.with_notional(1.0e6).with_coupon_rate(rate, day_counter, Compounding::Simple, Frequency::Annual);
    return FixedRateLeg::into_leg(builder.build());
}

// The market both valuations share: the evaluation date and a handle that
// the loop relinks between two curves.
struct Market {
    Market() { settings->set_evaluation_date(today); }
    void move() {
        flip = !flip;
        handle.link_to(flip ? up : down);
    }
    std::shared_ptr<Settings> settings = std::make_shared<Settings>();
    std::shared_ptr<YieldTermStructure> down = discount_curve(0.0);
    std::shared_ptr<YieldTermStructure> up = discount_curve(0.0001);
    Handle<YieldTermStructure> handle{down};
    bool flip = false;
};

std::shared_ptr<Swap> ten_year_swap(const Market& market) {
    auto swap = Swap::from_two_legs(
        fixed_leg(Frequency::Annual, 0.025, DayCounter::thirty360(Thirty360Convention::BondBasis)),
        fixed_leg(Frequency::Semiannual, 0.024, DayCounter::actual360()), market.settings);
    swap->set_pricing_engine(std::make_shared<DiscountingSwapEngine>(market.handle, std::nullopt, std::nullopt,
                                                                     std::nullopt, market.settings));
    return swap;
}

// Runs `value` after a curve change per iteration and reports the
// allocations per iteration.
template <class Value>
void after_curve_change(benchmark::State& state, Market& market, Value value) {
    value();
    if (!bench::allocation_counting_works()) state.SkipWithError("allocation counting is not in effect");
    const std::size_t before = bench::allocation_count();
    for (auto _ : state) {
        market.move();
        benchmark::DoNotOptimize(value());
    }
    state.counters["allocations"] = benchmark::Counter(static_cast<double>(bench::allocation_count() - before),
                                                       benchmark::Counter::kAvgIterations);
}

void BM_CalculatedSwapNpv(benchmark::State& state) {
    Market market;
    const auto swap = ten_year_swap(market);
    swap->npv();
    for (auto _ : state) {
        benchmark::DoNotOptimize(swap.get());
        benchmark::DoNotOptimize(swap->npv());
    }
}
BENCHMARK(BM_CalculatedSwapNpv);

void BM_SwapRevaluationAfterCurveChange(benchmark::State& state) {
    Market market;
    const auto swap = ten_year_swap(market);
    after_curve_change(state, market, [&] { return swap->npv(); });
}
BENCHMARK(BM_SwapRevaluationAfterCurveChange);

void BM_BondDirtyPriceAfterCurveChange(benchmark::State& state) {
    Market market;
    const auto bond = std::make_shared<FixedRateBond>(
        2, 100.0, ten_years(Frequency::Semiannual), std::vector<double>{0.03},
        DayCounter::actual_actual(ActualActualConvention::Isma), BusinessDayConvention::ModifiedFollowing, 100.0,
        std::nullopt, std::nullopt, std::nullopt, Calendar(), BusinessDayConvention::Unadjusted, false, std::nullopt,
        market.settings);
    bond->set_pricing_engine(std::make_shared<DiscountingBondEngine>(market.handle, std::nullopt, market.settings));
    after_curve_change(state, market, [&] { return bond->dirty_price(); });
}
BENCHMARK(BM_BondDirtyPriceAfterCurveChange);

MakeVanillaSwap ten_year_vanilla(const Market& market, std::optional<double> fixed_rate) {
    MakeVanillaSwap builder(Period(10, TimeUnit::Years), Euribor::six_months(market.handle, market.settings),
                            fixed_rate, Period(0, TimeUnit::Days), market.settings);
    builder.with_nominal(1.0e6);
    return builder;
}

void BM_VanillaSwapRevaluationAfterCurveChange(benchmark::State& state) {
    Market market;
    const VanillaSwap swap = ten_year_vanilla(market, 0.025).build();
    after_curve_change(state, market, [&] { return swap->npv(); });
}
BENCHMARK(BM_VanillaSwapRevaluationAfterCurveChange);

void BM_MakeVanillaSwapAtPar(benchmark::State& state) {
    Market market;
    const MakeVanillaSwap builder = ten_year_vanilla(market, std::nullopt);
    bench::counting_allocations(state, [&] { return builder.build()->fixed_rate(); });
}
BENCHMARK(BM_MakeVanillaSwapAtPar);

void BM_SwapIndexForecastFixing(benchmark::State& state) {
    Market market;
    const auto index = std::make_shared<SwapIndex>(
        "EuriborSwapIsdaFixA", Period(10, TimeUnit::Years), 2, Currency::eur(), calendars::target(),
        Period(1, TimeUnit::Years), BusinessDayConvention::ModifiedFollowing,
        DayCounter::thirty360(Thirty360Convention::BondBasis), Euribor::six_months(market.handle, market.settings),
        market.settings);
    bench::counting_allocations(state, [&] { return index->forecast_fixing(today); });
}
BENCHMARK(BM_SwapIndexForecastFixing);

}  // namespace
