/*
 * Tests PositiveConstraint, BoundaryConstraint and NoConstraint, the step-halving update shared
 * through Constraint, and Projection with the ProjectedConstraint and ProjectedCostFunction
 * wrappers, which rebuild the full parameter vector from the free values plus the stored fixed
 * ones before calling the inner object. expect_error checks a KestroneError's message and that its
 * source file path contains a given fragment; expect_stop checks a Stop's message. Helper
 * constraints record or count each test call, so the exact sequence of candidates tried by update
 * can be asserted.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <string>

#include "errors.hpp"
#include "math/optimization/constraint.hpp"
#include "math/optimization/projection.hpp"

namespace {

using namespace kestrone;

const double nan = std::numeric_limits<double>::quiet_NaN();
const double max_double = std::numeric_limits<double>::max();

// The file check uses find, so the fragment matches any path that contains it; exceptions of other
// types escape and fail the test.
void expect_error(const std::function<void()>& f, const std::string& message,
                  const std::string& file) {
    try {
        f();
        ADD_FAILURE() << "no error, expected: " << message;
    } catch (const KestroneError& e) {
        EXPECT_EQ(e.message(), message);
        EXPECT_NE(std::string(e.file()).find(file), std::string::npos) << e.file();
    }
}

void expect_stop(const std::function<void()>& f, const std::string& message) {
    try {
        f();
        ADD_FAILURE() << "no stop, expected: " << message;
    } catch (const Stop& s) {
        EXPECT_EQ(s.message(), message);
    }
}

// A positive constraint that records the candidates it is asked about.
class RecordingPositive final : public Constraint {
  public:
    // Only x[0] of each candidate is logged; tested is mutable so this const override can write to
    // it.
    bool test(const Array& x) const override {
        tested.push_back(x[0]);
        return inner.test(x);
    }
    Array upper_bound(const Array& x) const override { return inner.upper_bound(x); }
    Array lower_bound(const Array& x) const override { return inner.lower_bound(x); }
    mutable std::vector<double> tested;
    PositiveConstraint inner;
};

TEST(Constraint, MembershipAndBounds) {
    const PositiveConstraint positive;
    // An empty array passes because there is no element to fail.
    EXPECT_TRUE(positive.test(Array{}));
    // A value as small as 1e-300 passes while 0 fails in the next line, so the positivity check is
    // strict.
    EXPECT_TRUE(positive.test(Array{1e-300, 2}));
    EXPECT_FALSE(positive.test(Array{1, 0}));
    // NaN fails because every comparison with NaN is false.
    EXPECT_FALSE(positive.test(Array{nan}));
    // Here the bounds depend only on the size of the argument, not its values.
    EXPECT_EQ(positive.lower_bound(Array(3)), Array(3, 0.0));
    EXPECT_EQ(positive.upper_bound(Array(3)), Array(3, max_double));

    const BoundaryConstraint unit(-1, 1);
    EXPECT_TRUE(unit.test(Array{-1, 1}));
    // 1.0000000000000002 is the next double above 1: the upper end is inclusive, with no slack
    // beyond it.
    EXPECT_FALSE(unit.test(Array{1.0000000000000002}));
    EXPECT_FALSE(unit.test(Array{nan}));
    EXPECT_TRUE(unit.test(Array{}));
    EXPECT_EQ(unit.upper_bound(Array(2)), Array(2, 1.0));

    const NoConstraint none;
    // NoConstraint accepts even NaN.
    EXPECT_TRUE(none.test(Array{nan}));
    EXPECT_EQ(none.upper_bound(Array(3)), Array(3, max_double));
    EXPECT_EQ(none.lower_bound(Array(3)), Array(3, -max_double));
}

TEST(Constraint, UpdateHalvesTheStepUntilFeasible) {
    RecordingPositive c;
    Array p{1};
    // Candidates are p + beta * d with beta 1, 0.5, 0.25, 0.125, giving -3, -1, 0, 0.5; the first
    // accepted beta, 0.125, is returned and p becomes 0.5.
    EXPECT_EQ(c.update(p, Array{-4}, 1.0), 0.125);
    EXPECT_EQ(p, Array{0.5});
    // -3, -1 and 0 are refused: 0 is not strictly positive.
    EXPECT_EQ(c.tested, (std::vector<double>{-3, -1, 0, 0.5}));

    Array q{3};
    // Unconstrained, the first candidate 3 + 2 * (-4) = -5 is accepted and the given beta comes
    // back unchanged.
    EXPECT_EQ(NoConstraint().update(q, Array{-4}, 2.0), 2.0);
    EXPECT_EQ(q, Array{-5});
    Array r{3};
    // With beta 0 the candidate equals p, which is accepted, so p stays 3.
    EXPECT_EQ(NoConstraint().update(r, Array{-4}, 0.0), 0.0);
    EXPECT_EQ(r, Array{3});
}

// A zero direction keeps every candidate at 2, outside [0, 1], so every test fails; after 202
// tries update throws and p keeps its value.
TEST(Constraint, UpdateGivesUpAfter202Candidates) {
    class Counting final : public Constraint {
      public:
        bool test(const Array& x) const override {
            ++tests;
            return inner.test(x);
        }
        Array upper_bound(const Array& x) const override { return x; }
        Array lower_bound(const Array& x) const override { return x; }
        mutable int tests = 0;
        BoundaryConstraint inner{0, 1};
    } c;
    Array p{2};
    expect_error([&] { c.update(p, Array{0}, 1.0); }, "can't update parameter vector",
                 "math/optimization/constraint");
    EXPECT_EQ(c.tests, 202);
    EXPECT_EQ(p, Array{2});

    // The 202nd candidate uses beta 2^-201 and is still tried.
    class AcceptsTiny final : public Constraint {
      public:
        // Candidates are beta * 1, so only beta = 2^-201, the last of the 202 values 1, 1/2, ...,
        // 2^-201, is accepted and returned.
        bool test(const Array& x) const override { return x[0] <= std::ldexp(1.0, -201); }
        Array upper_bound(const Array& x) const override { return x; }
        Array lower_bound(const Array& x) const override { return x; }
    } tiny;
    Array z{0};
    EXPECT_EQ(tiny.update(z, Array{1}, 1.0), std::ldexp(1.0, -201));
}

TEST(Projection, ProjectAndIncludeFreeParameters) {
    // A true flag fixes that parameter at its value, here the 2, leaving 2 of the 3 free.
    const Projection p(Array{1, 2, 3}, {false, true, false});
    EXPECT_EQ(p.number_of_free_parameters(), 2u);
    // project drops the fixed position, while include puts the stored 2 back between the free
    // values.
    EXPECT_EQ(p.project(Array{4, 5, 6}), (Array{4, 6}));
    EXPECT_EQ(p.include(Array{7, 8}), (Array{7, 2, 8}));
    EXPECT_EQ(p.project(p.include(Array{7, 8})), (Array{7, 8}));
    // project takes a full-length vector and include a free-length one; a wrong length stops with
    // the quoted size expression.
    expect_stop([&] { p.project(Array{1, 2}); }, "parameters.size()!=parametersFreedoms_.size()");
    expect_stop([&] { p.include(Array{1, 2, 3}); },
                "projectedParameters.size()!=numberOfFreeParameters");

    const Projection all_free(Array{1, 2});
    // Without flags, every parameter is free.
    EXPECT_EQ(all_free.fix_parameters(), (std::vector<bool>{false, false}));

    const std::string file = "math/optimization/projection";
    // Fixing every parameter, or giving a flag count unlike the value count, fails at
    // construction; an empty vector with no flags passes the size check and fails on zero free
    // parameters.
    expect_error([] { Projection(Array{1, 2}, {true, true}); }, "numberOfFreeParameters==0", file);
    expect_error([] { Projection(Array{1, 2, 3}, {true, false}); },
                 "fixedParameters_.size()!=parametersFreedoms_.size()", file);
    expect_error([] { Projection(Array{}, {}); }, "numberOfFreeParameters==0", file);
    expect_error([] { Projection(Array{}, {false}); },
                 "fixedParameters_.size()!=parametersFreedoms_.size()", file);
}

TEST(Projection, ResidualsIntoABufferSeeTheFullVector) {
    const Projection p(Array{1, 2, 3}, {false, true, false});
    Array full{9, 9, 9};
    // include_into overwrites all three slots of the caller's buffer, the fixed one included.
    p.include_into(Array{7, 8}, full);
    EXPECT_EQ(full, (Array{7, 2, 8}));
    expect_stop([&] { p.include_into(Array{7}, full); },
                "projectedParameters.size()!=numberOfFreeParameters");

    // The projected problem hands the rebuilt vector to the inner problem's
    // own buffer form, never to the allocating one.
    class Inner final : public CostFunction {
      public:
        Array values(const Array&) const override {
            ADD_FAILURE() << "allocating form called";
            return Array{};
        }
        // The buffer form writes only out[0] and reports success by returning true.
        bool values_into(const Array& x, std::span<double> out) const override {
            seen = x;
            out[0] = x[0] + x[1] + x[2];
            return true;
        }
        mutable Array seen;
    } inner;
    const ProjectedCostFunction f(inner, p);
    std::vector<double> out(1);
    EXPECT_TRUE(f.values_into(Array{4, 5}, out));
    EXPECT_EQ(inner.seen, (Array{4, 2, 5}));
    EXPECT_EQ(out[0], 11.0);
    EXPECT_TRUE(f.values_into(Array{-1, -1}, out));
    EXPECT_EQ(inner.seen, (Array{-1, 2, -1}));
}

TEST(Projection, ProjectedConstraintAndCostFunctionSeeTheFullVector) {
    // The wrapper rebuilds the full vector and asks the inner constraint, so a fixed value outside
    // the region makes every point infeasible.
    const ProjectedConstraint never(std::make_shared<PositiveConstraint>(),
                                    Projection(Array{1, -1}, {false, true}));
    // The fixed -1 is never positive.
    EXPECT_FALSE(never.test(Array{5}));

    const ProjectedConstraint bounded(std::make_shared<BoundaryConstraint>(-2, 3),
                                      Projection(Array{0, 0, 0}, {true, false, false}));
    // The full vector is (0, 3, -2), inside the inclusive [-2, 3].
    EXPECT_TRUE(bounded.test(Array{3, -2}));
    EXPECT_FALSE(bounded.test(Array{3.5, 0}));
    // The bound has one entry per free parameter.
    EXPECT_EQ(bounded.upper_bound(Array{0, 0}), Array(2, 3.0));
    Array p{2};
    // Default update through the projection: 2 + 4 -> 2 + 1 after two halvings.
    EXPECT_EQ(ProjectedConstraint(std::make_shared<BoundaryConstraint>(-2, 3),
                                  Projection(Array{0, 0}, {true, false}))
                  .update(p, Array{4}, 1.0),
              0.25);
    // Candidates 6 and 4 fail; 3 is accepted because the upper bound is inclusive.
    EXPECT_EQ(p, Array{3});

    class Inner final : public CostFunction {
      public:
        Array values(const Array& x) const override {
            seen = x;
            return Array{x[0] * x[1], x[2] - 1};
        }
        mutable Array seen;
    } inner;
    const ProjectedCostFunction f(inner, Projection(Array{2, 10, 3}, {false, true, false}));
    // The full vector is (4, 10, 5): 4 * 10 = 40 and 5 - 1 = 4.
    EXPECT_EQ(f.values(Array{4, 5}), (Array{40, 4}));
    EXPECT_EQ(inner.seen, (Array{4, 10, 5}));
    // Finite differences move only the free parameters.
    Matrix j = Matrix::zeros(2, 2);
    f.jacobian(j, Array{4, 5});
    // With x1 fixed at 10, the slope of x0 * x1 in x0 is 10; the first residual does not involve
    // x2, so j(0, 1) is 0.
    EXPECT_NEAR(j(0, 0), 10.0, 1e-6);
    EXPECT_NEAR(j(0, 1), 0.0, 1e-6);
    EXPECT_NEAR(j(1, 1), 1.0, 1e-6);
    // The last evaluation still carries the fixed 10, so no difference step moved the fixed slot.
    EXPECT_EQ(inner.seen[1], 10.0);
}

}  // namespace
