#include "models/model.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "errors.hpp"
#include "math/optimization/levenbergmarquardt.hpp"
#include "math/optimization/projection.hpp"
#include "models/calibrationhelper.hpp"
#include "testing/counting_observer.hpp"
#include "testing/error_text.hpp"

namespace {

using namespace kestrone;
using kestrone::testing::CountingObserver;
using kestrone::testing::error_text;

const double max_double = std::numeric_limits<double>::max();

// Four slots of which two are used: p (positive) and q (free); the others
// stay null. What it derives from its parameters is their sum.
class PairModel final : public CalibratedModel {
  public:
    PairModel(double p, double q) : CalibratedModel(4), derived(p + q) {
        arguments_[0] = Parameter::constant(p, std::make_shared<const PositiveConstraint>());
        arguments_[2] = Parameter::constant(q, std::make_shared<const NoConstraint>());
    }
    double p() const { return arguments_[0].value(0.0); }
    double q() const { return arguments_[2].value(0.0); }

    int regenerations = 0;
    double derived;
    bool refuse_regeneration = false;
    // Regeneration also fails at any p above this.
    double refuse_above = std::numeric_limits<double>::infinity();

  protected:
    void generate_arguments() override {
        ++regenerations;
        KS_REQUIRE(!refuse_regeneration && !(p() > refuse_above), "regeneration refused");
        derived = p() + q();
    }
};

// The error wp p + wq q - target of the model's current values; it fails
// from its (fail_after + 1)-th evaluation on.
class LinearHelper final : public CalibrationHelper {
  public:
    LinearHelper(const PairModel& model, double wp, double wq, double target)
        : model_(model), wp_(wp), wq_(wq), target_(target) {}
    double calibration_error() const override {
        ++evaluations;
        KS_REQUIRE(evaluations <= fail_after, "helper failed");
        return wp_ * model_.p() + wq_ * model_.q() - target_;
    }
    mutable int evaluations = 0;
    int fail_after = std::numeric_limits<int>::max();

  private:
    const PairModel& model_;
    double wp_, wq_, target_;
};

// Evaluates the problem at three points, each a step in the first free
// number from the last, counting each as an evaluation; ends at the third.
class ThreeStepMinimizer final : public Minimizer {
  public:
    EndCriteriaType minimize(Problem& problem, const EndCriteria&) const override {
        problem.reset();
        Array x = problem.current_value;
        for (int i = 0; i < 3; ++i) {
            x[0] += 0.25;
            ++problem.function_evaluations;
            static_cast<void>(problem.cost_function.values(x));
        }
        problem.current_value = x;
        return EndCriteriaType::StationaryPoint;
    }
};

const EndCriteria criteria(1000, 100, 1e-10, 1e-12, 1e-12);

std::uint64_t bits(double x) { return std::bit_cast<std::uint64_t>(x); }

class CalibratedModelTest : public ::testing::Test {
  protected:
    CalibratedModelTest() {
        // p = 2, q = -0.5 fits all three exactly.
        add(1.0, 0.0, 2.0);
        add(0.0, 1.0, -0.5);
        add(1.0, 1.0, 1.5);
        model.observable().register_observer(counter);
        counter->action = [this] { seen.emplace_back(model.p(), model.q()); };
    }
    void add(double wp, double wq, double target) {
        typed.push_back(std::make_shared<LinearHelper>(model, wp, wq, target));
        helpers.push_back(typed.back());
    }
    int evaluations() const {
        int n = 0;
        for (const auto& h : typed) n += h->evaluations;
        return n;
    }

