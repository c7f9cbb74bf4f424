#include "pricingengines/vanilla/analyticeuropeanengine.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "exercise.hpp"
#include "instruments/payoffs.hpp"
#include "instruments/vanillaoption.hpp"
#include "settings.hpp"
#include "termstructures/volatility/equityfx/blackvariancecurve.hpp"
#include "testing/equity_market.hpp"
#include "testing/error_text.hpp"
#include "time/daycounter.hpp"

namespace {

using namespace kestrone;
using kestrone::testing::error_text;
using kestrone::testing::flat_equity_market;

const Date today(15, 1, 2025);
const DayCounter act365 = DayCounter::actual365_fixed();
const DayCounter act360 = DayCounter::actual360();

std::shared_ptr<Settings> settings_on(Date date) {
    auto settings = std::make_shared<Settings>();
    settings->set_evaluation_date(date);
    return settings;
}

std::shared_ptr<VanillaOption> option(OptionType type, double strike, std::shared_ptr<const Exercise> exercise,
                                      const std::shared_ptr<BlackScholesProcess>& process,
                                      std::shared_ptr<Settings> settings) {
    auto o = std::make_shared<VanillaOption>(std::make_shared<PlainVanillaPayoff>(type, strike),
                                             std::move(exercise), std::move(settings));
    o->set_pricing_engine(std::make_shared<AnalyticEuropeanEngine>(process));
    return o;
}

double additional(const VanillaOption& o, const std::string& name) { return o.additional_result<double>(name); }

// The Black-Scholes value from the platform's erfc: Dr (w F N(w d1) - w K
// N(w d2)) with F = S Dq / Dr.
double black_scholes(OptionType type, double spot, double strike, double dq, double dr, double variance) {
    const auto n = [](double x) { return 0.5 * std::erfc(-x / std::numbers::sqrt2); };
    const double w = type == OptionType::Put ? -1.0 : 1.0;
    const double forward = spot * dq / dr;
    const double s = std::sqrt(variance);
    const double d1 = std::log(forward / strike) / s + 0.5 * s;
    return dr * w * (forward * n(w * d1) - strike * n(w * (d1 - s)));
}

void expect_relative(double actual, double expected, const std::string& what, double relative = 1e-12) {
    EXPECT_NEAR(actual, expected, relative * std::fabs(expected)) << what;
}

struct Expected {
    OptionType type;
    double value, delta, gamma, vega, rho, dividend_rho, theta;
};

void expect_greeks(const VanillaOption& o, const Expected& e) {
    const std::string side = e.type == OptionType::Put ? "put " : "call ";
    expect_relative(o.npv(), e.value, side + "value");
    expect_relative(o.delta(), e.delta, side + "delta");
    expect_relative(o.gamma(), e.gamma, side + "gamma");
    expect_relative(o.vega(), e.vega, side + "vega");
    expect_relative(o.rho(), e.rho, side + "rho");
    expect_relative(o.dividend_rho(), e.dividend_rho, side + "dividend rho");
    expect_relative(o.theta(), e.theta, side + "theta");
}

// S = K = 100, r = 5%, q = 0, vol 20%, one year of Actual/365 (Fixed):
// d1 = 0.35, d2 = 0.15. References at 40 digits from the closed forms: value
// Dr (F N(d1) - K N(d2)), delta N(d1), gamma phi(d1) / (S vol), vega S
// phi(d1), rho K T Dr N(d2), dividend rho -T S N(d1), theta r V - r S delta
// - vol^2 S^2 gamma / 2 (puts with the signs turned).
TEST(AnalyticEuropeanEngine, BlackScholesValueGreeksAndAdditionalResults) {
    const auto market = flat_equity_market(today, 100, 0.0, 0.05, 0.2, act365);
    const auto settings = settings_on(today);
    const auto exercise = std::make_shared<EuropeanExercise>(today + 365);
    const auto c = option(OptionType::Call, 100, exercise, market.process, settings);
    const auto p = option(OptionType::Put, 100, exercise, market.process, settings);
    expect_greeks(*c, {OptionType::Call, 10.4505835721856, 0.636830651175619, 0.0187620173458469, 37.5240346916938,
                       53.2324815453763, -63.6830651175619, -6.41402754643820});
    expect_greeks(*p, {OptionType::Put, 5.57352602225697, -0.363169348824381, 0.0187620173458469, 37.5240346916938,
                       -41.8904609046951, 36.3169348824381, -1.65788042393463});

    // exp(-0.05) and 100 exp(0.05).
    const struct {
        const char* name;
        double value;
    } extra[] = {
        {"spot", 100},        {"dividendDiscount", 1},    {"riskFreeDiscount", 0.951229424500714},
        {"forward", 105.127109637602}, {"strike", 100}, {"volatility", 0.2}, {"timeToExpiry", 1},
    };
    for (const auto& e : extra) expect_relative(additional(*c, e.name), e.value, e.name);
    EXPECT_EQ(c->additional_results().size(), 7u);
    EXPECT_FALSE(c->results().error_estimate.has_value());
    EXPECT_FALSE(c->results().valuation_date.has_value());

    // Put-call parity: C - P = Dr (F - K).
    EXPECT_NEAR(c->npv() - p->npv(), 0.951229424500714 * (105.127109637602 - 100), 1e-12);
}

// Each sensitivity over its own structure's time: rho over 180/360 = 0.5
// (risk-free, Actual/360), dividend rho over 180/365 (Actual/365 Fixed),
// vega and theta over the volatility's 180/365.
TEST(AnalyticEuropeanEngine, EachGreekTakesItsOwnStructuresDayCounter) {
    const Handle<YieldTermStructure> risk_free = kestrone::testing::flat_curve(today, 0.05, act360);
    const Handle<YieldTermStructure> dividend = kestrone::testing::flat_curve(today, 0.02, act365);
    const Handle<BlackVolTermStructure> volatility = kestrone::testing::flat_volatility(today, 0.25, act365);
    const auto spot = std::make_shared<SimpleQuote>(100.0);
    const auto process = std::make_shared<BlackScholesProcess>(QuoteHandle(spot), dividend, risk_free, volatility);
    const auto settings = settings_on(today);
    const auto exercise = std::make_shared<EuropeanExercise>(Date(14, 7, 2025));
    const auto c = option(OptionType::Call, 95, exercise, process, settings);
    const auto p = option(OptionType::Put, 95, exercise, process, settings);
    expect_greeks(*c, {OptionType::Call, 10.3585605163043, 0.672783831819507, 0.0201840340980623, 24.8844256003507,
                       28.4599113328232, -33.1783807472634, -7.84746177991669});
    expect_greeks(*p, {OptionType::Put, 3.99445552862051, -0.317401634484247, 0.0201840340980623, 24.8844256003507,
                       -17.8673094885226, 15.6526833444286, -5.13076726813775});
    expect_relative(additional(*c, "dividendDiscount"), 0.990185466303754, "dividendDiscount");
    expect_relative(additional(*c, "riskFreeDiscount"), 0.975309912028333, "riskFreeDiscount");
    expect_relative(additional(*c, "forward"), 101.525213072477, "forward");
    expect_relative(additional(*c, "timeToExpiry"), 0.493150684931507, "timeToExpiry");
    expect_relative(additional(*c, "volatility"), 0.25, "volatility");
}

TEST(AnalyticEuropeanEngine, FollowsTheMarketAndAnyBlackVolatility) {
    auto market = flat_equity_market(today, 100, 0.01, 0.03, 0.2, act365);
    const auto settings = settings_on(today);
    const auto exercise = std::make_shared<EuropeanExercise>(today + 365);
    const auto c = option(OptionType::Call, 90, exercise, market.process, settings);
    const double dq = std::exp(-0.01);
    const double dr = std::exp(-0.03);
    expect_relative(c->npv(), black_scholes(OptionType::Call, 100, 90, dq, dr, 0.04), "before");
    // The volatility comes back whatever the strike.
    expect_relative(additional(*c, "volatility"), 0.2, "volatility");

    // A new spot reaches the option through the process and the engine.
    market.spot->set_value(110);
    expect_relative(c->npv(), black_scholes(OptionType::Call, 110, 90, dq, dr, 0.04), "new spot");
    expect_relative(additional(*c, "spot"), 110, "spot");

    // A variance curve: priced at its variance to expiry (a node: vol 0.3
    // over one year), although the process cannot step on it.
    market.volatility.link_to(std::make_shared<BlackVarianceCurve>(
        today, std::vector<Date>{today + 180, today + 365, today + 730}, std::vector<double>{0.25, 0.3, 0.3},
        act365, false));
    expect_relative(c->npv(), black_scholes(OptionType::Call, 110, 90, dq, dr, 0.09), "variance curve");
    expect_relative(additional(*c, "volatility"), 0.3, "curve volatility");
    EXPECT_EQ(error_text([&] { market.process->evolve(0.0, 100, 0.5, 0.1); }),
              "only constant Black volatilities are supported; the local-volatility surface follows with EPIC-4");
}

TEST(AnalyticEuropeanEngine, RefusesBadSpotsAndOtherExercises) {
    const auto market = flat_equity_market(today, 0, 0.0, 0.05, 0.2, act365);
    const auto settings = settings_on(today);
    const auto c = option(OptionType::Call, 100, std::make_shared<EuropeanExercise>(today + 365), market.process,
                          settings);
    EXPECT_EQ(error_text([&] { c->npv(); }), "negative or null underlying given");
    market.spot->set_value(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(error_text([&] { c->delta(); }), "negative or null underlying given");
    market.spot->set_value(-1);
    EXPECT_EQ(error_text([&] { c->npv(); }), "negative or null underlying given");
    market.spot->set_value(100);
    EXPECT_NEAR(c->npv(), 10.4505835721856, 1e-11);

    const auto american = option(OptionType::Call, 100, std::make_shared<AmericanExercise>(today, today + 365),
                                 market.process, settings);
    EXPECT_EQ(error_text([&] { american->npv(); }), "not an European option");

    // An empty curve handle is named by the handle.
    const auto unlinked = std::make_shared<BlackScholesProcess>(QuoteHandle(market.spot), market.dividend,
                                                                Handle<YieldTermStructure>(), market.volatility);
    const auto orphan = option(OptionType::Call, 100, std::make_shared<EuropeanExercise>(today + 365), unlinked,
                               settings);
    EXPECT_EQ(error_text([&] { orphan->npv(); }), "empty Handle cannot be dereferenced");
}

// Alive on its expiry day (reference-date events included), with a
// volatility dated that day: no time to expiry. The value is intrinsic, the
// greeks are the zero-volatility limits and "volatility" is 0/0.
TEST(AnalyticEuropeanEngine, AnOptionOnItsExpiryDayIsWorthItsIntrinsicValue) {
    const auto market = flat_equity_market(today, 110, 0.0, 0.05, 0.2, act365);
    const auto settings = settings_on(today);
    settings->set_include_reference_date_events(true);
    const auto c = option(OptionType::Call, 100, std::make_shared<EuropeanExercise>(today), market.process,
                          settings);
    EXPECT_EQ(c->npv(), 10.0);
    EXPECT_EQ(c->delta(), 1.0);
    EXPECT_EQ(c->gamma(), 0.0);
    EXPECT_EQ(c->vega(), 0.0);
    EXPECT_EQ(c->theta(), 0.0);
    EXPECT_EQ(additional(*c, "timeToExpiry"), 0.0);
    EXPECT_TRUE(std::isnan(additional(*c, "volatility")));
}

}  // namespace
