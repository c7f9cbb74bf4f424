// The global bootstrap: a 20-instrument Euribor 6M curve (five deposits and
// fifteen swaps to 30 years) fitted by least squares on a fresh curve
// (cold), and again after one swap quote moves (warm, from the previous
// solution); and a joint pair of a 3M and a 6M Euribor curve of ten helpers
// each, tied by basis swaps, fitted cold and warm. Each benchmark reports
// the evaluations of the least-squares cost per fit (every helper is
// priced once per evaluation: the forward-difference Jacobian costs one
// evaluation per node) and its allocations per fit.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "allocation_counter.hpp"
#include "indexes/ibor/euribor.hpp"
#include "quotes/simplequote.hpp"
#include "termstructures/yields/flatforward.hpp"
#include "termstructures/yields/jointyieldcurves.hpp"
#include "termstructures/yields/piecewiseyieldcurve.hpp"
#include "termstructures/yields/ratehelpers.hpp"
#include "time/calendars/target.hpp"

namespace {

using namespace kestrone;
using enum TimeUnit;

// Thursday; Euribor spot is Monday 6 January.
const Date today(2, 1, 2025);
const DayCounter act365 = DayCounter::actual365_fixed();

double forward(double t) { return 0.03 + 0.01 * (1.0 - std::exp(-t / 3.0)); }
// The average of `forward` over [0, t].
double average_forward(double t) { return 0.03 + 0.01 * (1.0 - 3.0 / t * (1.0 - std::exp(-t / 3.0))); }

// Stands in for the helper it wraps and counts the quotes asked of it: one
// per evaluation of the cost of the curve it belongs to.
class CountingHelper final : public RateHelper {
  public:
    explicit CountingHelper(std::shared_ptr<RateHelper> inner)
        : RateHelper(BootstrapHelperBase::with_fixed_dates(inner->quote())), inner_(std::move(inner)) {
        BootstrapHelperBase& base = mutable_base();
        base.set_earliest_date(inner_->earliest_date());
        base.set_maturity_date(inner_->maturity_date());
        base.set_latest_relevant_date(inner_->latest_relevant_date());
        base.set_pillar_date(inner_->pillar_date());
        base.set_latest_date(inner_->latest_date());
    }
    double implied_quote() const override {
        ++calls;
        return inner_->implied_quote();
    }
    void set_term_structure(const std::shared_ptr<YieldTermStructure>& curve) override {
        inner_->set_term_structure(curve);
        RateHelper::set_term_structure(curve);
    }

    mutable long calls = 0;

  private:
    std::shared_ptr<RateHelper> inner_;
};

struct Market {
    std::shared_ptr<Settings> settings = std::make_shared<Settings>();
    std::vector<std::shared_ptr<SimpleQuote>> quotes;

    Market() { settings->set_evaluation_date(today); }

    QuoteHandle quote(double value) {
        quotes.push_back(std::make_shared<SimpleQuote>(value));
        return QuoteHandle(quotes.back());
    }
    std::shared_ptr<RateHelper> swap(double rate, int years, const IborIndex& index,
                                     Handle<YieldTermStructure> discount = {}) {
        return SwapRateHelper::make(quote(rate), Period(years, Years), calendars::target(), Frequency::Annual,
                                    BusinessDayConvention::ModifiedFollowing,
                                    DayCounter::thirty360(Thirty360Convention::BondBasis), index, discount);
    }
};

// Deposits of 1W, 1M, 2M, 3M and 6M and swaps against 6M Euribor of 1 to
// 10, 12, 15, 20, 25 and 30 years; the first deposit counts evaluations.
struct SingleStrip {
    Market market;
    std::vector<std::shared_ptr<RateHelper>> helpers;
    std::shared_ptr<CountingHelper> counter;

    SingleStrip() {
        for (const Period tenor : {Period(1, Weeks), Period(1, Months), Period(2, Months), Period(3, Months),
                                   Period(6, Months)}) {
            const auto index = Euribor::make(tenor, {}, market.settings);
            helpers.push_back(DepositRateHelper::make(market.quote(forward(0.0)), *index));
        }
        counter = std::make_shared<CountingHelper>(helpers[0]);
        helpers[0] = counter;
        const auto euribor6m = Euribor::six_months({}, market.settings);
        for (const int years : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 15, 20, 25, 30})
            helpers.push_back(market.swap(average_forward(years), years, *euribor6m));
    }
    std::shared_ptr<PiecewiseGlobalLogLinearDiscount> curve() const {
        return PiecewiseGlobalLogLinearDiscount::make(today, helpers, act365, GlobalBootstrap{});
    }
};

void report(benchmark::State& state, long evaluations, std::size_t allocations_before) {
    state.counters["evaluations"] =
        benchmark::Counter(static_cast<double>(evaluations), benchmark::Counter::kAvgIterations);
    state.counters["allocations"] = benchmark::Counter(
        static_cast<double>(bench::allocation_count() - allocations_before), benchmark::Counter::kAvgIterations);
}

