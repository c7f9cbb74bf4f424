/*
 * Tests the building blocks of model parameters. A constant parameter is checked against its
 * constraint when built and then reads the same at every time. A null parameter has no entries and
 * reads zero. Copies keep their own entries but share one constraint object. A FittingParameter
 * answers only at times appended exactly. ShortRateDynamics uses that fitting to move between the
 * short rate and the tree variable.
 */
#include "models/parameter.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "processes/ornsteinuhlenbeckprocess.hpp"
#include "testing/error_text.hpp"

namespace {

using namespace kestrone;
using kestrone::testing::error_text;

const double nan = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();

TEST(Parameter, AConstantIsTestedAgainstItsConstraint) {
    const auto positive = std::make_shared<const PositiveConstraint>();
    const auto unit = std::make_shared<const BoundaryConstraint>(-1.0, 1.0);
    const auto none = std::make_shared<const NoConstraint>();
    struct Case {
        std::shared_ptr<const Constraint> constraint;
        double value;
        std::string error;
    };
    // Positive excludes 0 and NaN but takes the smallest double and infinity; the boundary takes
    // both ends but not one ulp past 1; NoConstraint takes even NaN and -infinity.
    const Case cases[] = {
        {positive, 0.0, "0: invalid value"},
        {positive, -0.5, "-0.5: invalid value"},
        {positive, nan, "NaN: invalid value"},
        {positive, 1e-300, ""},
        {positive, inf, ""},
        // Both ends of a boundary are inside.
        {unit, -1.0, ""},
        {unit, 1.0, ""},
        {unit, 1.0000000000000002, "1.0000000000000002: invalid value"},
        {unit, nan, "NaN: invalid value"},
        {none, nan, ""},
        {none, -inf, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // An empty error string marks a value the constraint accepts.
        if (!c.error.empty()) {
            EXPECT_EQ(error_text([&] { Parameter::constant(c.value, c.constraint); }), c.error);
            continue;
        }
        const Parameter p = Parameter::constant(c.value, c.constraint);
        EXPECT_EQ(p.kind(), ParameterKind::Constant);
        ASSERT_EQ(p.size(), 1u);
        for (double t : {0.0, 2.5, 30.0}) {
            // NaN never compares equal, so an accepted NaN is checked with isnan.
            if (std::isnan(c.value)) {
                EXPECT_TRUE(std::isnan(p.value(t)));
            } else {
                EXPECT_EQ(p.value(t), c.value);
            }
        }
    }
}

TEST(Parameter, ANullParameterReadsZeroAndHasNoEntries) {
    const Parameter p = Parameter::null();
    EXPECT_EQ(p.kind(), ParameterKind::Null);
    EXPECT_EQ(p.size(), 0u);
    EXPECT_EQ(p.value(0.0), 0.0);
    EXPECT_EQ(p.value(12.0), 0.0);
    // An empty array passes the test, and the lower bound of an empty array is empty.
    EXPECT_TRUE(p.test(Array{}));
    EXPECT_EQ(p.constraint().lower_bound(Array{}), Array{});
}

TEST(Parameter, CopiesOwnTheirEntriesAndShareTheirConstraint) {
    Parameter p = Parameter::constant(0.1, std::make_shared<const PositiveConstraint>());
    const Parameter copy = p;
    p.set_entry(0, 0.2);
    EXPECT_EQ(copy.value(0.0), 0.1);
    EXPECT_EQ(p.value(0.0), 0.2);
    // Both hold the same constraint object, yet the copy's entry stays 0.1 after the original's
    // changes.
    EXPECT_EQ(&copy.constraint(), &p.constraint());
    // The shared positive constraint still rejects zero through the copy.
    EXPECT_FALSE(copy.test(Array{0.0}));
}

TEST(FittingParameter, FindsOnlyATimeItWasGiven) {
    // No curve is needed to append or look up values.
    auto fitting = std::make_shared<FittingParameter>(Handle<YieldTermStructure>());
    fitting->append(0.5, 0.03);
    fitting->append(1.0, 0.04);
    // A later pair for the same time does not replace the first.
    fitting->append(1.0, 0.05);
    const Parameter phi = FittingParameter::parameter(fitting);
    EXPECT_EQ(phi.kind(), ParameterKind::Custom);
    EXPECT_EQ(phi.size(), 0u);
    EXPECT_EQ(phi.value(1.0), 0.04);
    EXPECT_EQ(phi.value(0.5), 0.03);
    // A lookup is exact: one ulp below 1.0, or NaN, finds nothing and throws.
    EXPECT_EQ(error_text([&] { phi.value(0.9999999999999999); }), "<stop: fitting parameter not set!>");
    EXPECT_EQ(error_text([&] { phi.value(nan); }), "<stop: fitting parameter not set!>");

    // Rewritten from scratch, as every tree construction does.
    fitting->clear();
    EXPECT_EQ(error_text([&] { phi.value(1.0); }), "<stop: fitting parameter not set!>");
    fitting->append(1.0, 0.06);
    EXPECT_EQ(phi.value(1.0), 0.06);
}

TEST(ShortRateDynamics, ConvertsBetweenTheTreeVariableAndTheShortRate) {
    auto fitting = std::make_shared<FittingParameter>(Handle<YieldTermStructure>());
    fitting->append(0.25, 0.0123);
    fitting->append(0.5, -0.007);
    const auto process = std::make_shared<OrnsteinUhlenbeckProcess>(0.1, 0.01);
    const ShortRateDynamics dynamics(FittingParameter::parameter(fitting), process);
    for (double r : {0.035, -0.002, 0.1}) {
        // The variable is r minus the fitting value at t; for example, r = 0.035 at 0.25 gives
        // 0.035 - 0.0123 = 0.0227.
        EXPECT_DOUBLE_EQ(dynamics.variable(0.25, r), r - 0.0123);
        // short_rate adds the fitting value back, so the round trip returns r at each fitted time.
        EXPECT_NEAR(dynamics.short_rate(0.25, dynamics.variable(0.25, r)), r, 1e-17);
        EXPECT_NEAR(dynamics.short_rate(0.5, dynamics.variable(0.5, r)), r, 1e-17);
    }
    EXPECT_EQ(dynamics.process(), process);
}

}  // namespace
