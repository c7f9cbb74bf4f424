#include "methods/montecarlo/mcsimulation.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>

#include "methods/montecarlo/sample.hpp"
#include "pricingengine.hpp"
#include "testing/error_text.hpp"

namespace {

using namespace kestrone;
using kestrone::testing::error_text;

// A path generator of plain numbers: regular draw k (from 0) is value(k)
// with weight weight(k), the antithetic partner of a draw is mirror(value).
// Counts its regular draws in a counter the test keeps.
struct ScriptedGenerator {
    std::function<double(std::uint64_t)> value;
    std::function<double(std::uint64_t)> weight = [](std::uint64_t) { return 1.0; };
    std::function<double(double)> mirror = [](double x) { return -x; };
    std::shared_ptr<std::uint64_t> draws = std::make_shared<std::uint64_t>(0);
    Sample<double> sample{0.0, 1.0};
    double last = 0.0;

    const Sample<double>& next(bool antithetic) {
        if (antithetic) {
            sample = {mirror(last), 99.0};
        } else {
            const std::uint64_t k = (*draws)++;
            last = value(k);
            sample = {last, weight(k)};
        }
        return sample;
    }
};

struct Identity {
    double value(double x) const { return x; }
};

// +1, -1, +1, ...: after n (odd) samples the mean is 1/n and the weighted
// squared deviations sum to n - 1/n, so the error estimate is
// sqrt((n - 1/n) / ((n - 1) n)).
ScriptedGenerator alternating() {
    return ScriptedGenerator{[](std::uint64_t k) { return k % 2 == 0 ? 1.0 : -1.0; }};
}
const double error_after_1023 = std::sqrt((1023.0 - 1.0 / 1023.0) / (1022.0 * 1023.0));

using Model = MonteCarloModel<ScriptedGenerator, Identity>;

TEST(MonteCarloModel, TheFirstBatchIs1023EvenAboveTheCap) {
    ScriptedGenerator generator = alternating();
    const auto draws = generator.draws;
    Model model(generator, Identity(), false);
    EXPECT_DOUBLE_EQ(model.value_with_tolerance(1.0, 10), 1.0 / 1023.0);
    EXPECT_EQ(*draws, 1023u);
    EXPECT_NEAR(model.sample_accumulator().error_estimate(), error_after_1023, 1e-15);
}

// The growth rule: n (e / tol)^2 0.8 - n, at least 1023, at most what the
// cap leaves.
TEST(MonteCarloModel, BatchesGrowTowardsTheTolerance) {
    {
        // Error twice the tolerance: 1023 * 4 * 0.8 - 1023 = 2250 > 977 left.
        ScriptedGenerator generator = alternating();
        const auto draws = generator.draws;
        Model model(generator, Identity(), false);
        const double tolerance = error_after_1023 / 2;
        const std::string message = error_text([&] { model.value_with_tolerance(tolerance, 2000); });
        EXPECT_EQ(*draws, 2000u);
        const std::string expected = "max number of samples (2000) reached, while error (";
        EXPECT_EQ(message.substr(0, expected.size()), expected) << message;
        EXPECT_NE(message.find(") is still above tolerance (" + kestrone::format("{}", tolerance) + ")"),
                  std::string::npos)
            << message;
    }
    {
        // Error 1.05 times the tolerance: 1023 * 1.1025 * 0.8 - 1023 < 0,
        // raised to 1023; after 2046 samples the tolerance is met.
        ScriptedGenerator generator = alternating();
        const auto draws = generator.draws;
        Model model(generator, Identity(), false);
        model.value_with_tolerance(error_after_1023 / 1.05, std::nullopt);
        EXPECT_EQ(*draws, 2046u);
    }
}

// A tolerance the error cannot reach, without a cap, asks for 2^64 - 1
// samples in all: the store refuses them before a second batch is drawn.
TEST(MonteCarloModel, AnUnreachableToleranceFailsOnTheStore) {
    ScriptedGenerator generator = alternating();
    const auto draws = generator.draws;
    Model model(generator, Identity(), false);
    EXPECT_EQ(error_text([&] { model.value_with_tolerance(1e-300, std::nullopt); }),
              "not enough memory for 18446744073709551615 Monte Carlo samples");
    EXPECT_EQ(*draws, 1023u);
}

TEST(MonteCarloModel, FixedSamples) {
    {
        Model model(alternating(), Identity(), false);
        EXPECT_EQ(error_text([&] { model.value_with_samples(0); }), "empty sample set");
    }
    {
        Model model(alternating(), Identity(), false);
        EXPECT_EQ(model.value_with_samples(1), 1.0);
    }
    {
        // A NaN price ends the batch; the samples before it stay.
        ScriptedGenerator generator{[](std::uint64_t k) { return k == 2 ? std::nan("") : 1.0; }};
        Model model(generator, Identity(), false);
        EXPECT_EQ(error_text([&] { model.add_samples(5); }), "sample value must not be NaN");
        EXPECT_EQ(model.sample_accumulator().samples(), 2u);
    }
}

// A sample is the mean of a path and its partner, weighted as the regular
// path: pairs (1, 3) and (2, 4) with weights 1 and 3 give (2 + 3 * 3) / 4.
TEST(MonteCarloModel, AntitheticSamplesArePairMeans) {
    ScriptedGenerator generator{[](std::uint64_t k) { return static_cast<double>(k + 1); },
                                [](std::uint64_t k) { return k == 0 ? 1.0 : 3.0; },
                                [](double x) { return x + 2.0; }};
    Model model(generator, Identity(), true);
    EXPECT_DOUBLE_EQ(model.value_with_samples(2), 11.0 / 4.0);
}

TEST(McSimulation, ChecksAndResults) {
    McSimulationSettings settings;
    settings.control_variate = true;
    InstrumentResults results;
    const auto run = [&] { McSimulation::calculate(settings, alternating(), Identity(), results, true); };
    EXPECT_EQ(error_text(run), "neither tolerance nor number of samples set");
    settings.required_samples = 3;
    EXPECT_EQ(error_text(run), "control variate not supported");
    settings.control_variate = false;
    EXPECT_EQ(error_text(run), "<no error>");
    EXPECT_DOUBLE_EQ(results.npv, 1.0 / 3.0);
    // +1 -1 +1: s = 3 - 1/3, sqrt(s / 3 * 3 / 2 / 3).
    EXPECT_DOUBLE_EQ(results.error_estimate, std::sqrt((3.0 - 1.0 / 3.0) / 6.0));

    // One sample: the NPV is written, then the error estimate fails; without
    // an error estimate the run succeeds.
    settings.required_samples = 1;
    results.reset();
    EXPECT_EQ(error_text(run), "sample number <= 1: insufficient");
    EXPECT_EQ(results.npv, 1.0);
    results.reset();
    McSimulation::calculate(settings, alternating(), Identity(), results, false);
    EXPECT_EQ(results.npv, 1.0);
    EXPECT_TRUE(is_null(results.error_estimate));

    // The tolerance decides when both are set.
    settings.required_samples = 5;
    settings.required_tolerance = 1.0;
    results.reset();
    ScriptedGenerator generator = alternating();
    const auto draws = generator.draws;
    McSimulation::calculate(settings, generator, Identity(), results, true);
    EXPECT_EQ(*draws, 1023u);
}

}  // namespace