void BM_GlobalFitColdDepositsAndSwaps(benchmark::State& state) {
    SingleStrip strip;
    const long calls = strip.counter->calls;
    const std::size_t before = bench::allocation_count();
    for (auto _ : state) {
        const auto curve = strip.curve();
        benchmark::DoNotOptimize(curve->discount(1.0));
    }
    report(state, strip.counter->calls - calls, before);
}
BENCHMARK(BM_GlobalFitColdDepositsAndSwaps)->Unit(benchmark::kMillisecond);

void BM_GlobalFitWarmAfterOneSwapQuoteMoves(benchmark::State& state) {
    SingleStrip strip;
    const auto curve = strip.curve();
    curve->discount(1.0);
    const std::shared_ptr<SimpleQuote>& moved = strip.market.quotes[12];  // the 8-year swap
    const double base = moved->value();
    bool up = false;
    const long calls = strip.counter->calls;
    const std::size_t before = bench::allocation_count();
    for (auto _ : state) {
        up = !up;
        moved->set_value(up ? base + 0.0005 : base);
        benchmark::DoNotOptimize(curve->discount(1.0));
    }
    report(state, strip.counter->calls - calls, before);
}
BENCHMARK(BM_GlobalFitWarmAfterOneSwapQuoteMoves)->Unit(benchmark::kMillisecond);

// A 3M curve (member 0: deposit, swaps of 1 to 4, 6 to 8 and 10 years, a 5Y
// basis quote) and a 6M curve (member 1: deposit, swaps of 1 to 8 years, a
// 10Y basis quote), discounted on a flat 3%; the deposits count.
struct JointStrip {
    Market market;
    Handle<YieldTermStructure> discount{std::make_shared<FlatForward>(today, 0.03, act365)};
    std::shared_ptr<IborIndex> euribor3m = Euribor::three_months({}, market.settings);
    std::shared_ptr<IborIndex> euribor6m = Euribor::six_months({}, market.settings);
    std::shared_ptr<CountingHelper> counters[2];
    std::vector<std::shared_ptr<RateHelper>> helpers[2];
    std::vector<BasisSwapHelperInputs> basis;

    JointStrip() {
        counters[0] = std::make_shared<CountingHelper>(DepositRateHelper::make(market.quote(0.030), *euribor3m));
        counters[1] = std::make_shared<CountingHelper>(DepositRateHelper::make(market.quote(0.031), *euribor6m));
        helpers[0].push_back(counters[0]);
        helpers[1].push_back(counters[1]);
        for (const int years : {1, 2, 3, 4, 6, 7, 8, 10})
            helpers[0].push_back(market.swap(average_forward(years), years, *euribor3m, discount));
        for (const int years : {1, 2, 3, 4, 5, 6, 7, 8})
            helpers[1].push_back(market.swap(average_forward(years) + 0.001, years, *euribor6m, discount));
        for (const auto& [years, on_base] : {std::pair{5, true}, std::pair{10, false}})
            basis.push_back(BasisSwapHelperInputs{calendars::target(), market.quote(0.001), discount, euribor3m,
                                                  euribor6m, Period(years, Years), 2,
                                                  BusinessDayConvention::ModifiedFollowing, false, on_base});
    }
    JointYieldCurves curves() const { return JointYieldCurves(today, helpers[0], helpers[1], basis, act365); }
    long calls() const { return counters[0]->calls; }
};

void BM_JointFitColdTwoTimesTenHelpers(benchmark::State& state) {
    JointStrip strip;
    const long calls = strip.calls();
    const std::size_t before = bench::allocation_count();
    for (auto _ : state) {
        // A new pair takes the helpers only once their last pair is gone.
        const JointYieldCurves joint = strip.curves();
        benchmark::DoNotOptimize(joint.curve(0)->discount(1.0));
    }
    report(state, strip.calls() - calls, before);
}
BENCHMARK(BM_JointFitColdTwoTimesTenHelpers)->Unit(benchmark::kMillisecond);

void BM_JointFitWarmAfterOneSwapQuoteMoves(benchmark::State& state) {
    JointStrip strip;
    const JointYieldCurves joint = strip.curves();
    const Handle<YieldTermStructure> curve = joint.curve(1);
    curve->discount(1.0);
    const std::shared_ptr<SimpleQuote>& moved = strip.market.quotes[14];  // the 6M curve's 5-year swap
    const double base = moved->value();
    bool up = false;
    const long calls = strip.calls();
    const std::size_t before = bench::allocation_count();
    for (auto _ : state) {
        up = !up;
        moved->set_value(up ? base + 0.0005 : base);
        benchmark::DoNotOptimize(curve->discount(1.0));
    }
    report(state, strip.calls() - calls, before);
}
BENCHMARK(BM_JointFitWarmAfterOneSwapQuoteMoves)->Unit(benchmark::kMillisecond);

}  // namespace