    PairModel model{1.0, 0.1};
    std::vector<std::shared_ptr<LinearHelper>> typed;
    std::vector<std::shared_ptr<CalibrationHelper>> helpers;
    std::shared_ptr<CountingObserver> counter = std::make_shared<CountingObserver>();
    std::vector<std::pair<double, double>> seen;
    LevenbergMarquardt lm;
};

TEST_F(CalibratedModelTest, TheFlatVectorSkipsNullParameters) {
    EXPECT_EQ(model.parameters().size(), 4u);
    EXPECT_EQ(model.params(), (Array{1.0, 0.1}));
    EXPECT_EQ(model.params_size(), 2u);
    // A copy of the list: writing into it leaves the model alone.
    std::vector<Parameter> copy = model.parameters();
    copy[0].set_entry(0, 7.0);
    EXPECT_EQ(model.p(), 1.0);
}

TEST_F(CalibratedModelTest, SetParamsWritesAllOrNothing) {
    struct Case {
        Array values;
        std::string error;
    };
    const Case cases[] = {
        {Array{3.0}, "parameter array too small"},
        {Array{3.0, 4.0, 5.0}, "parameter array too big!"},
        {Array{}, "parameter array too small"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(error_text([&] { model.set_params(c.values); }), c.error);
        EXPECT_EQ(model.params(), (Array{1.0, 0.1}));
        EXPECT_FALSE(model.try_set_params(c.values));
        EXPECT_EQ(model.params(), (Array{1.0, 0.1}));
    }
    EXPECT_EQ(counter->updates, 0);
    EXPECT_EQ(model.regenerations, 0);

    // The bare write neither regenerates nor notifies.
    model.set_params(Array{3.0, 4.0});
    EXPECT_EQ(model.params(), (Array{3.0, 4.0}));
    EXPECT_EQ(model.derived, 1.1);
    EXPECT_EQ(counter->updates, 0);

    EXPECT_TRUE(model.try_set_params(Array{5.0, 6.0}));
    EXPECT_EQ(model.derived, 11.0);
    EXPECT_EQ(counter->updates, 1);

    // A failed regeneration is a failed write, but the values did change
    // and the observers hear of it.
    model.refuse_regeneration = true;
    EXPECT_FALSE(model.try_set_params(Array{7.0, 8.0}));
    EXPECT_EQ(model.params(), (Array{7.0, 8.0}));
    EXPECT_EQ(counter->updates, 2);
}

TEST_F(CalibratedModelTest, ModelConstraintTestsEachParameterOnItsSlice) {
    std::vector<Parameter> parameters = model.parameters();
    parameters[1] = Parameter::constant(0.5, std::make_shared<const BoundaryConstraint>(-1.0, 1.0));
    const ModelConstraint constraint(parameters);
    // p (positive), b in [-1, 1], q (free).
    EXPECT_TRUE(constraint.test(Array{0.1, 1.0, -40.0}));
    EXPECT_FALSE(constraint.test(Array{0.0, 0.5, 0.0}));
    EXPECT_FALSE(constraint.test(Array{0.1, -1.5, 0.0}));
    EXPECT_EQ(constraint.lower_bound(Array{0.1, 0.2, 0.3}), (Array{0.0, -1.0, -max_double}));
    EXPECT_EQ(constraint.upper_bound(Array{0.1, 0.2, 0.3}), (Array{max_double, 1.0, max_double}));
    EXPECT_EQ(error_text([&] { constraint.test(Array{0.1, 0.2}); }).rfind("<stop: ", 0), 0u);
}

TEST_F(CalibratedModelTest, CalibrationFunctionIsTheNormOfTheWeightedErrors) {
    // Errors at p = 4, q = 3: 2, 3.5 and 5.5.
    const Array at{4.0, 3.0};
    const CalibrationFunction unweighted(model, helpers, {1.0, 1.0, 1.0});
    EXPECT_EQ(unweighted.values(at), (Array{2.0, 3.5, 5.5}));
    EXPECT_DOUBLE_EQ(unweighted.value(at), std::sqrt(4.0 + 12.25 + 30.25));
    EXPECT_EQ(model.params(), at);

    const CalibrationFunction weighted(model, helpers, {4.0, 0.0, 0.25});
    EXPECT_EQ(weighted.values(at), (Array{4.0, 0.0, 2.75}));
    EXPECT_DOUBLE_EQ(weighted.value(at), std::sqrt(16.0 + 0.0 + 7.5625));

    // A negative weight: a NaN residual, and a smaller sum.
    const CalibrationFunction negative(model, helpers, {1.0, -1.0, 1.0});
    const Array r = negative.values(at);
    EXPECT_TRUE(std::isnan(r[1]));
    EXPECT_DOUBLE_EQ(negative.value(at), std::sqrt(4.0 - 12.25 + 30.25));

    const CalibrationFunction empty(model, {}, {});
    EXPECT_EQ(empty.value(at), 0.0);
    EXPECT_EQ(empty.values(at), Array{});

    // A failing helper: NaN for its residual, NaN for the value.
    typed[0]->fail_after = 0;
    const CalibrationFunction one(model, {helpers[0]}, {1.0});
    const Array failed = one.values(at);
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_TRUE(std::isnan(failed[0]));
    EXPECT_TRUE(std::isnan(one.value(at)));

    // A failed write: every residual NaN, no helper asked.
    typed[0]->fail_after = std::numeric_limits<int>::max();
    const int before = evaluations();
    const Array wrong = unweighted.values(Array{1.0});
    EXPECT_TRUE(std::isnan(wrong[0]) && std::isnan(wrong[1]) && std::isnan(wrong[2]));
    EXPECT_TRUE(std::isnan(unweighted.value(Array{1.0})));
    EXPECT_EQ(evaluations(), before);
    // The minimiser sees it through a projection, which differences with
    // the same step.
    EXPECT_EQ(unweighted.finite_difference_epsilon(), 1e-6);
    EXPECT_EQ(ProjectedCostFunction(unweighted, Projection(at, {true, false})).finite_difference_epsilon(), 1e-6);
}

TEST_F(CalibratedModelTest, RefusalsComeInOrderAndChangeNothing) {
    struct Case {
        bool with_helpers;
        std::vector<double> weights;
        std::vector<bool> fixed;
        std::string error;
    };
    const Case cases[] = {
        {false, {1.0, 2.0}, {true}, "no instruments provided"},
        {true, {1.0, 2.0}, {true}, "mismatch between number of instruments (3) and weights (2)"},
        {true, {}, {true}, "mismatch between number of parameters (2) and fixed-parameter specs (1)"},
        {true, {1.0, 1.0, 1.0}, {true, true}, "numberOfFreeParameters==0"},
    };
    for (const Case& c : cases) {
        const std::vector<std::shared_ptr<CalibrationHelper>> given =
            c.with_helpers ? helpers : std::vector<std::shared_ptr<CalibrationHelper>>{};
        EXPECT_EQ(error_text([&] { model.calibrate(given, lm, criteria, c.weights, c.fixed); }), c.error);
    }
    EXPECT_EQ(evaluations(), 0);
    EXPECT_EQ(counter->updates, 0);
    EXPECT_EQ(model.regenerations, 0);
    EXPECT_EQ(model.params(), (Array{1.0, 0.1}));
    EXPECT_EQ(model.function_evaluation(), 0u);
    EXPECT_EQ(model.end_criteria(), EndCriteriaType::None);
    EXPECT_TRUE(model.problem_values().empty());
}

TEST_F(CalibratedModelTest, RecordsTheRunAndNotifiesOncePerEvaluationAndTwiceAtTheEnd) {
    model.calibrate(helpers, ThreeStepMinimizer(), criteria);
    // The minimiser's three evaluations and the one at the solution.
    EXPECT_EQ(model.function_evaluation(), 4u);
    EXPECT_EQ(evaluations(), 3 * 4);
    EXPECT_EQ(counter->updates, 4 + 2);
    EXPECT_EQ(model.regenerations, 4 + 1);
    EXPECT_EQ(model.end_criteria(), EndCriteriaType::StationaryPoint);
    EXPECT_EQ(model.params(), (Array{1.75, 0.1}));
    // The errors at the solution, p = 1.75 and q = 0.1.
    EXPECT_EQ(model.problem_values(), (Array{1.75 - 2.0, 0.1 + 0.5, 1.75 + 0.1 - 1.5}));
    EXPECT_EQ(seen.back(), std::make_pair(1.75, 0.1));
}

TEST_F(CalibratedModelTest, LevenbergMarquardtFitsTheFreeNumbersAndKeepsFixedOnes) {
    model.calibrate(helpers, lm, criteria);
    EXPECT_NEAR(model.p(), 2.0, 1e-9);
    EXPECT_NEAR(model.q(), -0.5, 1e-9);
    EXPECT_EQ(model.derived, model.p() + model.q());
    ASSERT_EQ(model.problem_values().size(), 3u);
    for (double e : model.problem_values()) EXPECT_NEAR(e, 0.0, 1e-9);
    EXPECT_GE(model.function_evaluation(), 1u);
    EXPECT_EQ(model.end_criteria(), EndCriteriaType::StationaryFunctionValue);

    // Empty weights are weights of one.
    const Array fitted = model.params();
    ASSERT_TRUE(model.try_set_params(Array{1.0, 0.1}));
    model.calibrate(helpers, lm, criteria, {1.0, 1.0, 1.0});
    EXPECT_EQ(model.params(), fitted);

    // With q fixed at 0.1 the least-squares p is ((2) + (1.5 - 0.1)) / 2.
    ASSERT_TRUE(model.try_set_params(Array{1.0, 0.1}));
    model.calibrate(helpers, lm, criteria, {}, {false, true});
    EXPECT_EQ(bits(model.q()), bits(0.1));
    EXPECT_NEAR(model.p(), 1.7, 1e-9);
}

TEST_F(CalibratedModelTest, AFailedCalibrationPutsTheStartingPointBack) {
    // A first, successful run leaves statistics behind.
    model.calibrate(helpers, ThreeStepMinimizer(), criteria);
    const Array statistics = model.problem_values();
    ASSERT_TRUE(model.try_set_params(Array{1.0, 0.1}));

    // One helper starts failing once the minimiser has moved: from then on
    // every point looks unusable, and the cost at the minimiser's final
    // point is NaN.
    typed[2]->fail_after = typed[2]->evaluations + 6;
    seen.clear();
    counter->updates = 0;
    EXPECT_EQ(error_text([&] { model.calibrate(helpers, lm, criteria); }), "final cost value (NaN) is not finite");
    bool moved = false;
    for (const auto& [p, q] : seen) moved = moved || p != 1.0 || q != 0.1;
    EXPECT_TRUE(moved);
    // Back at the start, regenerated, and the observers told last.
    EXPECT_EQ(model.params(), (Array{1.0, 0.1}));
    EXPECT_EQ(model.derived, 1.1);
    EXPECT_EQ(seen.back(), std::make_pair(1.0, 0.1));
    EXPECT_EQ(static_cast<std::size_t>(counter->updates), seen.size());
    // The statistics of the first run stay.
    EXPECT_EQ(model.problem_values(), statistics);
    EXPECT_EQ(model.function_evaluation(), 4u);
    EXPECT_EQ(model.end_criteria(), EndCriteriaType::StationaryPoint);
}

TEST_F(CalibratedModelTest, ARegenerationFailingAtTheSolutionPutsTheStartingPointBack) {
    // The three-step minimiser ends at p = 1.75, where the model cannot
    // regenerate; it ignores the NaN costs it meets on the way.
    model.refuse_above = 1.6;
    EXPECT_EQ(error_text([&] { model.calibrate(helpers, ThreeStepMinimizer(), criteria); }), "regeneration refused");
    EXPECT_EQ(model.params(), (Array{1.0, 0.1}));
    EXPECT_EQ(model.derived, 1.1);
    EXPECT_EQ(seen.back(), std::make_pair(1.0, 0.1));
    // One notification per evaluation and one for the restore.
    EXPECT_EQ(counter->updates, 3 + 1);
    EXPECT_EQ(model.function_evaluation(), 0u);
    EXPECT_EQ(model.end_criteria(), EndCriteriaType::None);
    EXPECT_TRUE(model.problem_values().empty());
}

TEST_F(CalibratedModelTest, ANegativeWeightIsRefusedByTheMinimiserAtTheStart) {
    const std::string error = error_text([&] { model.calibrate(helpers, lm, criteria, {1.0, -1.0, 1.0}); });
    EXPECT_EQ(error.rfind("initial cost values ", 0), 0u) << error;
    EXPECT_EQ(model.params(), (Array{1.0, 0.1}));
    EXPECT_EQ(seen.back(), std::make_pair(1.0, 0.1));
    EXPECT_EQ(model.function_evaluation(), 0u);
}

}  // namespace
