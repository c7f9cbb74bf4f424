#include "processes/ornsteinuhlenbeckprocess.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "testing/error_text.hpp"

namespace {

using namespace kestrone;
using kestrone::testing::error_text;

const double nan = std::numeric_limits<double>::quiet_NaN();
// 2^-26: the smallest speed (in magnitude) that takes the exponential form.
const double threshold = std::ldexp(1.0, -26);

// The variance written with expm1, which keeps every digit for small
// speed * dt: sigma^2 / (2 speed) (1 - exp(-2 speed dt)).
double exact_variance(double speed, double sigma, double dt) {
    return sigma * sigma / (2.0 * speed) * -std::expm1(-2.0 * speed * dt);
}

TEST(OrnsteinUhlenbeckProcess, VarianceOverAStepOnBothSidesOfTheBrownianLimit) {
    struct Case {
        double speed;
        double sigma;
        double dt;
        double variance;
        double tolerance;
    };
    const Case cases[] = {
        // 0.5 * 1e-4 / 0.1 * (1 - e^-0.2) = 5e-4 * 0.18126924692...
        {0.1, 0.01, 1.0, 9.0634623461e-5, 1e-15},
        // The Brownian limit, exactly sigma^2 dt.
        {0.0, 0.02, 2.5, 0.02 * 0.02 * 2.5, 0.0},
        {1e-9, 0.02, 2.5, 0.02 * 0.02 * 2.5, 0.0},
        {-1e-9, 0.02, 2.5, 0.02 * 0.02 * 2.5, 0.0},
        // At the threshold the exponential form runs: it differs from
        // sigma^2 dt in the eighth digit, as the exact variance does.
        {threshold, 0.01, 1.0, exact_variance(threshold, 0.01, 1.0), 1e-4 * 1e-8},
        // A negative speed reverts away: the variance grows faster than dt.
        {-0.1, 0.01, 1.0, 0.5 * 1e-4 / 0.1 * (std::exp(0.2) - 1.0), 1e-15},
        // dt 0 in both branches.
        {0.1, 0.01, 0.0, 0.0, 0.0},
        {0.0, 0.01, 0.0, 0.0, 0.0},
        // A negative dt is evaluated as written.
        {0.0, 0.01, -1.0, -1e-4, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "speed " << c.speed << " dt " << c.dt);
        const OrnsteinUhlenbeckProcess process(c.speed, c.sigma);
        const double v = process.variance(3.0, 7.0, c.dt);
        if (c.tolerance == 0.0) {
            EXPECT_EQ(v, c.variance);
        } else {
            EXPECT_NEAR(v, c.variance, c.tolerance);
        }
        if (c.variance >= 0.0) {
            EXPECT_EQ(process.std_deviation(3.0, 7.0, c.dt), std::sqrt(v));
        }
    }
    EXPECT_NE(OrnsteinUhlenbeckProcess(threshold, 0.01).variance(0.0, 0.0, 1.0), 1e-4);
}

TEST(OrnsteinUhlenbeckProcess, MeanDriftAndSteps) {
    // Level 0.5, the process's own x0 0.03; steps start from 0.25.
    const OrnsteinUhlenbeckProcess process(0.5, 0.02, 0.03, 0.5);
    EXPECT_EQ(process.x0(), 0.03);
    EXPECT_EQ(process.drift(9.0, 0.25), 0.125);
    EXPECT_EQ(process.diffusion(9.0, 0.25), 0.02);
    // The step starts from the x0 given, not from the process's own.
    EXPECT_NEAR(process.expectation(9.0, 0.25, 2.0), 0.5 - 0.25 * std::exp(-1.0), 1e-16);
    EXPECT_EQ(process.expectation(9.0, 0.25, 0.0), 0.25);
    EXPECT_EQ(process.evolve(9.0, 0.25, 2.0, -1.5),
              process.expectation(9.0, 0.25, 2.0) + process.std_deviation(9.0, 0.25, 2.0) * -1.5);
    EXPECT_EQ(process.evolve(9.0, 0.25, 0.0, 3.0), 0.25);
    // The default step: exactly the mean for a zero draw.
    EXPECT_EQ(process.evolve(9.0, 0.25, 2.0, 0.0), process.expectation(9.0, 0.25, 2.0));
    EXPECT_EQ(process.apply(0.25, 0.5), 0.75);

    // Without mean reversion the mean stays put and the drift vanishes.
    const OrnsteinUhlenbeckProcess brownian(0.0, 0.02, 0.03, 0.5);
    EXPECT_EQ(brownian.expectation(0.0, 0.25, 5.0), 0.25);
    EXPECT_EQ(brownian.drift(0.0, 0.25), 0.0);

    // Without volatility a step is its mean.
    const OrnsteinUhlenbeckProcess still(0.5, 0.0);
    EXPECT_EQ(still.variance(0.0, 1.0, 2.0), 0.0);
    EXPECT_EQ(still.evolve(0.0, 1.0, 2.0, 2.0), still.expectation(0.0, 1.0, 2.0));
}

TEST(OrnsteinUhlenbeckProcess, RefusesANegativeVolatilityAndHasNoClock) {
    EXPECT_EQ(error_text([] { OrnsteinUhlenbeckProcess(0.1, -1e-300); }), "negative volatility given");
    EXPECT_EQ(error_text([] { OrnsteinUhlenbeckProcess(0.1, nan); }), "negative volatility given");
    EXPECT_EQ(error_text([] { OrnsteinUhlenbeckProcess(0.1, -0.0); }), "<no error>");

    const auto process = std::make_shared<OrnsteinUhlenbeckProcess>(0.1, 0.01);
    const StochasticProcess1D& one_factor = *process;
    EXPECT_EQ(error_text([&] { one_factor.time(Date(15, 1, 2024)); }), "date/time conversion not supported");
    EXPECT_EQ(error_text([&] { one_factor.time(Date()); }), "date/time conversion not supported");
    EXPECT_EQ(process->observable().observer_count(), 0u);
}

}  // namespace
