/*
 * Tests the Heston characteristic function and the integrand used to price calls as a Black price
 * plus a correction integral. The characteristic function is checked at its two martingale points,
 * against reference values, and across the switch between its small-sigma expansion and its
 * logarithmic form. Each integrand test fills a HestonIntegrand field by field, integrates its
 * value over [0, inf) with 128-point Gauss-Laguerre and adds a control variate times forward / pi.
 * Results are compared with reference prices, for the angled-contour and the asymptotic control
 * variates and for vanishing sigma.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <complex>

#include "math/errorfunction.hpp"
#include "math/integrals/exponential_integrals.hpp"
#include "math/integrals/gaussianquadratures.hpp"
#include "math/integrals/hestonintegrand.hpp"

namespace {

using complex = std::complex<double>;
using kestrone::HestonControlVariate;
using kestrone::HestonIntegrand;
using kestrone::HestonParameters;
using kestrone::heston_characteristic_function;

const double pi = std::acos(-1.0);

// kappa, theta, sigma, rho, v0
const HestonParameters standard{1.5, 0.04, 0.3, -0.6, 0.04};

// Compares by the modulus of the complex difference, so real and imaginary errors count together.
void expect_close(complex actual, complex expected, double tolerance, const char* what) {
    EXPECT_LE(std::abs(actual - expected), tolerance)
        << what << ": got " << actual << ", expected " << expected;
}

// phi(0) is the expectation of 1 and phi(-i) is E[S_t / F], which is 1 for a martingale forward.
TEST(HestonCharacteristicFunction, IsOneAtTheTwoMartingalePoints) {
    const HestonParameters models[] = {
        standard,
        {1.2, 0.04, 1e-6, -0.6, 0.05},  // the expansion in sigma
        {0.2, 0.04, 0.8, 0.9, 0.05},    // kappa - rho sigma < 0
    };
    for (const auto& model : models) {
        for (double t : {0.25, 1.0, 5.0}) {
            // At z = 0 the result must be exactly 1, not just close.
            EXPECT_EQ(heston_characteristic_function(model, complex(0.0, 0.0), t), complex(1.0, 0.0));
            expect_close(heston_characteristic_function(model, complex(0.0, -1.0), t), 1.0, 1e-15,
                         "phi(-i)");
        }
    }
}

TEST(HestonCharacteristicFunction, AgainstTheClassicalForm) {
    // E[exp(i z ln(S_t / F))] from the closed form of Heston (1993) in its
    // rotation-free variant, evaluated in 30-digit arithmetic.
    struct Case {
        HestonParameters model;
        double t;
        complex z, expected;
    } cases[] = {
        {standard, 1.0, {3.0, -1.2}, {0.85992350751912521, 0.085779914071975871}},
        {standard, 1.0, {0.7, 0.2}, {0.99391902895218581, -0.019446312960149049}},
        {standard, 1.0, {-2.5, -0.5}, {0.88478298561889542, -0.01506864860419}},
        {{0.2, 0.04, 0.8, 0.9, 0.05}, 2.0, {1.5, -0.3}, {0.93636790282448730, -0.075920843426071391}},
        // sigma = 1e-6 takes the second-order expansion
        {{1.2, 0.04, 1e-6, -0.6, 0.05}, 1.5, {3.0, -1.2}, {0.73846294549780760, 0.10452313514013211}},
    };
    for (const auto& c : cases)
        expect_close(heston_characteristic_function(c.model, c.z, c.t), c.expected, 2e-15, "phi");
}

// One ulp above sigma = 1e-6 the other form is used; the two must agree to 1e-15, so the switch is
// continuous.
TEST(HestonCharacteristicFunction, ExpansionMeetsTheLogarithmicForm) {
    HestonParameters model{1.2, 0.04, 1e-6, -0.6, 0.05};
    const complex z(3.0, -1.2);
    const complex expansion = heston_characteristic_function(model, z, 1.5);
    model.sigma = std::nextafter(1e-6, 1.0);
    const complex logarithmic = heston_characteristic_function(model, z, 1.5);
    expect_close(expansion, logarithmic, 1e-15, "the two forms");
}

// Undiscounted Black call.
double black_call(double forward, double strike, double stddev) {
    // Standard normal CDF written through erf.
    auto n = [](double x) { return 0.5 * (1.0 + kestrone::erf(x / std::sqrt(2.0))); };
    // With stddev = sqrt(v_avg t), d2 = d1 - stddev.
    const double d1 = std::log(forward / strike) / stddev + 0.5 * stddev;
    return forward * n(d1) - strike * n(d1 - stddev);
}

TEST(HestonIntegrand, BlackPlusIntegralGivesTheHestonPrice) {
    // Undiscounted calls on a forward of 100 at t = 1, from the two-probability
    // form of Heston (1993) integrated in 30-digit arithmetic.
    const struct {
        double strike, price;
    } cases[] = {{80, 21.6376112773714}, {100, 7.56879093099274}, {120, 1.28777535673157}};
    const double t = 1.0;
    const double forward = 100.0;
    const double beta = -0.5;
    const auto& m = standard;
    // Time average of the expected variance over [0, t]; with v0 = theta = 0.04 the first term
    // vanishes and v_avg is exactly 0.04.
    const double v_avg =
        (m.v0 - m.theta) * (1.0 - std::exp(-m.kappa * t)) / (m.kappa * t) + m.theta;
    ASSERT_EQ(v_avg, 0.04);
    const kestrone::GaussLaguerreIntegration rule(128);
    for (const auto& c : cases) {
        // Zero and a 15-degree tilt either way: the price must not depend on the contour angle.
        for (double alpha : {0.0, std::tan(pi / 12), -std::tan(pi / 12)}) {
            HestonIntegrand f;
            f.t = t;
            f.forward = forward;
            f.strike = c.strike;
            f.log_moneyness = std::log(forward / c.strike);
            f.beta = beta;
            // scale = exp(beta * log_moneyness) with beta = -0.5, set by hand to match
            // log_moneyness.
            f.scale = std::exp(beta * f.log_moneyness);
            f.v_avg = v_avg;
            f.alpha = alpha;
            f.model = m;
            f.control_variate = HestonControlVariate::AngledContour;
            const double integral = rule.integrate([&f](double u) { return f.value(u); });
            // Undiscounted price = Black call at v_avg plus forward / pi times the correction
            // integral.
            const double price = black_call(forward, c.strike, std::sqrt(v_avg * t)) +
                                 forward / pi * integral;
            EXPECT_NEAR(price, c.price, 1e-8) << "strike " << c.strike << ", alpha " << alpha;
        }
    }
}

TEST(HestonIntegrand, AsymptoticControlVariateMatchesAngledContour) {
    // Large sigma and small variance: the asymptote of phi is the better
    // control variate. Its value comes in closed form through Ci and Si.
    const HestonParameters m{0.3, 0.01, 1.0, 0.9, 0.01};
    const double t = 2.0;
    const double forward = 100.0 * std::exp(0.02 * t);
    const double strike = 90.0;
    const double log_moneyness = std::log(forward / strike);
    const double beta = -0.5;
    // With kappa 0.3, theta 0.01, t 2 and v0 0.01, tt = 0.006 + 0.01 = 0.016.
    const double tt = m.kappa * m.theta * t + m.v0;
    // the contour leans by 15 degrees towards the side of the moneyness
    const double alpha = (m.rho - m.sigma * log_moneyness / tt) * log_moneyness < 0.0
                             ? std::tan(std::copysign(pi / 12, log_moneyness))
                             : 0.0;
    ASSERT_GT(alpha, 0.0);
    // s, a and b are the coefficients of the asymptote of phi; they reach the integrand through
    // f.a and f.b.
    const double s = std::sqrt(1.0 - m.rho * m.rho);
    const complex a = -(tt / m.sigma) * complex(s, m.rho);
    const complex b =
        complex((m.kappa - 0.5 * m.rho * m.sigma) * tt +
                    m.kappa * m.theta * std::log(4.0 * (1.0 - m.rho * m.rho)),
                -((0.5 * m.rho * m.rho * m.sigma - m.kappa * m.rho) / s * tt -
                  2.0 * m.kappa * m.theta * std::atan(m.rho / s))) /
        (m.sigma * m.sigma);

    HestonIntegrand f;
    f.t = t;
    f.forward = forward;
    f.strike = strike;
    f.log_moneyness = log_moneyness;
    f.beta = beta;
    f.scale = std::exp(beta * log_moneyness);
    f.v_avg = (m.v0 - m.theta) * (1.0 - std::exp(-m.kappa * t)) / (m.kappa * t) + m.theta;
    f.alpha = alpha;
    f.model = m;
    const kestrone::GaussLaguerreIntegration rule(128);

    f.a = a;
    f.b = b;
    f.control_variate = HestonControlVariate::AsymptoticChF;
    const complex z = (a + complex(0.0, log_moneyness)) / 2.0;
    const complex ci = kestrone::cosine_integral_ci(-z);
    const complex si = kestrone::sine_integral_si(z);
    // Closed-form value of the asymptotic control variate, through Ci(-z) and Si(z) at z = (a + i
    // log_moneyness) / 2.
    const double asymptotic_cv =
        forward - std::sqrt(strike * forward) / pi *
                      (std::exp(b) * (-2.0 * ci * std::sin(z) + std::cos(z) * (pi + 2.0 * si))).real();
    const double asymptotic =
        asymptotic_cv + forward / pi * rule.integrate([&f](double u) { return f.value(u); });

    // The same integrand is reused with the angled-contour control variate; a and b are reset to
    // zero first.
    f.a = f.b = complex(0.0, 0.0);
    f.control_variate = HestonControlVariate::AngledContour;
    const double angled = black_call(forward, strike, std::sqrt(f.v_avg * t)) +
                          forward / pi * rule.integrate([&f](double u) { return f.value(u); });

    // Lewis's single-integral form of the Heston call, 25-digit arithmetic.
    const double reference = 14.2234719390148;
    // Both control variates must reproduce the same reference price to 1e-8.
    EXPECT_NEAR(asymptotic, reference, 1e-8);
    EXPECT_NEAR(angled, reference, 1e-8);
}

TEST(HestonIntegrand, VanishesAsSigmaTendsToZero) {
    // With no volatility of variance the variance path is deterministic and
    // the Black control variate at the average variance is exact.
    HestonIntegrand f;
    f.t = 2.0;
    f.log_moneyness = std::log(100.0 / 110.0);
    f.beta = -0.5;
    f.scale = std::exp(f.beta * f.log_moneyness);
    f.model = {2.0, 0.05, 5e-7, -0.5, 0.03};
    // kappa t = 4: v_avg = -0.02 (1 - e^-4) / 4 + 0.05 ≈ 0.0451.
    f.v_avg = (0.03 - 0.05) * (1.0 - std::exp(-4.0)) / 4.0 + 0.05;
    f.alpha = 0.1;
    // Checked at several nodes, u = 0 included: with sigma this small the integrand stays within
    // 1e-7 of zero everywhere.
    for (double u : {0.0, 0.3, 1.0, 4.0, 20.0}) EXPECT_NEAR(f.value(u), 0.0, 1e-7) << u;
}

}  // namespace
