// Hull-White on a flat EUR curve over a quote (2.5 %, continuous,
// Actual/365 (Fixed)):
//
// - A zero-bond option in closed form: the bond coefficient, the factor's
//   standard deviation, two curve lookups and the Black formula.
// - The Jamshidian pricing step of a 5y x 5y payer swaption at the money
//   (annual 30/360 fixed leg against Euribor 6M): the bond coefficients of
//   the five coupons, one Brent search for the critical rate, five bond
//   options. Its engine reset and calculation on a filled argument block,
//   and the whole re-price after a change of the model's sigma (the
//   notification, the argument block, the pricing step).
// - A calibration of a and sigma to ten swaption helpers (1y to 5y into
//   co-terminal 6y and 11y swaps) with Jamshidian engines, from a = 0.1,
//   sigma = 0.01 to quotes implied from a = 0.05, sigma = 0.008; by
//   relative price error and by implied-volatility error, where every
//   evaluation solves each helper's implied volatility on swaptions rebuilt
//   at each trial volatility. Reports the cost evaluations per run.
// - On the Hull-White tree: the pricing step of a 5y x 5y payer Bermudan
//   swaption exercisable on the swap's fixed reset dates, on 100 steps (the
//   grid, the tree fit, the option's and the underlying's roll-backs and one
//   discount bond per coupon); the pricing step of a 10-year quarterly
//   Euribor 3M cap (39 caplets at 2.5%) on 100 steps; a calibration of a and
//   sigma to ten at-the-money cap helpers (1y to 10y on Euribor 6M) with
//   100-step tree engines, from a = 0.1, sigma = 0.01 to quotes implied from
//   a = 0.05, sigma = 0.008 by implied-volatility error.
// Each reports its allocations per iteration.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <memory>
#include <vector>

#include "allocation_counter.hpp"
#include "handle.hpp"
#include "indexes/ibor/euribor.hpp"
#include "indexes/swapindex.hpp"
#include "instruments/makecapfloor.hpp"
#include "instruments/makeswaption.hpp"
#include "instruments/swaption.hpp"
#include "math/optimization/levenbergmarquardt.hpp"
#include "models/shortrate/calibrationhelpers/caphelper.hpp"
#include "models/shortrate/calibrationhelpers/swaptionhelper.hpp"
#include "models/shortrate/onefactormodels/hullwhite.hpp"
#include "pricingengines/capfloor/treecapfloorengine.hpp"
#include "pricingengines/swaption/jamshidianswaptionengine.hpp"
#include "pricingengines/swaption/treeswaptionengine.hpp"
#include "quotes/simplequote.hpp"
#include "settings.hpp"
#include "termstructures/yields/flatforward.hpp"
#include "time/calendars/target.hpp"

namespace {

using namespace kestrone;

const Date today(2, 1, 2025);
const DayCounter act365 = DayCounter::actual365_fixed();

struct Market {
    Market() { settings->set_evaluation_date(today); }

