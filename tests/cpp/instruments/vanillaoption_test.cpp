/*
 * Tests the plain vanilla payoff and VanillaOption with engines that run no model. NpvOnlyEngine
 * values the payoff at a spot of 112.5 and reports an error estimate and two typed additional
 * results, but no greeks, so each greek accessor must report itself missing. Two further engines
 * each give a wrong argument or result block. The helpers build a 100-strike European call on a
 * fresh Settings dated 15 January 2025, and the option reads its expiry from that object.
 */
#include "instruments/vanillaoption.hpp"

#include <gtest/gtest.h>

#include <any>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "exercise.hpp"
#include "instruments/payoffs.hpp"
#include "pricingengine.hpp"
#include "settings.hpp"
#include "testing/error_text.hpp"

namespace {

using namespace kestrone;
using kestrone::testing::error_text;

// The evaluation date most tests set on their own Settings.
const Date today(15, 1, 2025);

std::shared_ptr<const Payoff> call(double strike) {
    return std::make_shared<PlainVanillaPayoff>(OptionType::Call, strike);
}

// A fresh Settings per call, so the tests cannot affect one another's dates.
std::shared_ptr<Settings> settings_on(Date date) {
    auto settings = std::make_shared<Settings>();
    settings->set_evaluation_date(date);
    return settings;
}

// A European call struck at 100, expiring on the given date.
std::shared_ptr<VanillaOption> european(Date expiry, std::shared_ptr<Settings> settings) {
    return std::make_shared<VanillaOption>(call(100), std::make_shared<EuropeanExercise>(expiry),
                                           std::move(settings));
}

// A Monte Carlo engine in miniature: the NPV, an error estimate and two
// additional results, no greeks.
class NpvOnlyEngine final : public GenericEngine<OneAssetOptionArguments, OneAssetOptionResults> {
  public:
    void calculate() override {
        // The 100 call at 112.5 is worth 12.5, the NPV the tests expect.
        results_.instrument.npv = arguments_.payoff->value(112.5);
        results_.instrument.error_estimate = 0.25;
        // Results are stored as type-erased values, so a typed read must ask for the exact stored
        // type.
        results_.instrument.additional_results["exerciseProbability"] = std::make_shared<const std::any>(0.5);
        results_.instrument.additional_results["paths"] =
            std::make_shared<const std::any>(std::vector<double>{1.0, 2.0});
    }
};

struct OtherArguments final : PricingEngineArguments {
    void validate() const override {}
};

class ForeignArgumentsEngine final : public GenericEngine<OtherArguments, OneAssetOptionResults> {
  public:
    void calculate() override {}
};

class BaseResultsEngine final : public GenericEngine<OneAssetOptionArguments, InstrumentResults> {
  public:
    // Gives only base instrument results; the option needs its own result type and refuses this
    // one.
    void calculate() override { results_.npv = 1.0; }
};

TEST(PlainVanillaPayoff, PaysItsIntrinsicValueAndDescribesItself) {
    struct Case {
        OptionType type;
        double strike, price, value;
    } cases[] = {
        {OptionType::Call, 100, 100, 0},
        {OptionType::Call, 100, 80, 0},
        {OptionType::Call, 100, 112.5, 12.5},
        {OptionType::Put, 100, 80, 20},
        {OptionType::Put, 100, 120, 0},
        // Any type but Put is a call.
        {static_cast<OptionType>(0), 100, 112.5, 12.5},
        {static_cast<OptionType>(0), 100, 80, 0},
    };
    // Calls pay max(S - K, 0) and puts max(K - S, 0): a call at 112.5 pays 12.5, a put at 80 pays
    // 20.
    for (const Case& c : cases) {
        const PlainVanillaPayoff payoff(c.type, c.strike);
        EXPECT_EQ(payoff.value(c.price), c.value) << c.price;
    }
    // A broken price shows instead of vanishing into a zero payoff.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A NaN price gives a NaN payoff for both types, not 0.
    EXPECT_TRUE(std::isnan(PlainVanillaPayoff(OptionType::Call, 100).value(nan)));
    EXPECT_TRUE(std::isnan(PlainVanillaPayoff(OptionType::Put, 100).value(nan)));

    const PlainVanillaPayoff put(OptionType::Put, 95.5);
    EXPECT_EQ(put.name(), "Vanilla");
    // The description is the name, the type and the strike as written.
    EXPECT_EQ(put.description(), "Vanilla Put, 95.5 strike");
    // The unnamed type 0 is described as a call, as it is priced.
    EXPECT_EQ(PlainVanillaPayoff(static_cast<OptionType>(0), 100).description(), "Vanilla Call, 100 strike");
    EXPECT_EQ(put.option_type(), OptionType::Put);
    EXPECT_EQ(put.strike(), 95.5);
}

TEST(VanillaOption, ExpiresWhenItsLastExerciseDateHasOccurred) {
    auto settings = settings_on(today);
    const auto option = european(today, settings);
    // Expired without an engine: everything 0.0, present.
    EXPECT_EQ(option->npv(), 0.0);
    EXPECT_EQ(option->error_estimate(), 0.0);
    EXPECT_EQ(option->delta(), 0.0);
    EXPECT_EQ(option->gamma(), 0.0);
    EXPECT_EQ(option->theta(), 0.0);
    EXPECT_EQ(option->vega(), 0.0);
    EXPECT_EQ(option->rho(), 0.0);
    EXPECT_EQ(option->dividend_rho(), 0.0);

    // Alive once reference-date events count as still to come.
    settings->set_include_reference_date_events(true);
    const auto alive = european(today, settings);
    // Live, every read needs an engine, greeks included.
    EXPECT_EQ(error_text([&] { alive->npv(); }), "null pricing engine");
    EXPECT_EQ(error_text([&] { alive->delta(); }), "null pricing engine");

    // The option follows its evaluation date: moving it back revives the
    // expired option.
    settings->set_include_reference_date_events(false);
    // The existing option observes its Settings, so moving the date back a day makes it live
    // again.
    settings->set_evaluation_date(today - 1);
    EXPECT_EQ(error_text([&] { option->npv(); }), "null pricing engine");

    const auto undated = european(today, std::make_shared<Settings>());
    // Without an evaluation date the expiry test throws, for greeks as for the NPV.
    EXPECT_EQ(error_text([&] { undated->npv(); }), "no evaluation date set: an event needs a reference date");
    EXPECT_EQ(error_text([&] { undated->vega(); }), "no evaluation date set: an event needs a reference date");
}

TEST(VanillaOption, GreeksAnEngineLeavesOutAreNotProvided) {
    const auto option = european(today + 30, settings_on(today));
    option->set_pricing_engine(std::make_shared<NpvOnlyEngine>());
    // 12.5, the payoff at 112.5.
    EXPECT_EQ(option->npv(), 12.5);
    EXPECT_EQ(option->error_estimate(), 0.25);
    struct Greek {
        double (VanillaOption::*accessor)() const;
        const char* message;
    } greeks[] = {
        {&VanillaOption::delta, "delta not provided"}, {&VanillaOption::gamma, "gamma not provided"},
        {&VanillaOption::theta, "theta not provided"}, {&VanillaOption::vega, "vega not provided"},
        {&VanillaOption::rho, "rho not provided"},     {&VanillaOption::dividend_rho, "dividend rho not provided"},
    };
    // Each greek the engine left out fails with a message naming that greek.
    for (const Greek& g : greeks) EXPECT_EQ(error_text([&] { ((*option).*g.accessor)(); }), g.message);
}

TEST(VanillaOption, ReadsTypedAdditionalResults) {
    const auto option = european(today + 30, settings_on(today));
    option->set_pricing_engine(std::make_shared<NpvOnlyEngine>());
    // Valued by the read itself.
    EXPECT_EQ(option->additional_result<double>("exerciseProbability"), 0.5);
    EXPECT_EQ(option->additional_result<std::vector<double>>("paths"), (std::vector<double>{1.0, 2.0}));
    // An absent key is reported with the key's name.
    EXPECT_EQ(error_text([&] { option->additional_result<double>("delta"); }), "delta not provided");
    // Stored as a vector, it is refused as a double.
    EXPECT_EQ(error_text([&] { option->additional_result<double>("paths"); }),
              "paths does not hold the requested type");

    // The valuation's own failure comes first.
    const auto undated = european(today, std::make_shared<Settings>());
    // An undated option fails in valuation before the key is looked up.
    EXPECT_EQ(error_text([&] { undated->additional_result<double>("exerciseProbability"); }),
              "no evaluation date set: an event needs a reference date");
}

TEST(VanillaOption, RefusesForeignBlocksAndIncompleteArguments) {
    const auto option = european(today + 30, settings_on(today));
    option->set_pricing_engine(std::make_shared<ForeignArgumentsEngine>());
    EXPECT_EQ(error_text([&] { option->npv(); }), "wrong argument type");
    option->set_pricing_engine(std::make_shared<BaseResultsEngine>());
    // The results are not one-asset option results, which is reported as missing greeks.
    EXPECT_EQ(error_text([&] { option->npv(); }), "no greeks returned from pricing engine");
    // A failed valuation is tried again, and succeeds, with a proper engine.
    option->set_pricing_engine(std::make_shared<NpvOnlyEngine>());
    // The failed valuation was not cached, so the new engine prices at once.
    EXPECT_EQ(option->npv(), 12.5);

    OneAssetOptionArguments arguments;
    EXPECT_EQ(error_text([&] { arguments.validate(); }), "no payoff given");
    arguments.exercise = std::make_shared<EuropeanExercise>(today);
    // The payoff is checked before the exercise, so an exercise alone still fails for the payoff.
    EXPECT_EQ(error_text([&] { arguments.validate(); }), "no payoff given");
    arguments.exercise.reset();
    arguments.payoff = call(100);
    EXPECT_EQ(error_text([&] { arguments.validate(); }), "no exercise given");
}

}  // namespace
