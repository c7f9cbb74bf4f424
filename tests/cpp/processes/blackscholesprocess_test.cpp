#include "processes/blackscholesprocess.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "termstructures/volatility/equityfx/blackvariancecurve.hpp"
#include "testing/counting_observer.hpp"
#include "testing/equity_market.hpp"
#include "testing/error_text.hpp"
#include "time/daycounter.hpp"

namespace {

using namespace kestrone;
using kestrone::testing::error_text;
using kestrone::testing::flat_equity_market;

const Date today(15, 1, 2025);
const DayCounter act365 = DayCounter::actual365_fixed();
const double nan = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();
const std::string only_constant =
    "only constant Black volatilities are supported; the local-volatility surface follows with EPIC-4";

// r = 5%, q = 2%, vol 20%: drift r - q - vol^2/2 = 0.01; over a quarter
// from t0 = 0.5 the variance is 0.04 / 4 = 0.01, the mean 100 e^(0.03/4)
// = 100.752819544453 and the step with dw = 0.7 100 e^(0.0075 - 0.005 +
// 0.07) = 107.519280609016. The flat curves' forward rates are r and q up
// to rounding.
TEST(BlackScholesProcess, MomentsAndStepsOnAFlatMarket) {
    const auto market = flat_equity_market(today, 100, 0.02, 0.05, 0.2, act365);
    const BlackScholesProcess& process = *market.process;
    EXPECT_EQ(process.x0(), 100.0);
    for (const double t : {0.0, 0.5, 3.0}) {
        for (const double x : {50.0, 100.0}) {
            // Forwards over 0.0001 years: the ratio of two discount factors
            // 1 + 3e-6 apart keeps about eleven digits of the rate.
            EXPECT_NEAR(process.drift(t, x), 0.01, 1e-11);
            EXPECT_EQ(process.diffusion(t, x), 0.2);
        }
    }
    EXPECT_NEAR(process.variance(0.5, 100, 0.25), 0.01, 1e-16);
    EXPECT_NEAR(process.std_deviation(0.5, 100, 0.25), 0.1, 1e-15);
    EXPECT_NEAR(process.expectation(0.5, 100, 0.25), 100.752819544453, 100.752819544453 * 1e-12);
    EXPECT_NEAR(process.evolve(0.5, 100, 0.25, 0.7), 107.519280609016, 107.519280609016 * 1e-12);

    // No time, no move, whatever the draw; -0.0 is a zero step.
    EXPECT_EQ(process.evolve(0.5, 100, 0.0, 2.5), 100.0);
    EXPECT_EQ(process.evolve(0.5, 100, -0.0, -2.5), 100.0);
    EXPECT_EQ(process.variance(0.5, 100, -0.0), 0.0);

    EXPECT_EQ(process.apply(100, 0.0), 100.0);
    EXPECT_NEAR(process.apply(100, std::log(1.1)), 110.0, 1e-12);
    EXPECT_EQ(process.time(today), 0.0);
    EXPECT_EQ(process.time(today + 730), 2.0);
}

TEST(BlackScholesProcess, ChecksItsArgumentsInOrder) {
    const auto market = flat_equity_market(today, 100, 0.02, 0.05, 0.2, act365);
    const BlackScholesProcess& p = *market.process;
    struct Case {
        double t0, x0, dt, dw;
        const char* message;
    } cases[] = {
        {nan, inf, -0.5, inf, "t0 (NaN) must be finite"},
        {-inf, 100, 0.25, 0, "t0 (-inf) must be finite"},
        {0.5, inf, -0.5, inf, "x0 (inf) must be finite"},
        {0.5, 100, -0.5, inf, "dt (-0.5) must be non-negative"},
        {0.5, 100, nan, 0, "dt (NaN) must be non-negative"},
        {0.5, 100, inf, 0, "dt (inf) must be non-negative"},
        {0.5, 100, 0.25, inf, "dw (inf) must be finite"},
        {0.5, 100, 0.25, nan, "dw (NaN) must be finite"},
    };
    for (const Case& c : cases) EXPECT_EQ(error_text([&] { p.evolve(c.t0, c.x0, c.dt, c.dw); }), c.message);
    // The moments check what they take, in the same order.
    EXPECT_EQ(error_text([&] { p.expectation(0.5, nan, -1); }), "x0 (NaN) must be finite");
    EXPECT_EQ(error_text([&] { p.variance(0.5, 100, -1e-300); }).substr(0, 9), "dt (-0.00");
    EXPECT_EQ(error_text([&] { p.std_deviation(0.5, 100, -1); }), "dt (-1) must be non-negative");
    EXPECT_EQ(error_text([&] { p.drift(nan, inf); }), "t (NaN) must be finite");
    EXPECT_EQ(error_text([&] { p.diffusion(0, -inf); }), "x (-inf) must be finite");
    // The local volatility's own check on the time.
    EXPECT_EQ(error_text([&] { p.diffusion(-1, 100); }), "negative time (-1) given");
}

TEST(BlackScholesProcess, StepsOnlyOnAConstantVolatility) {
    auto market = flat_equity_market(today, 100, 0.02, 0.05, 0.2, act365);
    market.volatility.link_to(std::make_shared<BlackVarianceCurve>(
        today, std::vector<Date>{today + 365, today + 730}, std::vector<double>{0.2, 0.25}, act365, false));
    const BlackScholesProcess& p = *market.process;
    EXPECT_EQ(error_text([&] { p.drift(0.5, 100); }), only_constant);
    EXPECT_EQ(error_text([&] { p.diffusion(0.5, 100); }), only_constant);
    EXPECT_EQ(error_text([&] { p.expectation(0.5, 100, 0.25); }), only_constant);
    EXPECT_EQ(error_text([&] { p.std_deviation(0.5, 100, 0.25); }), only_constant);
    EXPECT_EQ(error_text([&] { p.variance(0.5, 100, 0.25); }), only_constant);
    EXPECT_EQ(error_text([&] { p.evolve(0.5, 100, 0.25, 0.1); }), only_constant);
    EXPECT_EQ(error_text([&] { p.local_vol(); }), only_constant);
    // A failed build is tried again, and keeps failing.
    EXPECT_EQ(error_text([&] { p.evolve(0.5, 100, 0.25, 0.1); }), only_constant);
    // What needs no local volatility still works.
    EXPECT_EQ(p.x0(), 100.0);
    EXPECT_EQ(p.apply(100, 0.0), 100.0);
    EXPECT_EQ(p.time(today + 365), 1.0);
    // Back on a constant volatility, the process steps again.
    market.volatility.link_to(kestrone::testing::flat_volatility(today, 0.2, act365).current_link());
    EXPECT_NEAR(p.evolve(0.5, 100, 0.25, 0.7), 107.519280609016, 107.519280609016 * 1e-12);
}

TEST(BlackScholesProcess, RebuildsItsLocalVolatilityAfterAnyChange) {
    auto market = flat_equity_market(today, 100, 0.02, 0.05, 0.2, act365);
    const BlackScholesProcess& p = *market.process;
    const auto listener = std::make_shared<kestrone::testing::CountingObserver>();
    p.observable().register_observer(listener);

    p.evolve(0.5, 100, 0.25, 0.7);
    const auto first = p.local_vol().current_link();
    p.evolve(0.5, 100, 0.25, 0.7);
    EXPECT_EQ(p.local_vol().current_link(), first);

    // A new volatility: the next step uses it. vol 30%: variance 0.0225 over
    // the quarter, 100 e^(0.0075 - 0.01125 + 0.15 * 0.7).
    market.volatility.link_to(kestrone::testing::flat_volatility(today, 0.3, act365).current_link());
    EXPECT_EQ(listener->updates, 1);
    EXPECT_NEAR(p.evolve(0.5, 100, 0.25, 0.7), 100 * std::exp(0.0075 - 0.01125 + 0.105), 1e-10);
    EXPECT_EQ(p.diffusion(0.5, 100), 0.3);
    const auto second = p.local_vol().current_link();
    EXPECT_NE(second, first);

    // A new spot also makes it build again (from the same volatility).
    market.spot->set_value(101);
    EXPECT_EQ(listener->updates, 2);
    EXPECT_NE(p.local_vol().current_link(), second);
    EXPECT_EQ(p.diffusion(0.5, 100), 0.3);

    // A relinked curve is heard as well.
    market.risk_free.link_to(kestrone::testing::flat_curve(today, 0.04, act365).current_link());
    EXPECT_EQ(listener->updates, 3);
    EXPECT_NEAR(p.drift(0.0, 100), 0.04 - 0.02 - 0.045, 1e-11);
}

}  // namespace
