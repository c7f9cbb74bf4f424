#include "pricingengines/vanilla/mceuropeanhestonengine.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "exercise.hpp"
#include "instruments/payoffs.hpp"
#include "instruments/vanillaoption.hpp"
#include "math/randomnumbers/rngtraits.hpp"
#include "quotes/simplequote.hpp"
#include "settings.hpp"
#include "testing/equity_market.hpp"
#include "testing/error_text.hpp"
#include "testing/mc_settings.hpp"
#include "time/daycounter.hpp"

namespace {

using namespace kestrone;
using kestrone::testing::error_text;
using kestrone::testing::fixed_samples;

const Date today(15, 1, 2025);
const DayCounter act365 = DayCounter::actual365_fixed();

// kappa 1.5, theta 0.04, sigma 0.5, rho -0.7, v0 0.04, S = K = 100, r 3 %,
// q 1 %, one year. Closed forms by the Gil-Pelaez integral of the "little
// trap" characteristic function (Albrecher et al. 2007) in mpmath.
constexpr double call_value = 8.11348903232974;
constexpr double put_value = 6.15305901226375;

std::shared_ptr<HestonProcess> heston(
    HestonDiscretization scheme = HestonDiscretization::QuadraticExponentialMartingale) {
    return HestonProcess::with_discretization(kestrone::testing::flat_curve(today, 0.03, act365),
                                              kestrone::testing::flat_curve(today, 0.01, act365),
                                              QuoteHandle(std::make_shared<SimpleQuote>(100.0)), 0.04, 1.5, 0.04,
                                              0.5, -0.7, scheme);
}

std::shared_ptr<VanillaOption> option(OptionType type, std::shared_ptr<PricingEngine> engine,
                                      std::shared_ptr<const Exercise> exercise = nullptr) {
    if (!exercise) exercise = std::make_shared<EuropeanExercise>(today + 365);
    auto settings = std::make_shared<Settings>();
    settings->set_evaluation_date(today);
    auto o = std::make_shared<VanillaOption>(std::make_shared<PlainVanillaPayoff>(type, 100.0), std::move(exercise),
                                             settings);
    o->set_pricing_engine(std::move(engine));
    return o;
}

// The 0.02 allows for the discretisation bias of the quadratic-exponential
// martingale scheme: a numpy replica of the scheme over 10^6 paths found it
// within its noise of about 0.01 at 10 and 50 steps.
TEST(MCEuropeanHestonEngine, WithinFourStandardErrorsOfTheClosedForm) {
    const auto process = heston();
    for (const std::uint64_t steps : {10u, 20u, 50u}) {
        const auto engine = std::make_shared<MCEuropeanHestonEngine>(process, fixed_samples(steps, 6000, 17, true));
        const auto call = option(OptionType::Call, engine);
        const auto put = option(OptionType::Put, engine);
        EXPECT_NEAR(call->npv(), call_value, 4 * call->error_estimate() + 0.02) << steps;
        EXPECT_NEAR(put->npv(), put_value, 4 * put->error_estimate() + 0.02) << steps;
    }
}

TEST(MCEuropeanHestonEngine, SequencesSeedsAndChecks) {
    const auto process = heston();
    const McEngineSettings s = fixed_samples(10, 500, 99);
    MCEuropeanHestonEngine engine(process, s);
    auto& arguments = static_cast<OneAssetOptionArguments&>(engine.arguments());
    arguments.exercise = std::make_shared<EuropeanExercise>(today + 365);
    // Two numbers per step.
    EXPECT_EQ(engine.multipath_generator<PseudoRandom>(process, engine.time_grid(*process), 99).dimension(), 20u);

    const auto a = option(OptionType::Call, std::make_shared<MCEuropeanHestonEngine>(process, s));
    const auto b = option(OptionType::Call, std::make_shared<MCEuropeanHestonEngine>(process, s));
    EXPECT_EQ(a->npv(), b->npv());
    EXPECT_EQ(a->error_estimate(), b->error_estimate());

    EXPECT_EQ(error_text([&] {
                  option(OptionType::Call, std::make_shared<MCEuropeanHestonEngine>(process, s),
                         std::make_shared<AmericanExercise>(today, today + 365))
                      ->npv();
              }),
              "not an European option");
    EXPECT_EQ(error_text([&] {
                  option(OptionType::Call,
                         std::make_shared<MCEuropeanHestonEngine>(heston(HestonDiscretization::FullTruncation), s))
                      ->npv();
              }),
              "HestonProcess::evolve: the FullTruncation variance scheme is not supported; only "
              "QuadraticExponential and QuadraticExponentialMartingale are available");
}


// A non-zero seed repeats bit for bit after the spot moves and comes back.
TEST(MCEuropeanHestonEngine, AMarketChangeAndBackRepeatsBitForBit) {
    const auto spot = std::make_shared<SimpleQuote>(100.0);
    const auto process = std::make_shared<HestonProcess>(kestrone::testing::flat_curve(today, 0.03, act365),
                                                         kestrone::testing::flat_curve(today, 0.01, act365),
                                                         QuoteHandle(spot), 0.04, 1.5, 0.04, 0.5, -0.7);
    const auto o = option(OptionType::Call, std::make_shared<MCEuropeanHestonEngine>(process, fixed_samples(10, 500, 99)));
    const double value = o->npv(), error = o->error_estimate();
    spot->set_value(105.0);
    EXPECT_NE(o->npv(), value);
    spot->set_value(100.0);
    EXPECT_EQ(o->npv(), value);
    EXPECT_EQ(o->error_estimate(), error);
}

}  // namespace
