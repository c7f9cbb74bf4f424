// Valuing legs: the NPV (and the NPV with BPS) of a 30-year quarterly leg of
// 120 coupons on a 30-node log-linear discount curve, at the curve's
// reference date. Per fixed coupon this is the two occurrence tests, the
// coupon's amount and accrual period (two year fractions and a compound
// factor) and one discount-factor lookup with its range check. A forecast
// IBOR coupon adds its pricer's set-up, the fixing date, the index's value
// date and the par end date (business-day steps on TARGET) and the two
// discount factors of its forward on the same curve. The `per_coupon`
// counter reports the time per coupon.

#include <benchmark/benchmark.h>

#include <memory>

#include "benchmark_curves.hpp"
#include "cashflows/cashflows.hpp"
#include "cashflows/fixedrateleg.hpp"
#include "cashflows/iborleg.hpp"
#include "indexes/ibor/euribor.hpp"
#include "settings.hpp"
#include "termstructures/yields/discountcurve.hpp"
#include "time/calendars/target.hpp"
#include "time/schedule.hpp"

namespace {

using namespace kestrone;

const Date reference(2, 1, 2025);

std::shared_ptr<DiscountCurve> discount_curve() { return benchmarks::rising_discount_curve(reference); }

Schedule quarterly_schedule() {
    return MakeSchedule()
        .from(reference)
        .to(Date(2, 1, 2055))
        .with_frequency(Frequency::Quarterly)
        .with_calendar(calendars::target())
        .with_convention(BusinessDayConvention::ModifiedFollowing)
        .build();
}

Leg fixed_leg() {
    FixedRateLeg builder(quarterly_schedule());
    builder.with_notional(1.0e6).with_coupon_rate(0.03, DayCounter::actual360(), Compounding::Simple,
                                                  Frequency::Annual);
    return FixedRateLeg::into_leg(builder.build());
}

// Runs `value` (leg, curve, settings) on the leg at the curve's reference
// date; `per_coupon` is the time of one run over the number of coupons.
template <class Value>
void run_on_fixed_leg(benchmark::State& state, Value value) {
    const auto curve = discount_curve();
    const Leg leg = fixed_leg();
    Settings settings;
    settings.set_evaluation_date(reference);
    const YieldTermStructure& ts = *curve;
    for (auto _ : state) benchmark::DoNotOptimize(value(leg, ts, settings));
    state.counters["per_coupon"] =
        benchmark::Counter(static_cast<double>(leg.size()),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_FixedLegNpv(benchmark::State& state) {
    run_on_fixed_leg(state, [](const Leg& leg, const YieldTermStructure& curve, const Settings& settings) {
        return CashFlows::npv(leg, curve, settings);
    });
}
BENCHMARK(BM_FixedLegNpv);

void BM_FixedLegNpvBps(benchmark::State& state) {
    run_on_fixed_leg(state, [](const Leg& leg, const YieldTermStructure& curve, const Settings& settings) {
        return CashFlows::npv_bps(leg, curve, settings);
    });
}
BENCHMARK(BM_FixedLegNpvBps);

// Valued at the curve's reference date: the first coupon was fixed two TARGET
// days before, over New Year's Day (its fixing is stored); the other 119 are
// forecast on the discount curve.
void BM_IborLegNpv(benchmark::State& state) {
    const auto curve = discount_curve();
    auto settings = std::make_shared<Settings>();
    settings->set_evaluation_date(reference);
    const auto euribor = Euribor::three_months(Handle<YieldTermStructure>(curve), settings);
    euribor->add_fixing(Date(30, 12, 2024), 0.025);
    const Leg leg = IborLeg::into_leg(IborLeg(quarterly_schedule(), euribor).with_notional(1.0e6).build());
    const YieldTermStructure& ts = *curve;
    for (auto _ : state) benchmark::DoNotOptimize(CashFlows::npv(leg, ts, *settings));
    state.counters["per_coupon"] =
        benchmark::Counter(static_cast<double>(leg.size()),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_IborLegNpv);

}  // namespace
