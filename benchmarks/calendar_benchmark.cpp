// Calendar stepping: advancing 10,000 business days (about 38 years of
// business-day tests in one call), adjusting, and counting business days.

#include <benchmark/benchmark.h>

#include "time/calendar.hpp"
#include "time/calendars/target.hpp"
#include "time/calendars/unitedstates.hpp"
#include "time/calendars/weekendsonly.hpp"
#include "time/date.hpp"

namespace {

using kestrone::BusinessDayConvention;
using kestrone::Calendar;
using kestrone::Date;
using kestrone::TimeUnit;

// Each pass starts again from 3 January 2000, so every iteration walks the same 10,000 business
// days and the timings of different calendars compare like for like.
void advance_10000_business_days(benchmark::State& state, const Calendar& calendar) {
    const Date start(3, 1, 2000);
    for (auto _ : state) {
        const Date d = calendar.advance(start, 10000, TimeUnit::Days);
        benchmark::DoNotOptimize(d);
    }
    // One item per business day stepped, so the reported rate is per business day rather than per
    // call.
    state.SetItemsProcessed(state.iterations() * 10000);
}

void BM_AdvanceBusinessDaysWeekendsOnly(benchmark::State& state) {
    advance_10000_business_days(state, kestrone::calendars::weekends_only());
}
BENCHMARK(BM_AdvanceBusinessDaysWeekendsOnly);

void BM_AdvanceBusinessDaysTarget(benchmark::State& state) {
    advance_10000_business_days(state, kestrone::calendars::target());
}
BENCHMARK(BM_AdvanceBusinessDaysTarget);

void BM_AdvanceBusinessDaysUnitedStates(benchmark::State& state) {
    advance_10000_business_days(state, kestrone::calendars::united_states());
}
BENCHMARK(BM_AdvanceBusinessDaysUnitedStates);

void BM_AdjustModifiedFollowingTarget(benchmark::State& state) {
    const Calendar calendar = kestrone::calendars::target();
    // Each iteration adjusts the next calendar day, so weekends and holidays come up in their
    // natural share of the dates.
    std::int32_t s = Date(1, 1, 2000).serial_number();
    for (auto _ : state) {
        const Date d = calendar.adjust(Date::from_serial(s), BusinessDayConvention::ModifiedFollowing);
        benchmark::DoNotOptimize(d);
        // Once `s` reaches 80000 it restarts at 36526, which keeps the serials in a bounded range
        // however many iterations run.
        s = s < 80000 ? s + 1 : 36526;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AdjustModifiedFollowingTarget);

void BM_BusinessDaysBetweenTargetOneYear(benchmark::State& state) {
    const Calendar calendar = kestrone::calendars::target();
    for (auto _ : state) {
        const auto n = calendar.business_days_between(Date(1, 1, 2024), Date(1, 1, 2025));
        benchmark::DoNotOptimize(n);
    }
    // 366 items: the calendar days from 1 January 2024 to 1 January 2025, 2024 being a leap year,
    // so the rate is per day spanned, not per business day counted.
    state.SetItemsProcessed(state.iterations() * 366);
}
BENCHMARK(BM_BusinessDaysBetweenTargetOneYear);

}  // namespace
