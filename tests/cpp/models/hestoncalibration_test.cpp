/*
 * Checks that calibrating a Heston model fits its parameters back to the values that generated the
 * helpers' quotes. A HestonCalibrationSet, built for one calibration error type, supplies both the
 * helpers and a model seeded from given values. Each test then runs Levenberg-Marquardt under the
 * shared end criteria. Starting at the truth, the fit must stay put. Starting elsewhere, it must
 * reach the truth under both implied-vol and price errors. A minimiser that throws must leave the
 * parameters, the process and the evaluation count exactly as they were.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "exercise.hpp"
#include "instruments/payoffs.hpp"
#include "instruments/vanillaoption.hpp"
#include "math/optimization/endcriteria.hpp"
#include "math/optimization/levenbergmarquardt.hpp"
#include "models/calibrationhelper.hpp"
#include "models/equity/hestonmodel.hpp"
#include "models/equity/hestonmodelhelper.hpp"
#include "pricingengines/vanilla/analytichestonengine.hpp"
#include "quotes/simplequote.hpp"
#include "testing/counting_observer.hpp"
#include "testing/error_text.hpp"
#include "testing/heston_calibration.hpp"

namespace {

using namespace kestrone;
using kestrone::testing::CountingObserver;
using kestrone::testing::error_text;
using kestrone::testing::flat_heston_market;
using kestrone::testing::HestonCalibrationSet;
using kestrone::testing::HestonValues;

const Date today(15, 1, 2025);
const HestonValues truth = kestrone::testing::heston_set_a;
// A different point from the truth, so a passing fit has to move every parameter it gets wrong.
const HestonValues start{0.05, 1.0, 0.4, -0.5, 0.03};

Array as_params(const HestonValues& p) { return Array{p.theta, p.kappa, p.sigma, p.rho, p.v0}; }

const EndCriteria end_criteria(400, 40, 1e-8, 1e-8, 1e-8);

// Uses one absolute tolerance for all five parameters, so the looser 1e-6 bound in the recovery
// test applies to kappa as much as to v0.
void expect_values(const HestonModel& model, const HestonValues& p, double tolerance) {
    EXPECT_NEAR(model.theta(), p.theta, tolerance);
    EXPECT_NEAR(model.kappa(), p.kappa, tolerance);
    EXPECT_NEAR(model.sigma(), p.sigma, tolerance);
    EXPECT_NEAR(model.rho(), p.rho, tolerance);
    EXPECT_NEAR(model.v0(), p.v0, tolerance);
}

TEST(HestonCalibration, StaysAtTheTruth) {
    const HestonCalibrationSet set(CalibrationErrorType::ImpliedVolError);
    const auto model = set.model_from(truth);
    // The quotes come from truth, so any step the minimiser takes here is a drift that
    // expect_values catches at 1e-8.
    model->calibrate(set.calibration_helpers(), LevenbergMarquardt(), end_criteria);
    expect_values(*model, truth, 1e-8);
    for (const auto& h : set.helpers) EXPECT_LT(std::fabs(h->calibration_error()), 1e-8);
}

TEST(HestonCalibration, RecoversTheParametersFromAnotherStart) {
    // Both error measures have to arrive at the same truth, since the quotes were generated
    // without error.
    for (auto error_type : {CalibrationErrorType::ImpliedVolError, CalibrationErrorType::PriceError}) {
        const HestonCalibrationSet set(error_type);
        const auto model = set.model_from(start);
        // Priced before the fit, on an engine of its own.
        const auto option = std::make_shared<VanillaOption>(std::make_shared<PlainVanillaPayoff>(OptionType::Call, 100),
                                                            std::make_shared<EuropeanExercise>(today + 365),
                                                            set.settings);
        option->set_pricing_engine(std::make_shared<AnalyticHestonEngine>(model, 64));
        const double before = option->npv();

        model->calibrate(set.calibration_helpers(), LevenbergMarquardt(), end_criteria);
        expect_values(*model, truth, 1e-6);
        // A stopping reason other than None shows the minimiser recorded why it ended.
        EXPECT_NE(model->end_criteria(), EndCriteriaType::None) << error_type;
        EXPECT_GT(model->function_evaluation(), 0u);
        // There is one problem value per helper, and each must be near zero at the fit.
        EXPECT_EQ(model->problem_values().size(), set.helpers.size());
        for (double e : model->problem_values()) EXPECT_LT(std::fabs(e), 1e-6);
        // Set A's 1Y call at 100.
        EXPECT_NE(option->npv(), before);
        // Checked at 1e-3, looser than the parameter bound, after the fit has reached set A.
        EXPECT_NEAR(option->npv(), 8.11348903232974, 1e-3) << error_type;
    }
}

TEST(HestonCalibration, AFailedFitLeavesTheModelAsItWas) {
    const HestonCalibrationSet set(CalibrationErrorType::ImpliedVolError);
    const auto model = set.model_from(start);
    // The cost function's own Jacobian writes trial points into the model
    // before the minimiser refuses its tolerance.
    const LevenbergMarquardt refusing(1e-8, -1.0, 1e-8, true);
    const auto writes = std::make_shared<CountingObserver>();
    model->observable().register_observer(writes);
    EXPECT_EQ(error_text([&] { model->calibrate(set.calibration_helpers(), refusing, end_criteria); }),
              "negative x tolerance");
    EXPECT_GT(writes->updates, 10);  // trial points, then the restore
    // Compared exactly, so restoring means writing back the starting values themselves, not a
    // nearby trial point.
    EXPECT_EQ(model->params(), as_params(start));
    EXPECT_EQ(model->process()->sigma(), start.sigma);
    // The failed run adds nothing to the evaluation count.
    EXPECT_EQ(model->function_evaluation(), 0u);
}

}  // namespace
