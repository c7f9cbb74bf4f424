// Overnight coupon rates: one ESTR coupon over a year (Thu 4 January 2024 to
// Mon 6 January 2025, 256 TARGET days) on the 30-node log-linear discount
// curve of `benchmark_curves.hpp`, fixed on the evaluation date.
//   - compounded, nothing fixed yet: the evaluation-date check, the search
//     for the days before the accrual end, two range checks, one discount
//     ratio (two discount factors) and the period's year fraction;
//   - compounded, half the year fixed: 128 stored fixings looked up in the
//     settings' fixing store, then the ratio over the other half;
//   - averaged, nothing fixed yet: one index forecast per day (its fixing
//     and value dates, maturity and two discount factors).
// A 10-year annual ESTR swap from spot, Mon 6 January 2025, on a handle that
// the loop relinks between two such curves (the second shifted by 1 bp):
//   - `MakeOIS` at par: two swaps built (20 coupons, 10 day-by-day
//     schedules of some 256 TARGET days, their pricers and observer
//     registrations each) and one valuation;
//   - the revaluation after a curve change: the notification, the engine
//     run, 10 compounded coupons (two discount factors each), 10 fixed
//     coupons and 20 discounts.
// Both report their allocations per iteration.

#include <benchmark/benchmark.h>

#include <memory>

#include "benchmark_curves.hpp"
#include "counting_allocations.hpp"
#include "cashflows/overnightindexedcoupon.hpp"
#include "indexes/ibor/overnight.hpp"
#include "instruments/makeois.hpp"
#include "settings.hpp"
#include "time/calendars/target.hpp"

namespace {

using namespace kestrone;

const Date start(4, 1, 2024);
const Date end(6, 1, 2025);

// The coupon's rate, priced on `today` on a curve fixed that day, with the
// fixings of every TARGET day before `today` in the year stored at 2.5 %.
void run_rate(benchmark::State& state, Date today, RateAveraging averaging) {
    auto settings = std::make_shared<Settings>();
    settings->set_evaluation_date(today);
    const auto estr = Estr::make(Handle<YieldTermStructure>(benchmarks::rising_discount_curve(today)), settings);
    for (Date d : calendars::target().business_day_list(start, today - 1)) estr->add_fixing(d, 0.025);
    const OvernightIndexedCoupon coupon(end, 1.0e6, start, end, estr, 1.0, 0.0, std::nullopt, std::nullopt,
                                        std::nullopt, averaging);
    for (auto _ : state) benchmark::DoNotOptimize(coupon.rate());
    state.counters["days"] = static_cast<double>(coupon.fixing_dates().size());
}

void BM_CompoundedCouponRate(benchmark::State& state) { run_rate(state, Date(2, 1, 2024), RateAveraging::Compound); }
BENCHMARK(BM_CompoundedCouponRate);

// Fri 5 July 2024: 128 days fixed.
void BM_CompoundedCouponRateHalfFixed(benchmark::State& state) {
    run_rate(state, Date(5, 7, 2024), RateAveraging::Compound);
}
BENCHMARK(BM_CompoundedCouponRateHalfFixed);

void BM_AveragedCouponRate(benchmark::State& state) { run_rate(state, Date(2, 1, 2024), RateAveraging::Simple); }
BENCHMARK(BM_AveragedCouponRate);

// The swap's market: the evaluation date Thu 2 January 2025 and a handle
// that `move` relinks between two curves.
struct SwapMarket {
    SwapMarket() { settings->set_evaluation_date(today); }
    void move() {
        flip = !flip;
        handle.link_to(flip ? up : down);
    }
    const Date today{2, 1, 2025};
    std::shared_ptr<Settings> settings = std::make_shared<Settings>();
    std::shared_ptr<YieldTermStructure> down = benchmarks::rising_discount_curve(today);
    std::shared_ptr<YieldTermStructure> up = benchmarks::rising_discount_curve(today, 0.0001);
    Handle<YieldTermStructure> handle{down};
    bool flip = false;
};

MakeOIS ten_year_ois(const SwapMarket& market, std::optional<double> fixed_rate) {
    MakeOIS builder(Period(10, TimeUnit::Years), Estr::make(market.handle, market.settings), fixed_rate,
                    Period(0, TimeUnit::Days), market.settings);
    builder.with_nominal(1.0e6);
    return builder;
}

void BM_MakeOISAtPar(benchmark::State& state) {
    SwapMarket market;
    const MakeOIS builder = ten_year_ois(market, std::nullopt);
    bench::counting_allocations(state, [&] { return builder.build()->fixed_rate(); });
}
BENCHMARK(BM_MakeOISAtPar)->Unit(benchmark::kMicrosecond);

// The one allocation per iteration is the notification's snapshot of the
// index's observers, more than fit inline.
void BM_OISRevaluationAfterCurveChange(benchmark::State& state) {
    SwapMarket market;
    const auto swap = ten_year_ois(market, 0.025).build();
    bench::counting_allocations(state, [&] {
        market.move();
        return swap->npv();
    });
}
BENCHMARK(BM_OISRevaluationAfterCurveChange);

}  // namespace
