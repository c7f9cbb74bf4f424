// The business-day test of the most used market rule sets, over every date of
// one year (weekends included, as an adjustment or a count meets them).

#include <benchmark/benchmark.h>

#include <cstdint>

#include "time/calendar.hpp"
#include "time/calendars/target.hpp"
#include "time/calendars/unitedstates.hpp"
#include "time/date.hpp"

namespace {

void business_days_of_a_year(benchmark::State& state, const kestrone::Calendar& calendar) {
    const std::int32_t first = kestrone::Date(1, 1, 2024).serial_number();
    const std::int32_t last = kestrone::Date(31, 12, 2024).serial_number();
    for (auto _ : state) {
        int open = 0;
        for (std::int32_t s = first; s <= last; ++s)
            open += calendar.is_business_day(kestrone::Date::from_serial(s));
        benchmark::DoNotOptimize(open);
    }
    state.SetItemsProcessed(state.iterations() * (last - first + 1));
}

void BM_TargetIsBusinessDay(benchmark::State& state) {
    business_days_of_a_year(state, kestrone::calendars::target());
}
BENCHMARK(BM_TargetIsBusinessDay);

void BM_UsSettlementIsBusinessDay(benchmark::State& state) {
    using kestrone::calendars::UnitedStatesMarket;
    business_days_of_a_year(state, kestrone::calendars::united_states(UnitedStatesMarket::Settlement));
}
BENCHMARK(BM_UsSettlementIsBusinessDay);

}  // namespace
