#include "math/interpolations/sabrinterpolation.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "errors.hpp"
#include "math/optimization/levenbergmarquardt.hpp"
#include "termstructures/volatility/sabr.hpp"
#include "testing/error_text.hpp"

namespace kestrone {
namespace {

using testing::error_text;
using Flags = SabrInterpolation::FixedFlags;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr Flags all_free{false, false, false, false};
constexpr Flags all_fixed{true, true, true, true};

// The criteria and the minimiser the SABR cube hands its node fits.
EndCriteria cube_criteria() { return EndCriteria(60000, 100, 1e-8, 1e-8, 1e-8); }
const LevenbergMarquardt cube_minimizer(1e-8, 1e-8, 1e-8, false);

// A smile generated from known parameters: F = 3%, T = 5 years.
constexpr double forward = 0.03;
constexpr double expiry = 5.0;
constexpr SabrParameters truth{0.035, 0.5, 0.4, -0.3};

std::vector<double> strikes_between(double low, double high, int count) {
    std::vector<double> k;
    for (int i = 0; i < count; ++i) k.push_back(low + (high - low) * i / (count - 1));
    return k;
}

std::vector<double> smile(const std::vector<double>& strikes, const SabrParameters& p) {
    std::vector<double> v;
    for (double k : strikes) v.push_back(sabr_volatility(k, forward, expiry, p.alpha, p.beta, p.nu, p.rho));
    return v;
}

SabrInterpolation make_fit(const std::vector<double>& strikes, const std::vector<double>& vols,
                           SabrParameters guess, Flags fixed, bool vega_weighted = false,
                           double error_accept = 1e-12, std::size_t max_guesses = 1) {
    return SabrInterpolation(strikes, vols, expiry, forward, guess, fixed, vega_weighted,
                             cube_criteria(), error_accept, max_guesses);
}

// The free elements of a full vector, in the order of the projection.
Array free_part(const Array& full, const Flags& fixed) {
    std::vector<double> v;
    for (std::size_t i = 0; i < 4; ++i)
        if (!fixed[i]) v.push_back(full[i]);
    return Array(std::move(v));
}

// The parameters of a start point as the fit reads them: free ones through
// the transform, fixed ones as stored.
SabrParameters start_parameters(const Array& free, const Flags& fixed, const SabrParameters& stored) {
    Array full(4);
    for (std::size_t i = 0, k = 0; i < 4; ++i) full[i] = fixed[i] ? 0.0 : free[k++];
    const SabrParameters t = SabrInterpolation::direct_transform(full);
    return {fixed[0] ? stored.alpha : t.alpha, fixed[1] ? stored.beta : t.beta,
            fixed[2] ? stored.nu : t.nu, fixed[3] ? stored.rho : t.rho};
}

// A stand-in minimiser that records every start and plays a script: per
// start (counted from 0) it may move the point, report a stop reason or fail.
class ScriptedMinimizer final : public Minimizer {
  public:
    using Step = std::function<EndCriteriaType(Problem&, std::size_t)>;
    explicit ScriptedMinimizer(Step step) : step_(std::move(step)) {}

    EndCriteriaType minimize(Problem& problem, const EndCriteria&) const override {
        starts.push_back(problem.current_value);
        return step_(problem, starts.size() - 1);
    }

    mutable std::vector<Array> starts;

