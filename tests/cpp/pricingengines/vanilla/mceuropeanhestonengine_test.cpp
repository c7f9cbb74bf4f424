#include "pricingengines/vanilla/mceuropeanhestonengine.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>

#include "exercise.hpp"
#include "instruments/payoffs.hpp"
#include "instruments/vanillaoption.hpp"
#include "math/randomnumbers/rngtraits.hpp"
#include "models/equity/hestonmodel.hpp"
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

// The scheme steps whatever values it is given: a sigma of -0.5 was priced
// as rho of the other sign (8.12487, where the closed form of the process as
// given is 8.113489), a rho of 2 or a negative variance ended only in the
// statistics' NaN check. Such a process is no Heston model, and is refused as
// the model refuses it, with the same located text, before any path is drawn.
TEST(MCEuropeanHestonEngine, RefusesAProcessThatIsNoHestonModel) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double v0, kappa, theta, sigma, rho;
        const char* message;
    };
    const Case cases[] = {
        {0.04, 1.5, 0.04, -0.5, -0.7, "-0.5: invalid value"},
        {0.04, 1.5, 0.04, 0.5, 2.0, "2: invalid value"},
        {0.04, 1.5, 0.04, 0.5, -1.0000001, "-1.0000001: invalid value"},
        {0.04, 1.5, -0.04, 0.5, -0.7, "-0.04: invalid value"},
        {-0.04, 1.5, 0.04, 0.5, -0.7, "-0.04: invalid value"},
        {0.04, -1.5, 0.04, 0.5, -0.7, "-1.5: invalid value"},
        {0.04, 0.0, 0.04, 0.5, -0.7, "0: invalid value"},
        {0.04, 1.5, 0.04, 0.0, -0.7, "0: invalid value"},
        {0.0, 1.5, 0.04, 0.5, -0.7, "0: invalid value"},
        {0.04, 1.5, 0.04, nan, -0.7, "NaN: invalid value"},
        {0.04, 1.5, 0.04, 0.5, nan, "NaN: invalid value"},
        {nan, 1.5, 0.04, 0.5, -0.7, "NaN: invalid value"},
        // The first refused in the order theta, kappa, sigma, rho, v0.
        {-0.25, 1.5, -0.5, 0.5, -0.7, "-0.5: invalid value"},
        {-0.25, 1.5, 0.04, 0.5, 3.0, "3: invalid value"},
    };
    for (const Case& c : cases) {
        const auto process = HestonProcess::with_discretization(
            kestrone::testing::flat_curve(today, 0.03, act365), kestrone::testing::flat_curve(today, 0.01, act365),
            QuoteHandle(std::make_shared<SimpleQuote>(100.0)), c.v0, c.kappa, c.theta, c.sigma, c.rho,
            HestonDiscretization::QuadraticExponentialMartingale);
        const auto o =
            option(OptionType::Call, std::make_shared<MCEuropeanHestonEngine>(process, fixed_samples(10, 100, 7)));
        std::string engine_text = "<no error>", model_text = "<no error>";
        try {
            o->npv();
        } catch (const KestroneError& e) {
            engine_text = e.what();
            EXPECT_EQ(e.message(), c.message);
        }
        try {
            HestonModel::make(process);
        } catch (const KestroneError& e) {
            model_text = e.what();
        }
        EXPECT_EQ(engine_text, model_text) << c.message;
    }
    // Both ends of the correlation's range are a model.
    for (const double rho : {-1.0, 1.0}) {
        const auto process = HestonProcess::with_discretization(
            kestrone::testing::flat_curve(today, 0.03, act365), kestrone::testing::flat_curve(today, 0.01, act365),
            QuoteHandle(std::make_shared<SimpleQuote>(100.0)), 0.04, 1.5, 0.04, 0.5, rho,
            HestonDiscretization::QuadraticExponentialMartingale);
        const auto o =
            option(OptionType::Call, std::make_shared<MCEuropeanHestonEngine>(process, fixed_samples(10, 100, 7)));
        EXPECT_TRUE(std::isfinite(o->npv())) << rho;
    }
}

// An infinite strike priced to inf with a NaN error estimate; -inf and NaN
// keep the refusal of a strike below zero.
TEST(MCEuropeanHestonEngine, RefusesAStrikeThatIsNotFinite) {
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        OptionType type;
        double strike;
        const char* message;
    } cases[] = {
        {OptionType::Call, inf, "strike (inf) must be finite"},
        {OptionType::Put, inf, "strike (inf) must be finite"},
        {OptionType::Put, -inf, "strike less than zero not allowed"},
        {OptionType::Call, std::numeric_limits<double>::quiet_NaN(), "strike less than zero not allowed"},
    };
    const auto engine = std::make_shared<MCEuropeanHestonEngine>(heston(), fixed_samples(10, 100, 7));
    auto settings = std::make_shared<Settings>();
    settings->set_evaluation_date(today);
    for (const auto& c : cases) {
        VanillaOption o(std::make_shared<PlainVanillaPayoff>(c.type, c.strike),
                        std::make_shared<EuropeanExercise>(today + 365), settings);
        o.set_pricing_engine(engine);
        EXPECT_EQ(error_text([&] { o.npv(); }), c.message) << c.strike;
    }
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