    std::shared_ptr<Settings> settings = std::make_shared<Settings>();
    std::shared_ptr<SimpleQuote> rate = std::make_shared<SimpleQuote>(0.025);
    Handle<YieldTermStructure> curve{FlatForward::from_quote_handle(today, QuoteHandle(rate), act365)};
    std::shared_ptr<IborIndex> euribor = Euribor::six_months(curve, settings);
    std::shared_ptr<HullWhite> model = HullWhite::make(curve, 0.1, 0.01);
    std::shared_ptr<JamshidianSwaptionEngine> engine = std::make_shared<JamshidianSwaptionEngine>(model);
};

// Allocations per iteration since `before`.
void report_allocations(benchmark::State& state, std::size_t before) {
    if (!bench::allocation_counting_works()) state.SkipWithError("allocation counting is not in effect");
    state.counters["allocations"] = benchmark::Counter(static_cast<double>(bench::allocation_count() - before),
                                                       benchmark::Counter::kAvgIterations);
}

// Calibrates `model` to `helpers` from a = 0.1, sigma = 0.01 once per
// iteration, counting the cost evaluations.
void time_calibration(benchmark::State& state, HullWhite& model,
                      const std::vector<std::shared_ptr<CalibrationHelper>>& helpers) {
    const LevenbergMarquardt method;
    const EndCriteria criteria(400, 100, 1e-8, 1e-8, 1e-8);
    const Array start{0.1, 0.01};
    std::size_t evaluations = 0;
    const std::size_t before = bench::allocation_count();
    for (auto _ : state) {
        model.try_set_params(start);
        model.calibrate(helpers, method, criteria);
        evaluations += model.function_evaluation();
        benchmark::DoNotOptimize(model.params());
    }
    report_allocations(state, before);
    state.counters["evaluations"] =
        benchmark::Counter(static_cast<double>(evaluations), benchmark::Counter::kAvgIterations);
}

void BM_HullWhiteZeroBondOption(benchmark::State& state) {
    Market market;
    double strike = 0.8;
    const std::size_t before = bench::allocation_count();
    for (auto _ : state) {
        strike = strike == 0.8 ? 0.81 : 0.8;
        benchmark::DoNotOptimize(market.model->discount_bond_option(OptionType::Call, strike, 1.0, 5.0));
    }
    report_allocations(state, before);
}
BENCHMARK(BM_HullWhiteZeroBondOption);

struct SwaptionMarket : Market {
    SwaptionMarket() {
        swaption->set_pricing_engine(engine);
        swaption->npv();
    }
    std::shared_ptr<SwapIndex> index = std::make_shared<SwapIndex>(
        "EuriborSwapIsdaFixA", Period(5, TimeUnit::Years), 2, Currency::eur(), calendars::target(),
        Period(1, TimeUnit::Years), BusinessDayConvention::ModifiedFollowing,
        DayCounter::thirty360(Thirty360Convention::BondBasis), euribor, settings);
    std::shared_ptr<Swaption> swaption = MakeSwaption(index, Period(5, TimeUnit::Years)).build();
};

void BM_JamshidianSwaptionPricingStep(benchmark::State& state) {
    SwaptionMarket market;
    JamshidianSwaptionEngine& engine = *market.engine;
    market.swaption->setup_arguments(engine.arguments());
    engine.calculate();
    const std::size_t before = bench::allocation_count();
    for (auto _ : state) {
        engine.reset();
        engine.calculate();
        benchmark::DoNotOptimize(static_cast<const InstrumentResults&>(engine.results()).npv);
    }
    report_allocations(state, before);
}
BENCHMARK(BM_JamshidianSwaptionPricingStep);

void BM_JamshidianRepriceAfterModelChange(benchmark::State& state) {
    SwaptionMarket market;
    const Array parameters[] = {Array{0.1, 0.011}, Array{0.1, 0.01}};
    bool flip = false;
    const std::size_t before = bench::allocation_count();
    for (auto _ : state) {
        flip = !flip;
        market.model->try_set_params(parameters[flip ? 0 : 1]);
        benchmark::DoNotOptimize(market.swaption->npv());
    }
    report_allocations(state, before);
}
BENCHMARK(BM_JamshidianRepriceAfterModelChange);

void BM_HullWhiteSwaptionCalibration(benchmark::State& state) {
    const auto type = static_cast<CalibrationErrorType>(state.range(0));
    Market market;
    const auto truth = HullWhite::make(market.curve, 0.05, 0.008);
    const auto truth_engine = std::make_shared<JamshidianSwaptionEngine>(truth);
    std::vector<std::shared_ptr<CalibrationHelper>> helpers;
    for (int terminal : {6, 11}) {
        for (int maturity = 1; maturity <= 5; ++maturity) {
            auto quote = std::make_shared<SimpleQuote>(0.2);
            auto helper = std::make_shared<SwaptionHelper>(
                Period(maturity, TimeUnit::Years), Period(terminal - maturity, TimeUnit::Years), QuoteHandle(quote),
                market.euribor, Period(1, TimeUnit::Years), DayCounter::thirty360(Thirty360Convention::BondBasis),
                DayCounter::actual360(), market.curve, type);
            helper->set_pricing_engine(truth_engine);
            quote->set_value(helper->implied_volatility(helper->model_value(), 0.001, 10.0));
            helper->set_pricing_engine(market.engine);
            helpers.push_back(helper);
        }
    }
    time_calibration(state, *market.model, helpers);
}
BENCHMARK(BM_HullWhiteSwaptionCalibration)
    ->Arg(static_cast<int>(CalibrationErrorType::RelativePriceError))
    ->Arg(static_cast<int>(CalibrationErrorType::ImpliedVolError))
    ->Unit(benchmark::kMillisecond);

void BM_TreeBermudanSwaptionPricingStep(benchmark::State& state) {
    SwaptionMarket market;
    const std::shared_ptr<FixedVsFloatingSwap>& swap = market.swaption->underlying_swap();
    std::vector<Date> dates = swap->fixed_schedule().dates();
    dates.pop_back();
    const Swaption bermudan(swap, std::make_shared<BermudanExercise>(dates), SettlementType::Physical,
                            SettlementMethod::PhysicalOTC, market.settings);
    TreeSwaptionEngine engine(market.model, 100, market.settings);
    bermudan.setup_arguments(engine.arguments());
    engine.calculate();
    const std::size_t before = bench::allocation_count();
    for (auto _ : state) {
        engine.reset();
        engine.calculate();
        benchmark::DoNotOptimize(static_cast<const InstrumentResults&>(engine.results()).npv);
    }
    report_allocations(state, before);
}
BENCHMARK(BM_TreeBermudanSwaptionPricingStep)->Unit(benchmark::kMicrosecond);

void BM_TreeCapPricingStep(benchmark::State& state) {
    Market market;
    const auto euribor3m = Euribor::three_months(market.curve, market.settings);
    const auto cap = MakeCapFloor(CapFloorType::Cap, Period(10, TimeUnit::Years), euribor3m, 0.025,
                                  Period(0, TimeUnit::Days), market.settings)
                         .build();
    TreeCapFloorEngine engine(market.model, 100);
    cap->setup_arguments(engine.arguments());
    engine.calculate();
    const std::size_t before = bench::allocation_count();
    for (auto _ : state) {
        engine.reset();
        engine.calculate();
        benchmark::DoNotOptimize(static_cast<const InstrumentResults&>(engine.results()).npv);
    }
    report_allocations(state, before);
}
BENCHMARK(BM_TreeCapPricingStep)->Unit(benchmark::kMicrosecond);

void BM_HullWhiteCapCalibration(benchmark::State& state) {
    Market market;
    const auto truth = HullWhite::make(market.curve, 0.05, 0.008);
    const auto truth_engine = std::make_shared<TreeCapFloorEngine>(truth, 100);
    const auto engine = std::make_shared<TreeCapFloorEngine>(market.model, 100);
    std::vector<std::shared_ptr<CalibrationHelper>> helpers;
    for (int length = 1; length <= 10; ++length) {
        auto quote = std::make_shared<SimpleQuote>(0.2);
        auto helper = std::make_shared<CapHelper>(Period(length, TimeUnit::Years), QuoteHandle(quote),
                                                  market.euribor, Frequency::Annual,
                                                  DayCounter::thirty360(Thirty360Convention::BondBasis), false,
                                                  market.curve, CalibrationErrorType::ImpliedVolError);
        helper->set_pricing_engine(truth_engine);
        quote->set_value(helper->implied_volatility(helper->model_value(), 0.001, 10.0));
        helper->set_pricing_engine(engine);
        helpers.push_back(helper);
    }
    time_calibration(state, *market.model, helpers);
}
BENCHMARK(BM_HullWhiteCapCalibration)->Unit(benchmark::kMillisecond);

}  // namespace
