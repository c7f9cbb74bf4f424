/*
 * Tests what CostFunction supplies by default once a subclass gives values(): the cost as the root
 * mean square of the residuals, a buffer form that copies or refuses, and central-difference
 * gradient and Jacobian with their shape checks. Residuals wraps a closure and counts every values
 * call through a mutable counter, so each default method's number of evaluations, and whether
 * checks run before any evaluation, can be asserted.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "errors.hpp"
#include "math/optimization/costfunction.hpp"

namespace {

using namespace kestrone;

// Residuals from a closure, counting evaluations.
class Residuals final : public CostFunction {
  public:
    explicit Residuals(std::function<Array(const Array&)> f) : f_(std::move(f)) {}
    Array values(const Array& x) const override {
        ++calls;
        return f_(x);
    }
    mutable int calls = 0;

  private:
    std::function<Array(const Array&)> f_;
};

void expect_stop(const std::function<void()>& f, const std::string& message) {
    try {
        f();
        ADD_FAILURE() << "no stop, expected: " << message;
    } catch (const Stop& s) {
        EXPECT_EQ(s.message(), message);
    }
}

TEST(CostFunction, DefaultCostIsTheRootMeanSquare) {
    // One residual -3 gives sqrt(9 / 1) = 3; residuals 3 and 4 give sqrt((9 + 16) / 2) =
    // sqrt(12.5).
    EXPECT_EQ(Residuals([](const Array&) { return Array{-3}; }).value(Array{}), 3.0);
    EXPECT_EQ(Residuals([](const Array&) { return Array{3, 4}; }).value(Array{}), std::sqrt(12.5));
    // An empty residual vector stops instead of averaging over zero terms.
    expect_stop([] { Residuals([](const Array&) { return Array{}; }).value(Array{1}); },
                "no residuals returned by the cost function");
}

TEST(CostFunction, DefaultResidualsIntoABufferCopyOrRefuseAnotherLength) {
    const Residuals two([](const Array& x) { return Array{x[0], 2 * x[0]}; });
    std::vector<double> out{9, 9};
    EXPECT_TRUE(two.values_into(Array{3}, out));
    EXPECT_EQ(out, (std::vector<double>{3, 6}));
    std::vector<double> three{9, 9, 9};
    // The residual count 2 differs from the buffer length 3, so false is returned and the buffer
    // is left as it was.
    EXPECT_FALSE(two.values_into(Array{3}, three));
    EXPECT_EQ(three, (std::vector<double>{9, 9, 9}));
}

TEST(CostFunction, CentralDifferenceGradient) {
    // Cost sqrt((x0^2 + (2 x1 - 1)^2) / 2): its gradient in closed form.
    Residuals f([](const Array& x) { return Array{x[0], 2 * x[1] - 1}; });
    const Array x{0.3, 0.9};
    const Array before = x;
    Array g(2);
    const double cost = f.value_and_gradient(g, x);
    // c = sqrt((0.3^2 + (1.8 - 1)^2) / 2), and each partial is that residual times its own slope,
    // divided by 2c.
    const double c = std::sqrt((0.09 + 0.64) / 2);
    EXPECT_DOUBLE_EQ(cost, c);
    EXPECT_NEAR(g[0], 0.3 / (2 * c), 1e-7);
    EXPECT_NEAR(g[1], 2 * 0.8 / (2 * c), 1e-7);
    EXPECT_EQ(x, before);
    // Central differences take two evaluations per parameter, 2 * 2 = 4, plus one for the returned
    // cost.
    EXPECT_EQ(f.calls, 4 + 1);

    f.calls = 0;
    Array short_g(1);
    expect_stop([&] { f.gradient(short_g, x); }, "gradient size (1) must match x size (2)");
    EXPECT_EQ(f.calls, 0);  // nothing evaluated before the check
    Array empty;
    // An empty x with an empty gradient evaluates nothing.
    f.gradient(empty, Array{});
    EXPECT_EQ(f.calls, 0);
}

TEST(CostFunction, CentralDifferenceJacobianOfAnAffineMap) {
    // r = A x + b with A = [[1, 2], [3, -4], [0.5, 0]].
    Residuals f([](const Array& x) {
        return Array{x[0] + 2 * x[1] + 1, 3 * x[0] - 4 * x[1], 0.5 * x[0] - 2};
    });
    const Array x{1.5, -0.25};
    Matrix j = Matrix::zeros(3, 2);
    const Array r = f.values_and_jacobian(j, x);
    // At (1.5, -0.25): 1.5 - 0.5 + 1 = 2, 4.5 + 1 = 5.5 and 0.75 - 2 = -1.25.
    EXPECT_EQ(r, (Array{2.0, 5.5, -1.25}));
    const double a[3][2] = {{1, 2}, {3, -4}, {0.5, 0}};
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 2; ++k) EXPECT_NEAR(j(i, k), a[i][k], 1e-7);
    // The perturbed coordinates are put back, leaving x as it was passed.
    EXPECT_EQ(x, (Array{1.5, -0.25}));

    Matrix wrong_cols = Matrix::zeros(3, 3);
    expect_stop([&] { f.jacobian(wrong_cols, x); }, "jacobian columns (3) must match x size (2)");
    Matrix wrong_rows = Matrix::zeros(2, 2);
    // The column count is checked against x directly, while the row count needs residuals to
    // compare with.
    expect_stop([&] { f.jacobian(wrong_rows, x); }, "jacobian rows (2) must match residual size (3)");

    // Without parameters the residuals are evaluated once, for the row check.
    Residuals none([](const Array&) { return Array{1, 2}; });
    Matrix j0 = Matrix::zeros(2, 0);
    none.jacobian(j0, Array{});
    EXPECT_EQ(none.calls, 1);
    Matrix j1 = Matrix::zeros(3, 0);
    expect_stop([&] { none.jacobian(j1, Array{}); },
                "jacobian rows (3) must match residual size (2)");
}

TEST(CostFunction, ResidualCountMustNotDependOnThePerturbation) {
    // The point above 1 gives three residuals and the point below gives two, so the count differs
    // between the two sides of the difference.
    Residuals f([](const Array& x) { return x[0] > 1 ? Array{1, 2, 3} : Array{1, 2}; });
    Matrix j = Matrix::zeros(3, 1);
    expect_stop([&] { f.jacobian(j, Array{1}); },
                "finite-difference residual size changed from 3 to 2");
}

TEST(CostFunction, ProblemsChooseTheirDifferenceStep) {
    class Coarse final : public CostFunction {
      public:
        Array values(const Array& x) const override { return Array{x[0] * x[0]}; }
        double finite_difference_epsilon() const override { return 1e-6; }
    } f;
    Matrix j = Matrix::zeros(1, 1);
    // (x + h)^2 - (x - h)^2 = 4xh, so the quotient over 2h is 2x = 4 up to rounding.
    f.jacobian(j, Array{2});
    // Central differences of x^2 are exact up to rounding of the step.
    EXPECT_NEAR(j(0, 0), 4.0, 1e-8);
    EXPECT_EQ(f.finite_difference_epsilon(), 1e-6);
}

}  // namespace
