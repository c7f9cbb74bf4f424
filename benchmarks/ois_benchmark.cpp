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

#include <benchmark/benchmark.h>

#include <memory>

#include "benchmark_curves.hpp"
#include "cashflows/overnightindexedcoupon.hpp"
#include "indexes/ibor/overnight.hpp"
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

}  // namespace
