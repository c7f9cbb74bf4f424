#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <span>
#include <string>

#include "errors.hpp"
#include "math/optimization/levenbergmarquardt.hpp"

namespace {

using namespace kestrone;

const double nan = std::numeric_limits<double>::quiet_NaN();

class Residuals final : public CostFunction {
  public:
    using F = std::function<Array(const Array&)>;
    explicit Residuals(F f) : f_(std::move(f)) {}
    Array values(const Array& x) const override {
        ++calls;
        return f_(x);
    }
    mutable int calls = 0;

  private:
    F f_;
};

EndCriteria criteria(std::size_t max_iterations = 1000, double function_epsilon = 1e-15) {
    return EndCriteria(max_iterations, max_iterations - 1, 1e-8, function_epsilon, std::nullopt);
}

std::string error_of(const std::function<void()>& f) {
    try {
        f();
    } catch (const KestroneError& e) {
        EXPECT_NE(std::string(e.file()).find("math/optimization/levenbergmarquardt"),
                  std::string::npos)
            << e.file();
        return e.message();
    }
    return "";
}

const Residuals rosenbrock([](const Array& x) {
    return Array{10 * (x[1] - x[0] * x[0]), 1 - x[0]};
});

TEST(LevenbergMarquardt, RosenbrockFromTheClassicStart) {
    NoConstraint none;
    Problem p(rosenbrock, none, Array{-1.2, 1});
    const auto type = LevenbergMarquardt(1e-8, 1e-8, 1e-8).minimize(p, criteria());
    EXPECT_EQ(type, EndCriteriaType::StationaryFunctionValue);
    EXPECT_NEAR(p.current_value[0], 1.0, 1e-10);
    EXPECT_NEAR(p.current_value[1], 1.0, 1e-10);
    EXPECT_LT(p.function_value, 1e-10);
    EXPECT_EQ(p.squared_norm, Problem::unset_value);
}

TEST(LevenbergMarquardt, PowellSingularFunctionReachesZero) {
    // Singular Jacobian at the minimum (0, 0, 0, 0): convergence is only linear.
    const Residuals powell([](const Array& x) {
        return Array{x[0] + 10 * x[1], std::sqrt(5.0) * (x[2] - x[3]),
                     (x[1] - 2 * x[2]) * (x[1] - 2 * x[2]),
                     std::sqrt(10.0) * (x[0] - x[3]) * (x[0] - x[3])};
    });
    NoConstraint none;
    Problem p(powell, none, Array{3, -1, 0, 1});
    const auto type = LevenbergMarquardt(1e-8, 1e-8, 1e-8).minimize(p, criteria(1000, 1e-15));
    EXPECT_EQ(type, EndCriteriaType::StationaryFunctionValue);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(p.current_value[i], 0.0, 1e-4);
    EXPECT_LT(p.function_value, 1e-8);
}

TEST(LevenbergMarquardt, ExponentialFitMatchesTheClosedForm) {
    // y = a exp(-t) is linear in a: the least-squares a is
    // sum(y e^-t) / sum(e^-2t). Fitting a and b in a exp(b t) to data made
    // from a*, -1 must return exactly those.
    const double t[5] = {0, 0.5, 1, 2, 3};
    const double y[5] = {2.1, 1.15, 0.78, 0.25, 0.11};
    double num = 0, den = 0;
    for (int i = 0; i < 5; ++i) {
        num += y[i] * std::exp(-t[i]);
        den += std::exp(-2 * t[i]);
    }
    const double a_star = num / den;

    const Residuals one_parameter([&](const Array& x) {
        Array r(5);
        for (int i = 0; i < 5; ++i) r[i] = x[0] * std::exp(-t[i]) - y[i];
        return r;
    });
    NoConstraint none;
    Problem p1(one_parameter, none, Array{1});
    LevenbergMarquardt lm(1e-10, 1e-10, 1e-10);
    lm.minimize(p1, criteria(1000, 1e-12));
    EXPECT_NEAR(p1.current_value[0], a_star, 1e-8);

    const Residuals two_parameters([&](const Array& x) {
        Array r(5);
        for (int i = 0; i < 5; ++i) r[i] = x[0] * std::exp(x[1] * t[i]) - a_star * std::exp(-t[i]);
        return r;
    });
    Problem p2(two_parameters, none, Array{1, 0});
    lm.minimize(p2, criteria(1000, 1e-14));
    EXPECT_NEAR(p2.current_value[0], a_star, 1e-8);
    EXPECT_NEAR(p2.current_value[1], -1.0, 1e-8);
}

TEST(LevenbergMarquardt, ChecksBeforeTheRun) {
    NoConstraint none;
    PositiveConstraint positive;
    LevenbergMarquardt lm;

    // Infeasible start: refused before any residual is computed.
    Residuals counted([](const Array& x) { return Array{x[0]}; });
    Problem infeasible(counted, positive, Array{-1});
    infeasible.function_value = 5;
    EXPECT_EQ(error_of([&] { lm.minimize(infeasible, criteria()); }),
              format("initial guess {} is not in the feasible region", Array{-1}));
    EXPECT_EQ(counted.calls, 0);
    EXPECT_EQ(infeasible.function_value, Problem::unset_value);  // reset first

    const Residuals nan_start([](const Array&) { return Array{1, nan}; });
    Problem p2(nan_start, none, Array{1});
    EXPECT_EQ(error_of([&] { lm.minimize(p2, criteria()); }),
              format("initial cost values {} are not all finite", Array{1, nan}));

    const Residuals two([](const Array& x) { return Array{x[0], x[1] + x[2]}; });
    Problem p3(two, none, Array{1, 2, 3});
    EXPECT_EQ(error_of([&] { lm.minimize(p3, criteria()); }),
              "less functions (2) than available variables (3)");

    const Residuals none_given([](const Array&) { return Array{1}; });
    Problem p4(none_given, none, Array{});
    EXPECT_EQ(error_of([&] { lm.minimize(p4, criteria()); }), "no variables given");

    Problem p5(rosenbrock, none, Array{-1.2, 1});
    EXPECT_EQ(error_of([&] { LevenbergMarquardt(1e-8, -1, 1e-8).minimize(p5, criteria()); }),
              "negative x tolerance");
    EXPECT_EQ(error_of([&] { LevenbergMarquardt(1e-8, 1e-8, -1).minimize(p5, criteria()); }),
              "negative g tolerance");
    const std::size_t huge = std::numeric_limits<std::size_t>::max() / 2;
    EXPECT_EQ(error_of([&] {
                  lm.minimize(p5, EndCriteria(huge, 100, 1e-8, 1e-8, std::nullopt));
              }),
              format("maxIterations ({}) times 3 evaluations per iteration overflows the evaluation "
                     "budget",
                     huge));
    // A failed run leaves the starting point.
    EXPECT_EQ(p5.current_value, (Array{-1.2, 1}));

    class NanJacobian final : public CostFunction {
      public:
        Array values(const Array& x) const override { return Array{x[0]}; }
        void jacobian(Matrix& j, const Array&) const override { j(0, 0) = nan; }
    } bad_jacobian;
    Problem p6(bad_jacobian, none, Array{1});
    EXPECT_EQ(error_of([&] { LevenbergMarquardt(1e-8, 1e-8, 1e-8, true).minimize(p6, criteria()); }),
              "initial jacobian is not all finite");
}

TEST(LevenbergMarquardt, EvaluationBudgetAndCounting) {
    NoConstraint none;
    // Zero residuals at the start: stationary after the start and one
    // Jacobian (1 + n counted evaluations).
    Residuals exact([](const Array& x) { return Array{x[0] - 1, x[1] - 2, x[0] + x[1] - 3}; });
    Problem p(exact, none, Array{1, 2});
    EXPECT_EQ(LevenbergMarquardt().minimize(p, criteria()), EndCriteriaType::StationaryFunctionValue);
    EXPECT_EQ(p.function_evaluations, 3u);
    // Plus the unchecked start and the final cost.
    EXPECT_EQ(exact.calls, 3 + 2);
    EXPECT_EQ(p.function_value, 0.0);

    // Budget: max_iterations * (n + 1) = 3 * 3 = 9 on Rosenbrock, which needs
    // more; the count stops within one Jacobian of the budget.
    Residuals counted([](const Array& x) { return Array{10 * (x[1] - x[0] * x[0]), 1 - x[0]}; });
    Problem q(counted, none, Array{-1.2, 1});
    EXPECT_EQ(LevenbergMarquardt().minimize(q, criteria(3)), EndCriteriaType::MaxIterations);
    EXPECT_GE(q.function_evaluations, 9u);
    EXPECT_LE(q.function_evaluations, 9u + 2u);
    EXPECT_EQ(counted.calls, static_cast<int>(q.function_evaluations) + 2);
    EXPECT_TRUE(std::isfinite(q.function_value));
}

TEST(LevenbergMarquardt, IteratesThroughTheBufferFormOfTheResiduals) {
    // Only the unchecked start and the final cost use the allocating form.
    class Buffered final : public CostFunction {
      public:
        Array values(const Array& x) const override {
            ++allocating_calls;
            return Array{10 * (x[1] - x[0] * x[0]), 1 - x[0]};
        }
        bool values_into(const Array& x, std::span<double> out) const override {
            ++buffer_calls;
            if (out.size() != 2) return false;
            out[0] = 10 * (x[1] - x[0] * x[0]);
            out[1] = 1 - x[0];
            return true;
        }
        mutable int allocating_calls = 0;
        mutable int buffer_calls = 0;
    } rosen;
    NoConstraint none;
    Problem p(rosen, none, Array{-1.2, 1});
    EXPECT_EQ(LevenbergMarquardt().minimize(p, criteria()), EndCriteriaType::StationaryFunctionValue);
    EXPECT_NEAR(p.current_value[0], 1.0, 1e-8);
    EXPECT_EQ(rosen.allocating_calls, 2);
    EXPECT_EQ(rosen.buffer_calls, static_cast<int>(p.function_evaluations));
    EXPECT_GT(rosen.buffer_calls, 10);

    // A buffer form that reports another residual count earns the penalty.
    class Refusing final : public CostFunction {
      public:
        Array values(const Array& x) const override { return Array{x[0] - 2}; }
        bool values_into(const Array&, std::span<double>) const override { return false; }
    } refusing;
    Problem q(refusing, none, Array{0});
    LevenbergMarquardt().minimize(q, criteria());
    EXPECT_EQ(q.current_value, Array{0});
}

// Residual i reads x[0..i] only. Each difference step of the Jacobian moves
// one coordinate j and hands over the residuals of the point it moved from,
// so rows before j can be copied from them: the run must be bit for bit the
// one that evaluates every row, with the same count of evaluations.
TEST(LevenbergMarquardt, DifferenceStepsMayCopyWhatTheMovedCoordinateCannotReach) {
    class Triangular final : public CostFunction {
      public:
        explicit Triangular(bool copy) : copy_(copy) {}
        Array values(const Array& x) const override {
            Array r(3);
            static_cast<void>(values_into(x, std::span<double>(r.begin(), r.end())));
            return r;
        }
        bool values_into(const Array& x, std::span<double> out) const override {
            out[0] = x[0] - 1.0;
            out[1] = std::exp(x[0]) * x[1] - 2.0;
            out[2] = x[0] * x[1] + x[2] * x[2] * x[2] - 0.5;
            return true;
        }
        bool values_moved_into(const Array& x, std::size_t j, std::span<const double> base,
                               std::span<double> out) const override {
            if (!copy_) return values_into(x, out);
            ++moved_calls;
            std::array<double, 3> full{};
            values_into(x, full);
            for (std::size_t i = 0; i < 3; ++i) {
                if (i < j) {
                    // The base point differs from x in coordinate j alone.
                    EXPECT_EQ(base[i], full[i]) << i << " " << j;
                    out[i] = base[i];
                } else {
                    out[i] = full[i];
                }
            }
            return true;
        }
        mutable int moved_calls = 0;

      private:
        bool copy_;
    };
    NoConstraint none;
    Triangular full(false), copying(true);
    Problem p(full, none, Array{0.2, 0.1, 0.3});
    Problem q(copying, none, Array{0.2, 0.1, 0.3});
    const auto type = LevenbergMarquardt(1e-12, 1e-12, 1e-12).minimize(p, criteria());
    EXPECT_EQ(LevenbergMarquardt(1e-12, 1e-12, 1e-12).minimize(q, criteria()), type);
    EXPECT_GT(copying.moved_calls, 0);
    EXPECT_EQ(p.function_evaluations, q.function_evaluations);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(p.current_value[i], q.current_value[i]) << i;
    // The root of the triangular system, row by row.
    EXPECT_NEAR(q.current_value[0], 1.0, 1e-8);
    EXPECT_NEAR(q.current_value[1], 2.0 / std::exp(1.0), 1e-8);
    EXPECT_NEAR(q.current_value[2], std::cbrt(0.5 - 2.0 / std::exp(1.0)), 1e-8);
}

TEST(LevenbergMarquardt, InfeasibleAndUnusablePointsArePenalised) {
    // Minimum of (x - 3)^2 at 3, outside [-1, 1]: trial points beyond 1 get
    // the penalty and are refused, so the run ends inside the region.
    Residuals towards_three([](const Array& x) { return Array{x[0] - 3}; });
    BoundaryConstraint unit(-1, 1);
    Problem p(towards_three, unit, Array{0});
    const auto type = LevenbergMarquardt().minimize(p, criteria());
    EXPECT_EQ(type, EndCriteriaType::StationaryFunctionValue);
    EXPECT_LE(p.current_value[0], 1.0);
    EXPECT_GT(p.current_value[0], 0.99);
    // Only feasible points were counted (and evaluated).
    EXPECT_EQ(towards_three.calls, static_cast<int>(p.function_evaluations) + 2);

    // NaN residuals past 1 play the same part as the constraint did.
    Residuals nan_past_one([](const Array& x) { return Array{x[0] > 1 ? nan : x[0] - 3}; });
    NoConstraint none;
    Problem q(nan_past_one, none, Array{0});
    LevenbergMarquardt().minimize(q, criteria());
    EXPECT_LE(q.current_value[0], 1.0);
    EXPECT_GT(q.current_value[0], 0.99);
    EXPECT_EQ(nan_past_one.calls, static_cast<int>(q.function_evaluations) + 2);
}

TEST(LevenbergMarquardt, CostFunctionJacobianFallsBackOnTheInitialOne) {
    // Analytic Jacobian of r = (x0 - 1, 2 (x1 + 1), x0 x1), NaN where x0 < 0.5.
    class Analytic final : public CostFunction {
      public:
        Array values(const Array& x) const override {
            return Array{x[0] - 1, 2 * (x[1] + 1), 0.1 * x[0] * x[1]};
        }
        void jacobian(Matrix& j, const Array& x) const override {
            ++jacobians;
            const double bad = x[0] < 0.5 && jacobians > 1 ? nan : 0.0;
            j(0, 0) = 1 + bad;
            j(0, 1) = 0;
            j(1, 0) = 0;
            j(1, 1) = 2;
            j(2, 0) = 0.1 * x[1];
            j(2, 1) = 0.1 * x[0];
        }
        mutable int jacobians = 0;
    } f;
    NoConstraint none;
    Problem p(f, none, Array{0, 0});
    const auto type = LevenbergMarquardt(1e-8, 1e-10, 1e-10, true).minimize(p, criteria(1000, 1e-14));
    EXPECT_EQ(type, EndCriteriaType::StationaryFunctionValue);
    EXPECT_GE(f.jacobians, 2);
    // Minimise (x0-1)^2 + 4 (x1+1)^2 + 0.01 x0^2 x1^2: stationary conditions
    // x0 - 1 + 0.01 x0 x1^2 = 0 and 4 (x1 + 1) + 0.01 x0^2 x1 = 0.
    const double x0 = p.current_value[0], x1 = p.current_value[1];
    EXPECT_NEAR(x0 - 1 + 0.01 * x0 * x1 * x1, 0.0, 1e-8);
    EXPECT_NEAR(4 * (x1 + 1) + 0.01 * x0 * x0 * x1, 0.0, 1e-8);
}

TEST(LevenbergMarquardt, MinpackResultCodes) {
    NoConstraint none;
    // A linear fit with a non-zero residual and every tolerance zero: only
    // the machine-precision reduction test can stop it (code 6). The fit is
    // x0 = 7/6, x1 = 1/2 from the normal equations.
    const Residuals linear([](const Array& x) { return Array{x[0] + x[1] - 1, x[0] - x[1], 2 * x[0] - 3}; });
    Problem p(linear, none, Array{0.3, 0.2});
    EXPECT_EQ(LevenbergMarquardt(0, 0, 0).minimize(p, criteria(1000, 0)),
              EndCriteriaType::FunctionEpsilonTooSmall);
    EXPECT_NEAR(p.current_value[0], 7.0 / 6.0, 1e-8);
    EXPECT_NEAR(p.current_value[1], 0.5, 1e-8);
    EXPECT_NE(p.function_value, Problem::unset_value);

    // NaN tolerances are not rejected, so only the machine-precision tests
    // remain. A cusp at the start refuses every step until the step bound
    // falls below machine precision (code 7).
    const Residuals cusp([](const Array& x) { return Array{1 + 1e6 * std::sqrt(std::fabs(x[0] - 1))}; });
    Problem q(cusp, none, Array{1});
    EXPECT_EQ(error_of([&] { LevenbergMarquardt(1e-8, nan, nan).minimize(q, criteria(1000, 0)); }),
              "MINPACK: xtol is too small. no further improvement in the approximate solution x is "
              "possible.");
    EXPECT_EQ(q.current_value, Array{1});
    // Zero residuals make the gradient vanish exactly, and that test wins
    // over the step bound one (code 8).
    const Residuals zero([](const Array& x) { return Array{x[0] - 1}; });
    Problem z(zero, none, Array{1});
    EXPECT_EQ(error_of([&] { LevenbergMarquardt(1e-8, nan, nan).minimize(z, criteria(1000, 0)); }),
              "MINPACK: gtol is too small. fvec is orthogonal to the columns of the jacobian to "
              "machine precision.");
}

TEST(LevenbergMarquardt, FinalPointAndCostChecks) {
    // The final cost is computed by `value`; a non-finite one fails the run
    // with the new point kept and the cost left unset.
    class NanCost final : public CostFunction {
      public:
        Array values(const Array& x) const override { return Array{x[0] - 2}; }
        double value(const Array&) const override { return nan; }
    } f;
    NoConstraint none;
    Problem p(f, none, Array{0});
    EXPECT_EQ(error_of([&] { LevenbergMarquardt().minimize(p, criteria()); }),
              "final cost value (NaN) is not finite");
    EXPECT_NEAR(p.current_value[0], 2.0, 1e-8);
    EXPECT_EQ(p.function_value, Problem::unset_value);
}

TEST(LevenbergMarquardt, IsAMinimizer) {
    const LevenbergMarquardt lm;
    const Minimizer& m = lm;
    NoConstraint none;
    Problem p(rosenbrock, none, Array{-1.2, 1});
    EXPECT_EQ(m.minimize(p, criteria()), EndCriteriaType::StationaryFunctionValue);
    EXPECT_EQ(lm.epsfcn(), 1e-8);
    EXPECT_FALSE(lm.use_cost_functions_jacobian());
}

}  // namespace
