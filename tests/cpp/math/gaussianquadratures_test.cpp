/*
 * Checks Gauss-Laguerre quadrature rules and log_gamma. Low orders are compared with closed forms,
 * rules of several orders are checked for exactness on polynomial moments, and one case uses the
 * generalised weight x^s e^-x. The 192- and 256-point rules are checked for finite, descending
 * nodes, and bad parameters for their error messages. Weights are stored divided by e^-x, so
 * integrate takes the full integrand, including the e^-x factor. error_message turns a thrown
 * KestroneError into its text.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "errors.hpp"
#include "math/gammafunction.hpp"
#include "math/integrals/gaussianquadratures.hpp"

namespace {

using kestrone::GaussLaguerreIntegration;

template <class F>
std::string error_message(F&& f) {
    try {
        f();
    } catch (const kestrone::KestroneError& error) {
        return error.message();
    }
    return "no error";
}

TEST(GaussLaguerreIntegration, LowOrdersInClosedForm) {
    const GaussLaguerreIntegration one(1);
    EXPECT_EQ(one.nodes(), std::vector<double>{1.0});
    // With one point the node is 1, the root of L1 = 1 - x. The true weight 1 is stored divided by
    // e^-1, which gives e.
    EXPECT_NEAR(one.weights()[0], std::exp(1.0), 1e-15);

    // L2 = (x^2 - 4x + 2)/2: nodes 2 +- sqrt(2) with the weights
    // (2 -+ sqrt(2))/4, stored divided by e^-x.
    const GaussLaguerreIntegration two(2);
    const double r = std::sqrt(2.0);
    EXPECT_NEAR(two.nodes()[0], 2 + r, 1e-15);
    EXPECT_NEAR(two.nodes()[1], 2 - r, 1e-15);
    // Node 0 is 2 + sqrt(2), and it pairs with the smaller true weight (2 - sqrt(2))/4, scaled
    // back by e^(2 + sqrt(2)).
    const double w0 = (2 - r) / 4 * std::exp(2 + r);
    const double w1 = (2 + r) / 4 * std::exp(2 - r);
    EXPECT_NEAR(two.weights()[0], w0, 1e-14 * w0);
    EXPECT_NEAR(two.weights()[1], w1, 1e-14 * w1);
}

TEST(GaussLaguerreIntegration, PolynomialMomentsAreExactUpToDegree2nMinus1) {
    for (std::size_t n : {3u, 5u, 8u}) {
        const GaussLaguerreIntegration rule(n);
        double factorial = 1.0;  // the integral of x^k e^-x over [0, inf) is k!
        for (std::size_t k = 0; k < 2 * n; ++k) {
            // The factorial is built one step per k: at k = 3 it is 1 * 1 * 2 * 3 = 6.
            if (k > 0) factorial *= static_cast<double>(k);
            const double moment =
                rule.integrate([k](double x) { return std::pow(x, static_cast<double>(k)) * std::exp(-x); });
            EXPECT_NEAR(moment, factorial, 1e-12 * factorial) << "n = " << n << ", k = " << k;
        }
    }
}

TEST(GaussLaguerreIntegration, GeneralisedWeight) {
    // Gamma(3.5) = 15 sqrt(pi) / 8
    const GaussLaguerreIntegration rule(3, 0.5);
    const double expected = 15 * std::sqrt(std::acos(-1.0)) / 8;
    // This is x^2 under the weight x^0.5 e^-x, so the degree 2 lies within the 5 that three points
    // integrate exactly.
    const double value = rule.integrate([](double x) { return std::pow(x, 2.5) * std::exp(-x); });
    EXPECT_NEAR(value, expected, 1e-14 * expected);
}

TEST(GaussLaguerreIntegration, HighestOrderOfTheHestonEngine) {
    const GaussLaguerreIntegration rule(192);
    ASSERT_EQ(rule.nodes().size(), 192u);
    for (std::size_t i = 0; i < 192; ++i) {
        ASSERT_TRUE(std::isfinite(rule.nodes()[i]) && std::isfinite(rule.weights()[i])) << i;
        EXPECT_GT(rule.nodes()[i], 0.0);
        if (i > 0) {
            // Nodes are stored in strictly descending order, so the largest node comes first.
            EXPECT_GT(rule.nodes()[i - 1], rule.nodes()[i]);
        }
    }
    EXPECT_NEAR(rule.integrate([](double x) { return std::exp(-x); }), 1.0, 1e-13);
    EXPECT_NEAR(rule.integrate([](double x) { return x * x * std::exp(-x); }), 2.0, 1e-12);
    // int_0^inf e^-x sin x dx = 1/2
    EXPECT_NEAR(rule.integrate([](double x) { return std::sin(x) * std::exp(-x); }), 0.5, 1e-13);

    // Beyond it the tail nodes leave the range of e^-x; the rule stays finite.
    const GaussLaguerreIntegration big(256);
    for (double w : big.weights()) ASSERT_TRUE(std::isfinite(w));
    EXPECT_NEAR(big.integrate([](double x) { return std::exp(-x); }), 1.0, 1e-12);
}

TEST(GaussLaguerreIntegration, ParameterErrors) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // With n = 0 and a valid s, the point-count error is raised.
    EXPECT_EQ(error_message([] { GaussLaguerreIntegration(0, 0.0); }),
              "at least one integration point required");
    for (double s : {-1.0, -2.0, nan, inf}) {
        // With n = 0 and a bad s, the s message wins, so s is checked before the point count. NaN
        // and infinity are rejected the same way as values at or below -1.
        EXPECT_EQ(error_message([s] { GaussLaguerreIntegration(0, s); }), "s must be bigger than -1");
        EXPECT_EQ(error_message([s] { GaussLaguerreIntegration(3, s); }), "s must be bigger than -1");
    }
}

TEST(LogGamma, ValuesAndErrors) {
    EXPECT_EQ(kestrone::log_gamma(1.0), 0.0);
    // Gamma(1/2) = sqrt(pi), Gamma(10) = 9!, Gamma(1.5) = sqrt(pi)/2
    const double pi = std::acos(-1.0);
    EXPECT_NEAR(std::exp(kestrone::log_gamma(0.5)), std::sqrt(pi), 1e-13);
    EXPECT_NEAR(std::exp(kestrone::log_gamma(10.0)), 362880.0, 1e-12 * 362880.0);
    EXPECT_NEAR(std::exp(kestrone::log_gamma(1.5)), std::sqrt(pi) / 2, 1e-14);
    for (double x : {0.0, -1.0, std::numeric_limits<double>::infinity(),
                     std::numeric_limits<double>::quiet_NaN()}) {
        // Zero, negative, infinite and NaN arguments all give one message, with the value
        // formatted by kestrone::format.
        EXPECT_EQ(error_message([x] { kestrone::log_gamma(x); }),
                  kestrone::format("log_gamma requires a finite positive argument, got {}", x));
    }
}

}  // namespace
