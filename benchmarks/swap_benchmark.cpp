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
// Each valuation reports its allocations per iteration: the steady state
// reuses the engine's blocks and should allocate nothing.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <memory>
#include <vector>

#include "allocation_counter.hpp"
#include "cashflows/fixedrateleg.hpp"
#include "handle.hpp"
#include "instruments/bonds/fixedratebond.hpp"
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

}  // namespace
