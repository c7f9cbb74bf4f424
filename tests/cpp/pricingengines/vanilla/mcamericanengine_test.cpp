#include "pricingengines/vanilla/mcamericanengine.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "exercise.hpp"
#include "instruments/payoffs.hpp"
#include "instruments/vanillaoption.hpp"
#include "settings.hpp"
#include "testing/equity_market.hpp"
#include "testing/error_text.hpp"
#include "time/daycounter.hpp"

namespace {

using namespace kestrone;
using kestrone::testing::error_text;
using kestrone::testing::flat_equity_market;

const Date today(15, 1, 2025);
const DayCounter act365 = DayCounter::actual365_fixed();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

double normal_cdf(double x) { return 0.5 * std::erfc(-x / std::numbers::sqrt2); }

// The Black-Scholes put with r = 6 %, q = 0.
double european_put(double spot, double strike, double volatility, double t) {
    const double s = volatility * std::sqrt(t);
    const double d1 = (std::log(spot / strike) + 0.06 * t) / s + 0.5 * s;
    return strike * std::exp(-0.06 * t) * normal_cdf(-(d1 - s)) - spot * normal_cdf(-d1);
}

McEngineSettings per_year(std::uint64_t steps_per_year, std::uint64_t samples, std::uint32_t seed) {
    McEngineSettings s;
    s.time_steps_per_year = steps_per_year;
    s.required_samples = samples;
    s.seed = seed;
    return s;
}

struct Priced {
    double value, error, exercise_probability;
};

// A put with strike 40 on r = 6 %, q = 0, exercisable over [earliest,
// expiry].
Priced american_put(double spot, double volatility, int days, const McEngineSettings& settings,
                    std::optional<std::uint64_t> calibration_samples = std::nullopt, int earliest_day = 0) {
    const auto market = flat_equity_market(today, spot, 0.0, 0.06, volatility, act365);
    auto engine = std::make_shared<MCAmericanEngine>(market.process, settings, calibration_samples);
    auto o_settings = std::make_shared<Settings>();
    o_settings->set_evaluation_date(today);
    VanillaOption o(std::make_shared<PlainVanillaPayoff>(OptionType::Put, 40.0),
                    std::make_shared<AmericanExercise>(today + earliest_day, today + days), o_settings);
    o.set_pricing_engine(engine);
    return {o.npv(), o.error_estimate(), o.additional_result<double>("exerciseProbability")};
}

// Longstaff and Schwartz (2001), Table 1: K = 40, r = 6 %. Our references:
// the European put in closed form; the option exercisable at k/50 years
// (what 50 steps a year price) by binomial trees of 200 steps between
// exercise dates, to 1e-4; the American by Cox-Ross-Rubinstein trees of
// 10,000 (T = 1) or 20,000 (T = 2) steps, averaging N and N + 1.
struct TableRow {
    double spot, volatility;
    int days;
    double european, bermudan, american;
};
constexpr TableRow table[] = {
    {36, 0.2, 365, 3.8443, 4.4779, 4.4867}, {38, 0.2, 365, 2.8519, 3.2502, 3.2572},
    {40, 0.2, 365, 2.0664, 2.3141, 2.3196}, {42, 0.2, 365, 1.4645, 1.6170, 1.6212},
    {44, 0.2, 365, 1.0169, 1.1099, 1.1130}, {36, 0.4, 730, 7.7000, 8.5068, 8.5142},
    {40, 0.4, 730, 6.3260, 6.9170, 6.9235}, {44, 0.4, 730, 5.2020, 5.6412, 5.6468},
};

// Independent pricing paths make the estimate low-biased, by a few
// hundredths with the 2048 default calibration paths: it lies within
// Bermudan - 0.06 - 3 s.e. and Bermudan + 3 s.e., above the European value
// and below the American.
TEST(MCAmericanEngine, LongstaffSchwartzTableOne) {
    for (const TableRow& row : table) {
        const Priced p = american_put(row.spot, row.volatility, row.days, per_year(50, 6000, 42));
        const std::string what = std::to_string(row.spot) + " " + std::to_string(row.volatility);
        EXPECT_GT(p.value, row.bermudan - 0.06 - 3 * p.error) << what;
        EXPECT_LT(p.value, row.bermudan + 3 * p.error) << what;
        EXPECT_GT(p.value, row.european) << what;
        EXPECT_LT(p.value, row.american + 3 * p.error) << what;
        EXPECT_NEAR(european_put(row.spot, 40, row.volatility, row.days / 365.0), row.european, 5e-5) << what;
    }
    // More calibration paths narrow the bias.
    for (const TableRow& row : {table[0], table[6]}) {
        const Priced p = american_put(row.spot, row.volatility, row.days, per_year(50, 6000, 43), 20000);
        EXPECT_GT(p.value, row.bermudan - 0.025 - 3 * p.error) << row.spot;
        EXPECT_LT(p.value, row.bermudan + 3 * p.error) << row.spot;
    }
}

// With one step the option can be exercised only at expiry: the European put,
// exercised on the paths that end in the money, with probability N(-d2).
TEST(MCAmericanEngine, OneStepIsTheEuropeanPut) {
    McEngineSettings s = per_year(1, 20000, 11);
    s.time_steps_per_year.reset();
    s.time_steps = 1;
    const Priced p = american_put(36, 0.2, 365, s);
    EXPECT_NEAR(p.value, european_put(36, 40, 0.2, 1.0), 4 * p.error);
    // d2 = (ln 0.9 + 0.06 - 0.02) / 0.2: N(-d2) = 0.628091395.
    const double probability = 0.628091395;
    EXPECT_NEAR(p.exercise_probability, probability, 4 * std::sqrt(probability * (1 - probability) / 20000));
}

// The contract's earliest date counts: an option exercisable only at expiry
// is the European put, and one exercisable from day 146 (t = 0.4) the
// Bermudan from k = 20 (4.3429, binomial trees as above).
TEST(MCAmericanEngine, TheEarliestExerciseDateCounts) {
    const Priced at_expiry = american_put(36, 0.2, 365, per_year(50, 8000, 5), std::nullopt, 365);
    EXPECT_NEAR(at_expiry.value, european_put(36, 40, 0.2, 1.0), 4 * at_expiry.error);
    EXPECT_NEAR(at_expiry.exercise_probability, 0.628091395, 4 * std::sqrt(0.628 * 0.372 / 8000));

    const Priced deferred = american_put(36, 0.2, 365, per_year(50, 8000, 5), std::nullopt, 146);
    EXPECT_GT(deferred.value, 4.3429 - 0.06 - 3 * deferred.error);
    EXPECT_LT(deferred.value, 4.3429 + 3 * deferred.error);

    // An earliest date before the reference date changes nothing.
    const Priced past = american_put(36, 0.2, 365, per_year(50, 2000, 5), std::nullopt, -30);
    const Priced now = american_put(36, 0.2, 365, per_year(50, 2000, 5), std::nullopt, 0);
    EXPECT_EQ(past.value, now.value);
}

// (seed + 1768237423) mod 2^32, where a sum of 0 would mean "any seed".
TEST(MCAmericanEngine, CalibrationSeeds) {
    const auto market = flat_equity_market(today, 36, 0.0, 0.06, 0.2, act365);
    const struct {
        std::uint32_t seed, calibration;
    } cases[] = {
        {42, 42u + 1768237423u}, {4294967295u, 1768237422u}, {0, 0}, {2526729873u, 1768237423u}, {1, 1768237424u},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MCAmericanEngine(market.process, per_year(50, 10, c.seed)).calibration_seed(), c.calibration);
    EXPECT_EQ(MCAmericanEngine(market.process, per_year(50, 10, 1)).calibration_samples(), 2048u);

    // The seed whose calibration seed would wrap to 0 still repeats.
    const Priced a = american_put(36, 0.2, 365, per_year(50, 1000, 2526729873u));
    const Priced b = american_put(36, 0.2, 365, per_year(50, 1000, 2526729873u));
    EXPECT_EQ(a.value, b.value);
    EXPECT_EQ(a.exercise_probability, b.exercise_probability);
}

// An exercise of the American kind that pays at expiry, which the library's
// own schedules cannot build.
class PayingAtExpiry final : public Exercise {
  public:
    PayingAtExpiry(Date earliest, Date latest) : Exercise(ExerciseType::American, {earliest, latest}, true) {}
};

TEST(MCAmericanEngine, CalculationChecks) {
    const auto market = flat_equity_market(today, 36, 0.0, 0.06, 0.2, act365);
    MCAmericanEngine engine(market.process, per_year(50, 100, 3));
    auto& arguments = static_cast<OneAssetOptionArguments&>(engine.arguments());
    const auto run = [&](std::shared_ptr<const Exercise> exercise, std::shared_ptr<const Payoff> payoff) {
        arguments.exercise = std::move(exercise);
        arguments.payoff = std::move(payoff);
        engine.reset();
        return error_text([&] { engine.calculate(); });
    };
    const auto american = std::make_shared<AmericanExercise>(today, today + 365);
    const auto put = [](double strike) { return std::make_shared<PlainVanillaPayoff>(OptionType::Put, strike); };
    EXPECT_EQ(run(nullptr, put(40)), "no exercise given");
    EXPECT_EQ(run(std::make_shared<EuropeanExercise>(today + 365), nullptr), "wrong exercise given");
    EXPECT_EQ(run(std::make_shared<PayingAtExpiry>(today, today + 365), nullptr), "payoff at expiry not handled");
    EXPECT_EQ(run(american, nullptr), "no payoff given");
    EXPECT_EQ(run(american, put(0)), "strike (0) must be positive for the Longstaff-Schwartz regression");
    EXPECT_EQ(run(american, put(nan)), "strike (NaN) must be positive for the Longstaff-Schwartz regression");
    EXPECT_EQ(run(american, put(40)), "<no error>");
    EXPECT_EQ(engine.results().base()->additional_results.count("exerciseProbability"), 1u);

    // One pricing sample: the error estimate fails, and no exercise
    // probability is written.
    MCAmericanEngine single(market.process, per_year(50, 1, 3));
    auto& single_arguments = static_cast<OneAssetOptionArguments&>(single.arguments());
    single_arguments.exercise = american;
    single_arguments.payoff = put(40);
    single.reset();
    EXPECT_EQ(error_text([&] { single.calculate(); }), "sample number <= 1: insufficient");
    EXPECT_TRUE(single.results().base()->additional_results.empty());

    // The calibration block is reserved before any path is drawn.
    for (const bool antithetic : {false, true}) {
        McEngineSettings s = per_year(50, 100, 3);
        s.antithetic = antithetic;
        MCAmericanEngine huge(market.process, s, std::uint64_t{1} << 62);
        auto& huge_arguments = static_cast<OneAssetOptionArguments&>(huge.arguments());
        huge_arguments.exercise = american;
        huge_arguments.payoff = put(40);
        EXPECT_EQ(error_text([&] { huge.calculate(); }),
                  "not enough memory for 4611686018427387904 Monte Carlo samples");
    }

    // No calibration paths: every coefficient is 0 and the pricing run
    // exercises at the first time in the money.
    const Priced greedy = american_put(36, 0.2, 365, per_year(50, 2000, 9), 0);
    EXPECT_GT(greedy.exercise_probability, 0.9);
    EXPECT_LT(greedy.value, 4.4779);
}

TEST(MCAmericanEngine, PolynomialOrderBound) {
    const auto market = flat_equity_market(today, 36, 0.0, 0.06, 0.2, act365);
    EXPECT_EQ(error_text([&] { MCAmericanEngine engine(market.process, per_year(50, 10, 1), std::nullopt, 100); }),
              "<no error>");
    EXPECT_EQ(error_text([&] { MCAmericanEngine engine(market.process, per_year(50, 10, 1), std::nullopt, 101); }),
              "polynomial order (101) must not exceed 100");
    McEngineSettings tolerance = per_year(50, 10, 1);
    tolerance.required_samples.reset();
    tolerance.required_tolerance = -1.0;
    EXPECT_EQ(error_text([&] { MCAmericanEngine engine(market.process, tolerance, std::nullopt, 101); }),
              "absolute tolerance (-1) must be positive");
}

// x = S / K: the monomials 1, x, x^2, then the payoff at x K.
TEST(AmericanPathPricer, BasisAndExerciseValues) {
    const auto payoff = std::make_shared<PlainVanillaPayoff>(OptionType::Put, 40.0);
    const AmericanPathPricer order2(payoff, 2);
    const auto basis = order2.basis_system();
    ASSERT_EQ(basis.size(), 4u);
    const double x = 0.9;  // spot 36
    EXPECT_EQ(basis[0](x), 1.0);
    EXPECT_EQ(basis[1](x), 0.9);
    EXPECT_EQ(basis[2](x), 0.9 * 0.9);
    EXPECT_DOUBLE_EQ(basis[3](x), 4.0);
    const auto order0 = AmericanPathPricer(payoff, 0).basis_system();
    ASSERT_EQ(order0.size(), 2u);
    EXPECT_EQ(order0[0](x), 1.0);
    EXPECT_DOUBLE_EQ(order0[1](x), 4.0);

    const std::vector<double> path{40.0, 36.0, 44.0, 30.0};
    EXPECT_EQ(order2.state(path, 1), 36.0 / 40.0);
    EXPECT_DOUBLE_EQ(order2.value(path, 1), 4.0);
    EXPECT_EQ(order2.value(path, 2), 0.0);
    // From index 2 on only.
    const AmericanPathPricer deferred(payoff, 2, 2);
    EXPECT_EQ(deferred.value(path, 1), 0.0);
    EXPECT_DOUBLE_EQ(deferred.value(path, 3), 10.0);
}


// A non-zero seed repeats bit for bit, exercise probability included, after
// the market moves and comes back.
TEST(MCAmericanEngine, AMarketChangeAndBackRepeatsBitForBit) {
    const auto market = flat_equity_market(today, 36, 0.0, 0.06, 0.2, act365);
    auto o_settings = std::make_shared<Settings>();
    o_settings->set_evaluation_date(today);
    VanillaOption o(std::make_shared<PlainVanillaPayoff>(OptionType::Put, 40.0),
                    std::make_shared<AmericanExercise>(today, today + 365), o_settings);
    McEngineSettings s = per_year(20, 1000, 8);
    s.antithetic = true;
    o.set_pricing_engine(std::make_shared<MCAmericanEngine>(market.process, s, 500));
    const double value = o.npv(), error = o.error_estimate();
    const double probability = o.additional_result<double>("exerciseProbability");
    market.spot->set_value(38.0);
    EXPECT_NE(o.npv(), value);
    market.spot->set_value(36.0);
    EXPECT_EQ(o.npv(), value);
    EXPECT_EQ(o.error_estimate(), error);
    EXPECT_EQ(o.additional_result<double>("exerciseProbability"), probability);
}

}  // namespace
