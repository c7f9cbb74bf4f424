#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "math/optimization/lmdif.hpp"

namespace {

using namespace kestrone;
using minpack::enorm;

// Residuals from a closure; records where it was called.
class Callback final : public LmdifCallback {
  public:
    using F = std::function<void(std::span<const double>, std::span<double>)>;
    explicit Callback(F f) : f_(std::move(f)) {}
    void residuals(std::span<const double> x, std::span<double> fvec) override {
        points.emplace_back(x.begin(), x.end());
        f_(x, fvec);
    }
    bool has_jacobian() const override { return false; }
    void jacobian(std::span<const double>, std::span<double>) override { FAIL(); }
    std::vector<std::vector<double>> points;

  private:
    F f_;
};

TEST(Minpack, EnormScalesLargeAndSmallComponents) {
    const std::vector<double> plain{3, 4};
    EXPECT_EQ(enorm(plain), 5.0);
    const std::vector<double> large{3e300, 4e300};
    EXPECT_NEAR(enorm(large) / 5e300, 1.0, 1e-15);
    const std::vector<double> small{3e-300, 4e-300};
    EXPECT_NEAR(enorm(small) / 5e-300, 1.0, 1e-15);
    // Small components next to intermediate ones barely count.
    const std::vector<double> mixed{1e-25, 1.0, 1e-25};
    EXPECT_EQ(enorm(mixed), 1.0);
    const std::vector<double> none;
    EXPECT_EQ(enorm(none), 0.0);
}

TEST(Minpack, QrFactorisationReproducesTheGramMatrix) {
    // A is 4 x 3, column-major.
    const std::size_t m = 4, n = 3;
    const std::vector<double> a0{1, 2, 3, 4, /**/ 10, -1, 0, 2, /**/ 0.5, 0.5, 7, -3};
    std::vector<double> a = a0, rdiag(n), acnorm(n), wa(n);
    std::vector<std::size_t> ipvt(n);
    minpack::qrfac(m, n, a, ipvt, rdiag, acnorm, wa);
    // The largest column (norm sqrt(105)) is pivoted first.
    EXPECT_EQ(ipvt[0], 1u);
    EXPECT_NEAR(acnorm[0], std::sqrt(30.0), 1e-14);
    // R^T R = (A P)^T (A P).
    auto R = [&](std::size_t i, std::size_t j) { return i == j ? rdiag[j] : (i < j ? a[i + j * m] : 0.0); };
    for (std::size_t p = 0; p < n; ++p)
        for (std::size_t q = 0; q < n; ++q) {
            double rtr = 0, ata = 0;
            for (std::size_t k = 0; k < n; ++k) rtr += R(k, p) * R(k, q);
            for (std::size_t i = 0; i < m; ++i) ata += a0[i + ipvt[p] * m] * a0[i + ipvt[q] * m];
            EXPECT_NEAR(rtr, ata, 1e-12) << p << "," << q;
        }
}

TEST(Minpack, ImproperInputEvaluatesNothing) {
    Callback cb([](std::span<const double>, std::span<double> f) { f[0] = 1; });
    std::vector<double> x1{1}, x2{1, 2}, f1{0};
    EXPECT_EQ(lmdif(1, 0, {}, f1, 0, 0, 0, 10, 0, 100, cb), 0);
    EXPECT_EQ(lmdif(1, 2, x2, f1, 0, 0, 0, 10, 0, 100, cb), 0);
    EXPECT_EQ(lmdif(1, 1, x1, f1, -1, 0, 0, 10, 0, 100, cb), 0);
    EXPECT_EQ(lmdif(1, 1, x1, f1, 0, 0, -1e-300, 10, 0, 100, cb), 0);
    EXPECT_EQ(lmdif(1, 1, x1, f1, 0, 0, 0, 0, 0, 100, cb), 0);
    EXPECT_EQ(lmdif(1, 1, x1, f1, 0, 0, 0, 10, 0, 0, cb), 0);
    EXPECT_TRUE(cb.points.empty());
}

TEST(Minpack, ZeroResidualsStopAtTheFirstGradientTest) {
    Callback cb([](std::span<const double> x, std::span<double> f) {
        f[0] = x[0] - 1;
        f[1] = x[1] + 2;
        f[2] = x[0] + x[1] + 1;
    });
    std::vector<double> x{1, -2}, f(3);
    EXPECT_EQ(lmdif(3, 2, x, f, 1e-8, 1e-8, 0, 100, 0, 100, cb), 4);
    // The start and one forward difference per variable.
    ASSERT_EQ(cb.points.size(), 3u);
    EXPECT_EQ(cb.points[1][1], -2.0);  // first column perturbs x[0] only
    EXPECT_NE(cb.points[1][0], 1.0);
    EXPECT_EQ(cb.points[2][0], 1.0);
}

TEST(Minpack, BudgetOfOneJacobianStopsAfterTheFirstTrialStep) {
    // Rosenbrock: a single step cannot converge.
    Callback cb([](std::span<const double> x, std::span<double> f) {
        f[0] = 10 * (x[1] - x[0] * x[0]);
        f[1] = 1 - x[0];
    });
    std::vector<double> x{-1.2, 1}, f(2);
    EXPECT_EQ(lmdif(2, 2, x, f, 1e-8, 1e-8, 0, 3, 0, 100, cb), 5);
    EXPECT_EQ(cb.points.size(), 4u);
    // x and fvec are those of the last accepted point.
    const double fx0 = 10 * (x[1] - x[0] * x[0]), fx1 = 1 - x[0];
    EXPECT_EQ(f[0], fx0);
    EXPECT_EQ(f[1], fx1);
}

TEST(Minpack, SuppliedJacobiansStillCountAgainstTheBudget) {
    class Analytic final : public LmdifCallback {
      public:
        void residuals(std::span<const double> x, std::span<double> f) override {
            ++residual_calls;
            f[0] = 10 * (x[1] - x[0] * x[0]);
            f[1] = 1 - x[0];
        }
        bool has_jacobian() const override { return true; }
        void jacobian(std::span<const double> x, std::span<double> fjac) override {
            ++jacobian_calls;
            // Column-major: (0,0), (1,0), (0,1), (1,1).
            fjac[0] = -20 * x[0];
            fjac[1] = -1;
            fjac[2] = 10;
            fjac[3] = 0;
        }
        int residual_calls = 0, jacobian_calls = 0;
    } cb;
    std::vector<double> x{-1.2, 1}, f(2);
    // 1 + n evaluations: the start, a Jacobian counted as n, one trial step.
    EXPECT_EQ(lmdif(2, 2, x, f, 1e-8, 1e-8, 0, 3, 0, 100, cb), 5);
    EXPECT_EQ(cb.residual_calls, 2);
    EXPECT_EQ(cb.jacobian_calls, 1);

    // With the exact Jacobian the iteration converges as with differences.
    Analytic full;
    std::vector<double> y{-1.2, 1}, g(2);
    const int info = lmdif(2, 2, y, g, 1e-12, 1e-12, 0, 1000, 0, 100, full);
    EXPECT_GE(info, 1);
    EXPECT_LE(info, 4);
    EXPECT_NEAR(y[0], 1.0, 1e-10);
    EXPECT_NEAR(y[1], 1.0, 1e-10);
}

TEST(Minpack, RejectedTrialStepsLeaveTheAcceptedPoint) {
    // A residual that refuses every point to the right of 0.5 with a huge
    // value: the trial steps towards the minimum at 2 get cut down.
    Callback cb([](std::span<const double> x, std::span<double> f) {
        f[0] = x[0] > 0.5 ? 1e10 : x[0] - 2;
    });
    std::vector<double> x{0}, f(1);
    const int info = lmdif(1, 1, x, f, 1e-10, 1e-10, 0, 200, 0, 100, cb);
    EXPECT_GE(info, 1);
    EXPECT_LE(info, 5);
    EXPECT_LE(x[0], 0.5);
    EXPECT_GT(x[0], 0.49);
    EXPECT_EQ(f[0], x[0] - 2);
    // The last call may have been a refused trial point beyond 0.5.
    bool refused = false;
    for (const auto& p : cb.points) refused = refused || p[0] > 0.5;
    EXPECT_TRUE(refused);
}

}  // namespace
