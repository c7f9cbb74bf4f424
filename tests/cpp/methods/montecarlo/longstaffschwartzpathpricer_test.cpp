#include "methods/montecarlo/longstaffschwartzpathpricer.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "instruments/payoffs.hpp"
#include "math/timegrid.hpp"
#include "methods/montecarlo/path.hpp"
#include "pricingengines/vanilla/mcamericanengine.hpp"
#include "testing/equity_market.hpp"
#include "testing/error_text.hpp"

namespace {

using namespace kestrone;
using kestrone::testing::error_text;

const Date today(15, 1, 2025);
const DayCounter act365 = DayCounter::actual365_fixed();

struct Fixture : ::testing::Test {
    TimeGrid grid{1.0, 3};  // 0, 1/3, 2/3, 1
    Handle<YieldTermStructure> curve = kestrone::testing::flat_curve(today, 0.06, act365);
    std::shared_ptr<const AmericanPathPricer> put =
        std::make_shared<AmericanPathPricer>(std::make_shared<PlainVanillaPayoff>(OptionType::Put, 40.0), 2);
    Path path(std::vector<double> values) const { return Path(grid, std::move(values)); }
    double discount(double t) const { return std::exp(-0.06 * t); }
};

using LongstaffSchwartzPathPricerTest = Fixture;

TEST_F(LongstaffSchwartzPathPricerTest, NeedsTwoTimes) {
    const TimeGrid one = TimeGrid::with_mandatory_times(std::vector<double>{0.0}, 1);
    EXPECT_EQ(error_text([&] { LongstaffSchwartzPathPricer pricer(one, put, curve); }),
              "at least two exercise times required");
}

// Three calibration paths cannot fit four basis functions: every exercise
// time gets zero coefficients, so the pricing run exercises at the first
// time in the money.
TEST_F(LongstaffSchwartzPathPricerTest, TooFewPathsInTheMoneyExerciseAtOnce) {
    LongstaffSchwartzPathPricer pricer(grid, put, curve);
    for (const auto& values : {std::vector<double>{40, 38, 37, 36}, {40, 39, 41, 35}, {40, 45, 30, 44}})
        EXPECT_EQ(pricer.value(path(values)), 0.0);
    EXPECT_EQ(pricer.calibration_paths(), 3u);
    EXPECT_EQ(pricer.exercise_indicators().samples(), 0u);
    pricer.calibrate();
    EXPECT_FALSE(pricer.calibration_phase());
    EXPECT_EQ(pricer.calibration_paths(), 0u);
    ASSERT_EQ(pricer.coefficients().size(), 2u);
    for (const auto& c : pricer.coefficients()) EXPECT_EQ(c, std::vector<double>(4, 0.0));

    // In the money first at 2/3: 2 discounted from there.
    EXPECT_NEAR(pricer.value(path({40, 41, 38, 45})), 2 * discount(2.0 / 3), 1e-14);
    // Out of the money throughout.
    EXPECT_EQ(pricer.value(path({40, 45, 46, 47})), 0.0);
    // In the money at expiry only.
    EXPECT_NEAR(pricer.value(path({40, 41, 42, 35})), 5 * discount(1.0), 1e-14);
    EXPECT_DOUBLE_EQ(pricer.exercise_indicators().mean(), 2.0 / 3.0);
}

// With enough paths the regression decides: deep in the money at 1/3 on
// every path, and the continuation regressed from paths that all end at
// the same price, the put is exercised early only where that pays more.
TEST_F(LongstaffSchwartzPathPricerTest, RegressionAgainstTheContinuation) {
    LongstaffSchwartzPathPricer pricer(grid, put, curve);
    // Every path ends at 20 (payoff 20) and is above the strike at 2/3, so
    // the continuation at 1/3 is 20 D(1/3, 1) whatever the state.
    for (const double s : {10.0, 15.0, 20.0, 25.0, 30.0, 35.0}) pricer.value(path({40, s, 45, 20}));
    pricer.calibrate();
    const double continuation = 20 * discount(2.0 / 3);
    // Exercise value 40 - s against the continuation.
    EXPECT_NEAR(pricer.value(path({40, 12, 45, 20})), 28 * discount(1.0 / 3), 1e-12);
    EXPECT_NEAR(pricer.value(path({40, 30, 45, 20})), continuation * discount(1.0 / 3), 1e-12);
}

// Only the paths in the money at a time enter its regression: paths above
// the strike at 1/3 that end deep in the money would pull the fit, which
// over the paths in the money is the constant 10 D(1/3, 1).
TEST_F(LongstaffSchwartzPathPricerTest, OnlyPathsInTheMoneyAreRegressed) {
    LongstaffSchwartzPathPricer pricer(grid, put, curve);
    for (const double s : {20.0, 24.0, 28.0, 32.0, 36.0}) pricer.value(path({40, s, 45, 30}));
    for (const double s : {44.0, 48.0}) pricer.value(path({40, s, 45, 1}));
    pricer.calibrate();
    const double continuation = 10 * discount(2.0 / 3);
    const auto basis = put->basis_system();
    for (const double x : {0.5, 0.75, 0.9}) {
        double fitted = 0.0;
        for (std::size_t k = 0; k < basis.size(); ++k) fitted += pricer.coefficients()[0][k] * basis[k](x);
        EXPECT_NEAR(fitted, continuation, 1e-9) << x;
    }
    // Nobody in the money at 2/3: zero coefficients there.
    EXPECT_EQ(pricer.coefficients()[1], std::vector<double>(4, 0.0));
    // Exercise 10 > 9.61 at 1/3; 9.5 < 9.61 holds on to expiry.
    EXPECT_NEAR(pricer.value(path({40, 30, 45, 30})), 10 * discount(1.0 / 3), 1e-12);
    EXPECT_NEAR(pricer.value(path({40, 30.5, 45, 30})), 10 * discount(1.0), 1e-12);
}

}  // namespace
