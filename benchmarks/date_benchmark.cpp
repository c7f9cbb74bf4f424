// Date arithmetic: advancing by months (a year-month-day split, a clamp and a
// rebuild) and by days (a range check), and the field split alone.

#include <benchmark/benchmark.h>

#include <cstdint>

#include "time/date.hpp"
#include "time/period.hpp"

namespace {

using kestrone::Date;
using kestrone::Period;
using kestrone::TimeUnit;

// Starting on 31 January makes month-ends clamp: any target month shorter than 31 days, such as
// February or April, takes its last day.
void BM_DateAdvanceMonths(benchmark::State& state) {
    const Date start(31, 1, 2000);
    std::int32_t n = 0;
    for (auto _ : state) {
        const Date d = Date::advance(start, n, TimeUnit::Months);
        benchmark::DoNotOptimize(d);
        // 7 and 1200 share no factor, so n visits every offset from 0 to 1199 once per 1200
        // iterations, in a scrambled order; for example, 1197 + 7 = 1204 wraps to 4.
        n = (n + 7) % 1200;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DateAdvanceMonths);

void BM_DateAddPeriod(benchmark::State& state) {
    Date d(15, 3, 2000);
    const Period tenor(3, TimeUnit::Months);
    for (auto _ : state) {
        d = d + tenor;
        // Starting from 15 March 2000, the 764th addition reaches 15 March 2191 and restarts the
        // walk, which keeps the year bounded.
        if (d.year() > 2190) d = Date(15, 3, 2000);
        benchmark::DoNotOptimize(d);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DateAddPeriod);

void BM_DateAdvanceDays(benchmark::State& state) {
    const Date start(1, 1, 2000);
    std::int32_t n = 0;
    for (auto _ : state) {
        const Date d = Date::advance(start, n, TimeUnit::Days);
        benchmark::DoNotOptimize(d);
        // 13 and 40000 share no factor, so all 40000 day offsets are visited before any repeats.
        n = (n + 13) % 40000;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DateAdvanceDays);

void BM_DateYearMonthDay(benchmark::State& state) {
    std::int32_t s = Date(1, 1, 2000).serial_number();
    for (auto _ : state) {
        const Date d = Date::from_serial(s);
        benchmark::DoNotOptimize(d.year());
        benchmark::DoNotOptimize(d.month());
        benchmark::DoNotOptimize(d.day_of_month());
        // Steps one serial at a time, wrapping to 36526 after 80000, so each day in that span is
        // split in turn.
        s = s < 80000 ? s + 1 : 36526;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DateYearMonthDay);

}  // namespace