  private:
    Step step_;
};

// Leaves every start where it is.
ScriptedMinimizer idle() {
    return ScriptedMinimizer([](Problem&, std::size_t) { return EndCriteriaType::StationaryFunctionValue; });
}

// Moves the point to the given parameters (free ones only).
void move_to(Problem& problem, const SabrParameters& p, const Flags& fixed) {
    problem.current_value = free_part(SabrInterpolation::inverse_transform(p), fixed);
}

TEST(SabrInterpolation, ConstructionChecksInOrder) {
    const std::vector<double> one{0.03}, two{0.02, 0.03};
    struct Case {
        std::vector<double> strikes, vols;
        double expiry, forward;
        VolatilityType type;
        std::string message;
    };
    const auto normal = VolatilityType::Normal;
    const auto lognormal = VolatilityType::ShiftedLognormal;
    const std::vector<Case> cases{
        {{}, one, 0.0, -1.0, normal, "strikes must not be empty"},
        {two, one, 0.0, -1.0, normal, "strikes and volatilities must have the same length"},
        {one, one, 0.0, -1.0, normal, "expiry time must be positive: 0 not allowed"},
        {one, one, nan, 0.03, lognormal, "expiry time must be positive: NaN not allowed"},
        {one, one, -0.5, 0.03, lognormal, "expiry time must be positive: -0.5 not allowed"},
        {one, one, 1.0, -0.01, normal, "forward must be positive: -0.01 not allowed"},
        {one, one, 1.0, 0.0, lognormal, "forward must be positive: 0 not allowed"},
        {one, one, 1.0, 0.03, normal, "normal (Bachelier) SABR calibration is not supported"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(error_text([&] {
                      SabrInterpolation(c.strikes, c.vols, c.expiry, c.forward, truth, all_free, false,
                                        cube_criteria(), 0.001, 5, c.type);
                  }),
                  c.message);
    }
    try {
        SabrInterpolation({}, {}, 1.0, 0.03, truth, all_free, false, cube_criteria(), 0.001, 5);
    } catch (const KestroneError& e) {
        EXPECT_NE(std::string(e.file()).find("math/interpolations/sabrinterpolation"), std::string::npos);
    }

    const SabrInterpolation fresh = make_fit(two, {0.2, 0.2}, truth, all_free);
    EXPECT_TRUE(fresh.weights().empty());
    EXPECT_TRUE(std::isnan(fresh.rms_error()));
    EXPECT_TRUE(std::isnan(fresh.max_error()));
    EXPECT_EQ(fresh.end_criteria_type(), EndCriteriaType::None);
    EXPECT_EQ(fresh.parameters(), truth);
}

TEST(SabrInterpolation, TransformsAndTheirInverses) {
    // alpha and nu: x^2 + 1e-7 below |x| = 5, then linear with slope 10 and
    // continuous at 5 (25.0000001); beta: exp(-x^2), then 1e-7; rho: 0.9999
    // sin x up to 2.5 pi, then +-0.9999.
    struct Case {
        Array x;
        SabrParameters expected;
    };
    const std::vector<Case> cases{
        {Array{0.0, 0.0, 0.0, 0.0}, {1e-7, 1.0, 1e-7, 0.0}},
        {Array{3.0, 1.0, -2.0, std::numbers::pi / 2}, {9.0 + 1e-7, std::exp(-1.0), 4.0 + 1e-7, 0.9999}},
        {Array{5.0, 4.0147348170157295, -5.0, 7.853981633974483}, {25.0 + 1e-7, 1e-7, 25.0 + 1e-7, 0.9999}},
        {Array{-6.0, -10.0, 7.0, -8.0}, {35.0 + 1e-7, 1e-7, 45.0 + 1e-7, -0.9999}},
    };
    for (const Case& c : cases) {
        const SabrParameters p = SabrInterpolation::direct_transform(c.x);
        EXPECT_NEAR(p.alpha, c.expected.alpha, 1e-14);
        EXPECT_NEAR(p.beta, c.expected.beta, 1e-16);
        EXPECT_NEAR(p.nu, c.expected.nu, 1e-14);
        EXPECT_NEAR(p.rho, c.expected.rho, 1e-15);
    }
    // Every parameter inside the ranges comes back from its inverse.
    for (const SabrParameters& p : {truth, SabrParameters{0.2, 1.0, 1.5, 0.9},
                                    SabrParameters{30.0, 0.01, 1e-6, -0.9998}}) {
        const SabrParameters back = SabrInterpolation::direct_transform(SabrInterpolation::inverse_transform(p));
        EXPECT_NEAR(back.alpha, p.alpha, 1e-14 * p.alpha + 1e-16);
        EXPECT_NEAR(back.beta, p.beta, 1e-14);
        EXPECT_NEAR(back.nu, p.nu, 1e-14 * p.nu + 1e-16);
        EXPECT_NEAR(back.rho, p.rho, 1e-14);
    }
    // Below the floor, or beyond the cap, there is no preimage.
    const Array none = SabrInterpolation::inverse_transform({5e-8, 0.5, 0.0, 1.0});
    EXPECT_TRUE(std::isnan(none[0]));
    EXPECT_TRUE(std::isnan(none[2]));
    EXPECT_TRUE(std::isnan(none[3]));
}

TEST(SabrInterpolation, RecoversTheSmileItWasGeneratedFrom) {
    // Beta fixed, as it is poorly determined by one smile; guesses away from
    // the truth. The fit must reproduce the smile between and beyond the
    // strikes it saw, whatever the weighting.
    const auto strikes = strikes_between(0.01, 0.05, 9);
    const auto vols = smile(strikes, truth);
    for (bool vega_weighted : {false, true}) {
        SCOPED_TRACE(vega_weighted ? "vega weights" : "equal weights");
        SabrInterpolation fit = make_fit(strikes, vols, {0.05, 0.5, 0.8, 0.2}, {false, true, false, false},
                                         vega_weighted, 0.0002, 50);
        fit.calibrate(cube_minimizer);
        EXPECT_LT(fit.rms_error(), 1e-8);
        EXPECT_LT(fit.max_error(), 1e-8);
        EXPECT_EQ(fit.end_criteria_type(), EndCriteriaType::StationaryFunctionValue);
        EXPECT_EQ(fit.beta(), 0.5);
        for (double k : strikes_between(0.005, 0.07, 27))
            EXPECT_NEAR(fit.volatility(k), sabr_volatility(k, forward, expiry, 0.035, 0.5, 0.4, -0.3), 1e-8)
                << "strike " << k;
    }
}

TEST(SabrInterpolation, WeightsAreEqualOrNormalisedBlackVegas) {
    const std::vector<double> strikes{0.02, 0.03, 0.045};
    const std::vector<double> vols{0.3, 0.25, 0.22};
    SabrInterpolation equal = make_fit(strikes, vols, truth, all_fixed);
    equal.calibrate(idle());
    EXPECT_EQ(equal.weights(), (std::vector<double>(3, 1.0 / 3)));

    SabrInterpolation vega = make_fit(strikes, vols, truth, all_fixed, true);
    vega.calibrate(idle());
    // Black vega per unit standard deviation at discount 1: F phi(d1) with
    // d1 = ln(F / K) / s + s / 2 and s = sigma sqrt(T).
    std::vector<double> raw;
    double total = 0.0;
    for (std::size_t i = 0; i < 3; ++i) {
        const double s = vols[i] * std::sqrt(expiry);
        const double d1 = std::log(forward / strikes[i]) / s + s / 2;
        raw.push_back(forward * std::exp(-d1 * d1 / 2) / std::sqrt(2 * std::numbers::pi));
        total += raw.back();
    }
    double sum = 0.0;
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(vega.weights()[i], raw[i] / total, 1e-15);
        sum += vega.weights()[i];
    }
    EXPECT_NEAR(sum, 1.0, 1e-15);
}

TEST(SabrInterpolation, ErrorsOfFixedParameters) {
    // Every parameter fixed: no fit, stop reason None, errors of the guess.
    // Market volatilities sit off the model by known amounts d_i.
    const std::vector<double> strikes{0.02, 0.04};
    const std::vector<double> offsets{0.001, -0.003};
    std::vector<double> vols = smile(strikes, truth);
    for (std::size_t i = 0; i < 2; ++i) vols[i] += offsets[i];
    SabrInterpolation fit = make_fit(strikes, vols, truth, all_fixed);
    ScriptedMinimizer minimizer = idle();
    fit.calibrate(minimizer);
    EXPECT_TRUE(minimizer.starts.empty());
    EXPECT_EQ(fit.end_criteria_type(), EndCriteriaType::None);
    EXPECT_EQ(fit.parameters(), truth);
    // sqrt(2 / 1 * (d1^2 / 2 + d2^2 / 2)) = sqrt(d1^2 + d2^2); max |d_i|.
    EXPECT_NEAR(fit.rms_error(), std::sqrt(0.001 * 0.001 + 0.003 * 0.003), 1e-15);
    EXPECT_NEAR(fit.max_error(), 0.003, 1e-15);

    // A single strike: n - 1 is taken as 1, so the error is |d|.
    SabrInterpolation single = make_fit({0.02}, {vols[0]}, truth, all_fixed);
    single.calibrate(idle());
    EXPECT_NEAR(single.rms_error(), 0.001, 1e-15);
    EXPECT_NEAR(single.max_error(), 0.001, 1e-15);

    // An alpha of 0 makes every model volatility NaN: the rms error is NaN
    // and the max error, which leaves NaN differences out, is the most
    // negative double. A caller judging the fit has both to go on.
    SabrInterpolation broken = make_fit(strikes, vols, {0.0, 0.5, 0.4, -0.3}, all_fixed);
    broken.calibrate(idle());
    EXPECT_TRUE(std::isnan(broken.rms_error()));
    EXPECT_EQ(broken.max_error(), std::numeric_limits<double>::lowest());
    EXPECT_EQ(broken.end_criteria_type(), EndCriteriaType::None);
}

TEST(SabrInterpolation, FixedParametersEnterAsGiven) {
    // A fixed nu of 0 (the CEV smile) has no preimage under the transform;
    // it must still be honoured, and every fixed value kept to the bit.
    const auto strikes = strikes_between(0.01, 0.05, 7);
    const SabrParameters cev{0.035, 0.5, 0.0, 0.0};
    const Flags only_alpha{false, true, true, true};
    SabrInterpolation fit = make_fit(strikes, smile(strikes, cev), {0.02, 0.5, 0.0, 0.0}, only_alpha);
    fit.calibrate(cube_minimizer);
    EXPECT_EQ(fit.beta(), 0.5);
    EXPECT_EQ(fit.nu(), 0.0);
    EXPECT_EQ(fit.rho(), 0.0);
    EXPECT_NEAR(fit.alpha(), 0.035, 1e-10);
    EXPECT_LT(fit.rms_error(), 1e-10);
}

TEST(SabrInterpolation, NumberOfStarts) {
    // With an error accept no fit reaches (-1), the starts are max_guesses,
    // and at least one.
    const auto strikes = strikes_between(0.01, 0.05, 5);
    const auto vols = smile(strikes, truth);
    struct Case {
        std::size_t max_guesses;
        double error_accept;
        std::size_t starts;
    };
    for (const Case& c : std::vector<Case>{{0, -1.0, 1}, {1, -1.0, 1}, {4, -1.0, 4},
                                           // The guess itself is within 1e-12: no restart.
                                           {10, 1e-12, 1},
                                           // An accept of NaN never stops the restarts.
                                           {3, nan, 3}}) {
        SabrInterpolation fit = make_fit(strikes, vols, truth, all_free, false, c.error_accept, c.max_guesses);
        ScriptedMinimizer minimizer = idle();
        fit.calibrate(minimizer);
        EXPECT_EQ(minimizer.starts.size(), c.starts) << c.max_guesses << " guesses, accept " << c.error_accept;
    }

    // A first start that lands within the accept stops at once.
    SabrInterpolation fit = make_fit(strikes, vols, {0.05, 0.5, 0.8, 0.2}, all_free, false, 1e-10, 10);
    ScriptedMinimizer straight_to_truth([](Problem& p, std::size_t) {
        move_to(p, truth, all_free);
        return EndCriteriaType::StationaryFunctionValue;
    });
    fit.calibrate(straight_to_truth);
    EXPECT_EQ(straight_to_truth.starts.size(), 1u);
    EXPECT_LT(fit.rms_error(), 1e-10);
}

TEST(SabrInterpolation, RestartGuessesComeFromHaltonPoints) {
    // The Halton coordinates of draw m go, in turn, to the free parameters in
    // the order beta, alpha, nu, rho; the bases are the first primes, one per
    // free parameter. Draw 1 is (1/2, 1/3, 1/5, 1/7), draw 2 (1/4, 2/3, 2/5,
    // 2/7). alpha is scaled by F^(1 - beta) when beta < 0.999.
    const auto strikes = strikes_between(0.01, 0.05, 5);
    const auto vols = smile(strikes, truth);
    const SabrParameters stored{0.04, 0.5, 0.3, 0.1};
    const auto b = [](double u) { return 0.999998 * u + 1e-6; };
    const auto a = [](double u) { return 0.999998 * u + 1e-6; };
    const auto n = [](double u) { return 1.5 * u + 1e-6; };
    const auto r = [](double u) { return 0.999999 * (2 * u - 1); };
    struct Case {
        std::string name;
        Flags fixed;
        SabrParameters second_start, third_start;
    };
    const double beta1 = b(0.5), beta2 = b(0.25);
    const std::vector<Case> cases{
        {"all free", all_free,
         {a(1.0 / 3) * std::pow(forward, 1 - beta1), beta1, n(0.2), r(1.0 / 7)},
         {a(2.0 / 3) * std::pow(forward, 1 - beta2), beta2, n(0.4), r(2.0 / 7)}},
        {"only beta free", {true, false, true, true}, {0.04, b(0.5), 0.3, 0.1}, {0.04, b(0.25), 0.3, 0.1}},
        {"alpha and rho, beta fixed at 0.5", {false, true, true, false},
         {a(0.5) * std::pow(forward, 0.5), 0.5, 0.3, r(1.0 / 3)},
         {a(0.25) * std::pow(forward, 0.5), 0.5, 0.3, r(2.0 / 3)}},
        {"nu alone", {true, true, false, true}, {0.04, 0.5, n(0.5), 0.1}, {0.04, 0.5, n(0.25), 0.1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SabrParameters guess = stored;
        if (c.name == "alpha and rho, beta fixed at 0.5") guess.beta = 0.5;
        SabrInterpolation fit = make_fit(strikes, vols, guess, c.fixed, false, -1.0, 3);
        ScriptedMinimizer minimizer = idle();
        fit.calibrate(minimizer);
        ASSERT_EQ(minimizer.starts.size(), 3u);
        std::size_t free_count = 0;
        for (bool f : c.fixed) free_count += f ? 0 : 1;
        EXPECT_EQ(minimizer.starts[1].size(), free_count);
        const SabrParameters first = start_parameters(minimizer.starts[0], c.fixed, guess);
        const SabrParameters second = start_parameters(minimizer.starts[1], c.fixed, guess);
        const SabrParameters third = start_parameters(minimizer.starts[2], c.fixed, guess);
        for (const auto& [seen, expected] : {std::pair{first, guess}, std::pair{second, c.second_start},
                                             std::pair{third, c.third_start}}) {
            EXPECT_NEAR(seen.alpha, expected.alpha, 1e-14);
            EXPECT_NEAR(seen.beta, expected.beta, 1e-14);
            EXPECT_NEAR(seen.nu, expected.nu, 1e-14);
            EXPECT_NEAR(seen.rho, expected.rho, 1e-14);
        }
    }
}

TEST(SabrInterpolation, AlphaGuessBelowTheFloorFailsTheFirstStart) {
    // alpha < 1e-7 has no preimage: the start's residuals are NaN and the
    // minimiser refuses it; the error ends the calibration and nothing but
    // the weights changes.
    const auto strikes = strikes_between(0.01, 0.05, 5);
    SabrInterpolation fit = make_fit(strikes, smile(strikes, truth), {5e-8, 0.5, 0.4, -0.3}, all_free);
    const std::string message = error_text([&] { fit.calibrate(cube_minimizer); });
    EXPECT_EQ(message.rfind("initial cost values Array { data: [NaN", 0), 0u) << message;
    EXPECT_TRUE(message.ends_with("] } are not all finite")) << message;
    EXPECT_EQ(fit.alpha(), 5e-8);
    EXPECT_TRUE(std::isnan(fit.rms_error()));
    EXPECT_EQ(fit.weights().size(), 5u);
}

TEST(SabrInterpolation, AFailedRestartKeepsTheBestFitSoFar) {
    const auto strikes = strikes_between(0.01, 0.05, 5);
    const auto vols = smile(strikes, truth);
    const SabrParameters good{0.036, 0.5, 0.4, -0.3};   // close to the truth
    const SabrParameters fair{0.04, 0.5, 0.4, -0.3};    // farther away
    const SabrParameters better{0.0351, 0.5, 0.4, -0.3};
    enum Action { Good, Fair, Better, Fail, MaxIter };
    struct Case {
        std::string name;
        std::vector<Action> script;
        SabrParameters kept;
        EndCriteriaType type;
    };
    const std::vector<Case> cases{
        {"good, failed, fair: the good fit stays", {Good, Fail, Fair}, good, EndCriteriaType::StationaryFunctionValue},
        {"good, failed, better: restarts go on", {Good, Fail, Better}, better, EndCriteriaType::StationaryFunctionValue},
        {"fair, failed, failed: the fair fit stays", {Fair, Fail, Fail}, fair, EndCriteriaType::StationaryFunctionValue},
        {"the kept fit's stop reason", {Fair, MaxIter, Fail}, good, EndCriteriaType::MaxIterations},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SabrInterpolation fit = make_fit(strikes, vols, truth, all_free, false, 1e-12, c.script.size());
        ScriptedMinimizer minimizer([&](Problem& p, std::size_t start) {
            switch (c.script[start]) {
                case Good: move_to(p, good, all_free); break;
                case Fair: move_to(p, fair, all_free); break;
                case Better: move_to(p, better, all_free); break;
                case MaxIter: move_to(p, good, all_free); return EndCriteriaType::MaxIterations;
                case Fail: KS_FAIL("stand-in failure at start {}", start);
            }
            return EndCriteriaType::StationaryFunctionValue;
        });
        fit.calibrate(minimizer);
        EXPECT_EQ(minimizer.starts.size(), c.script.size());
        EXPECT_NEAR(fit.alpha(), c.kept.alpha, 1e-14);
        EXPECT_NEAR(fit.nu(), c.kept.nu, 1e-14);
        EXPECT_EQ(fit.end_criteria_type(), c.type);
        EXPECT_NEAR(fit.max_error(),
                    [&] {
                        double m = 0;
                        for (std::size_t i = 0; i < strikes.size(); ++i)
                            m = std::max(m, std::fabs(fit.volatility(strikes[i]) - vols[i]));
                        return m;
                    }(),
                    0.0);
    }

    // A first start that fails ends the calibration with its error and
    // stores nothing.
    SabrInterpolation fit = make_fit(strikes, vols, fair, all_free, false, 1e-12, 5);
    ScriptedMinimizer failing([](Problem&, std::size_t start) -> EndCriteriaType {
        KS_FAIL("stand-in failure at start {}", start);
    });
    EXPECT_EQ(error_text([&] { fit.calibrate(failing); }), "stand-in failure at start 0");
    EXPECT_EQ(failing.starts.size(), 1u);
    EXPECT_EQ(fit.parameters(), fair);
    EXPECT_TRUE(std::isnan(fit.rms_error()));
    EXPECT_EQ(fit.end_criteria_type(), EndCriteriaType::None);

    // A second calibration starts from the first one's fit.
    SabrInterpolation twice = make_fit(strikes, vols, fair, all_free, false, 1.0, 1);
    ScriptedMinimizer to_good([&](Problem& p, std::size_t) {
        move_to(p, good, all_free);
        return EndCriteriaType::StationaryFunctionValue;
    });
    twice.calibrate(to_good);
    twice.calibrate(to_good);
    const SabrParameters second_start = start_parameters(to_good.starts[1], all_free, fair);
    EXPECT_NEAR(second_start.alpha, good.alpha, 1e-14);
}

}  // namespace
}  // namespace kestrone
