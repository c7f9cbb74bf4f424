// The business-day test of the most used market rule sets, over every date of
// one year (weekends included, as an adjustment or a count meets them); and
// of markets whose rows carry year ranges, one-off lists and year tables,
// over every date of 2000 to 2025 (within every table's horizon), with the
// heap allocations per pass, which should be none.

#include <benchmark/benchmark.h>

#include <cstdint>

#include "counting_allocations.hpp"
#include "time/calendar.hpp"
#include "time/calendars/argentina.hpp"
#include "time/calendars/botswana.hpp"
#include "time/calendars/india.hpp"
#include "time/calendars/mexico.hpp"
#include "time/calendars/romania.hpp"
#include "time/calendars/southkorea.hpp"
#include "time/calendars/target.hpp"
#include "time/calendars/thailand.hpp"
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

void BM_MarketIsBusinessDay2000To2025(benchmark::State& state, kestrone::Calendar (*make)()) {
    const kestrone::Calendar calendar = make();
    const std::int32_t first = kestrone::Date(1, 1, 2000).serial_number();
    const std::int32_t last = kestrone::Date(31, 12, 2025).serial_number();
    kestrone::bench::counting_allocations(state, [&] {
        int open = 0;
        for (std::int32_t s = first; s <= last; ++s)
            open += calendar.is_business_day(kestrone::Date::from_serial(s));
        return open;
    });
    state.SetItemsProcessed(state.iterations() * (last - first + 1));
}
BENCHMARK_CAPTURE(BM_MarketIsBusinessDay2000To2025, SouthKoreanSettlement,
                  +[] { return kestrone::calendars::south_korea(kestrone::calendars::SouthKoreaMarket::Settlement); });
BENCHMARK_CAPTURE(BM_MarketIsBusinessDay2000To2025, India, &kestrone::calendars::india);
BENCHMARK_CAPTURE(BM_MarketIsBusinessDay2000To2025, Thailand, &kestrone::calendars::thailand);
BENCHMARK_CAPTURE(BM_MarketIsBusinessDay2000To2025, BuenosAires, &kestrone::calendars::argentina);
BENCHMARK_CAPTURE(BM_MarketIsBusinessDay2000To2025, Mexico, &kestrone::calendars::mexico);
BENCHMARK_CAPTURE(BM_MarketIsBusinessDay2000To2025, Romania,
                  +[] { return kestrone::calendars::romania(kestrone::calendars::RomaniaMarket::Public); });
BENCHMARK_CAPTURE(BM_MarketIsBusinessDay2000To2025, Botswana, &kestrone::calendars::botswana);

}  // namespace
