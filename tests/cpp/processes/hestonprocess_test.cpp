#include "processes/hestonprocess.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <span>
#include <string>

#include "quotes/simplequote.hpp"
#include "testing/counting_observer.hpp"
#include "testing/equity_market.hpp"
#include "testing/error_text.hpp"
#include "time/daycounter.hpp"

namespace {

using namespace kestrone;
using kestrone::testing::error_text;

const Date today(15, 1, 2025);
const DayCounter act365 = DayCounter::actual365_fixed();

struct Market {
    std::shared_ptr<SimpleQuote> spot = std::make_shared<SimpleQuote>(100.0);
    Handle<YieldTermStructure> risk_free = kestrone::testing::flat_curve(today, 0.03, act365);
    Handle<YieldTermStructure> dividend = kestrone::testing::flat_curve(today, 0.01, act365);

    std::shared_ptr<HestonProcess> process(double kappa, double theta, double sigma, double rho,
                                           HestonDiscretization scheme) const {
        return HestonProcess::with_discretization(risk_free, dividend, QuoteHandle(spot), 0.04, kappa, theta,
                                                  sigma, rho, scheme);
    }
};

constexpr auto QE = HestonDiscretization::QuadraticExponential;
constexpr auto QEM = HestonDiscretization::QuadraticExponentialMartingale;

void expect_relative(double actual, double expected, const char* what) {
    EXPECT_NEAR(actual, expected, 1e-12 * std::fabs(expected)) << what;
}

// kappa 1.5, theta 0.04, sigma 0.5, rho -0.7 over r = 3%, q = 1%, one step of
// 0.1 years. References worked at 40 digits from Andersen's formulas: psi =
// s^2/m^2 picks the branch; both schemes draw the same variance and differ
// in k0 only.
TEST(HestonProcess, QuadraticExponentialStepsInBothBranches) {
    const Market market;
    const auto qe = market.process(1.5, 0.04, 0.5, -0.7, QE);
    const auto qem = std::make_shared<HestonProcess>(market.risk_free, market.dividend, QuoteHandle(market.spot),
                                                     0.04, 1.5, 0.04, 0.5, -0.7);
    EXPECT_EQ(qem->discretization(), QEM);
    struct Case {
        double s, v, w0, w1;
        double next_v, next_s_qe, next_s_qem;
    } cases[] = {
        // psi = 0.53996: the squared normal.
        {100, 0.04, 0.3, -0.5, 0.0215246159720421, 104.096696564582, 104.096946928558},
        // psi = 2.04603 and Phi(w1) = 0.3085 <= p = 0.3434: the mass at 0.
        {100, 0.001, 0.3, -0.5, 0.0, 101.327223015292, 101.325235970406},
        // psi >= 1.5, Phi(w1) > p: the exponential tail.
        {100, 0.001, 0.3, 1.2, 0.0170610772040825, 99.2036609828633, 99.2017155814064},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.v);
        SCOPED_TRACE(c.w1);
        const Array x0{c.s, c.v};
        const Array dw{c.w0, c.w1};
        const Array a = qe->evolve(0.0, x0, 0.1, dw);
        const Array b = qem->evolve(0.0, x0, 0.1, dw);
        if (c.next_v == 0.0) {
            EXPECT_EQ(a[1], 0.0);
            EXPECT_EQ(b[1], 0.0);
        } else {
            expect_relative(a[1], c.next_v, "QE v'");
            expect_relative(b[1], c.next_v, "QEM v'");
        }
        expect_relative(a[0], c.next_s_qe, "QE s'");
        expect_relative(b[0], c.next_s_qem, "QEM s'");

        // Every step form is the same arithmetic: bit for bit, also in place.
        for (const HestonProcess* p : {qe.get(), qem.get()}) {
            const Array expected = p->evolve(0.0, x0, 0.1, dw);
            std::array<double, 2> out{};
            p->evolve(0.0, x0, 0.1, dw, out);
            EXPECT_EQ(out[0], expected[0]);
            EXPECT_EQ(out[1], expected[1]);
            const HestonProcess::StepConstants constants = p->step_constants(0.1);
            std::array<double, 2> state{c.s, c.v};
            p->evolve(constants, p->step_drift(0.0, 0.1), state, dw, state);
            EXPECT_EQ(state[0], expected[0]);
            EXPECT_EQ(state[1], expected[1]);
        }
    }
}

// Without mean reversion the variance is a martingale: m = v and s^2 = v
// sigma^2 dt, the limits of Andersen's moments as kappa goes to 0, and k0 =
// 0 under QE. References worked at 50 digits from those limits (and equal to
// them at kappa = 1e-30): psi = 0.625 for v = 0.04, psi = 25 for v = 0.001.
// A speed so small that e^(-kappa dt) rounds to 1 steps to the same values.
TEST(HestonProcess, StepsWithoutMeanReversion) {
    const Market market;
    struct Case {
        double v, w1;
        double next_v, next_s_qe, next_s_qem;
    } cases[] = {
        {0.04, -0.5, 0.0198197891780309, 104.130395328459, 104.130507428328},
        {0.001, 1.6, 0.00440867248692922, 100.061602642211, 100.061602848934},
    };
    for (const double kappa : {0.0, 1e-18}) {
        const auto qe = market.process(kappa, 0.04, 0.5, -0.7, QE);
        const auto qem = market.process(kappa, 0.04, 0.5, -0.7, QEM);
        for (const Case& c : cases) {
            SCOPED_TRACE(kappa);
            SCOPED_TRACE(c.v);
            const Array x0{100, c.v};
            const Array dw{0.3, c.w1};
            const Array a = qe->evolve(0.0, x0, 0.1, dw);
            const Array b = qem->evolve(0.0, x0, 0.1, dw);
            expect_relative(a[1], c.next_v, "QE v'");
            expect_relative(b[1], c.next_v, "QEM v'");
            expect_relative(a[0], c.next_s_qe, "QE s'");
            expect_relative(b[0], c.next_s_qem, "QEM s'");
        }
    }
}

// With no variance to draw the variance goes to its mean m, the limit of
// both draws as psi goes to 0: a step of no time (or of 1e-300 years, where
// 2/psi squared overflows) returns the state for any draw, from v = 0 as
// well; with v = theta = 0 the variance stays at 0 and the price grows at
// r - q.
TEST(HestonProcess, StepsWithNoVarianceToDraw) {
    const Market market;
    for (const auto scheme : {QE, QEM}) {
        SCOPED_TRACE(static_cast<int>(scheme));
        const auto p = market.process(1.5, 0.04, 0.5, -0.7, scheme);
        for (const double v : {0.04, 0.001, 0.0}) {
            for (const double dt : {0.0, 1e-300}) {
                SCOPED_TRACE(v);
                SCOPED_TRACE(dt);
                const Array next = p->evolve(0.5, Array{100, v}, dt, Array{0.3, dt == 0.0 ? -0.5 : 1.2});
                // m = theta + (v - theta) e^0 is v up to the rounding of v - theta.
                EXPECT_NEAR(next[1], v, 1e-17);
                EXPECT_NEAR(next[0], 100.0, 1e-13);
            }
        }
        const Array still = market.process(1.5, 0.0, 0.5, -0.7, scheme)->evolve(0.5, Array{100, 0.0}, 0.1,
                                                                               Array{0.3, 1.2});
        EXPECT_EQ(still[1], 0.0);
        EXPECT_NEAR(still[0], 100 * std::exp(0.002), 1e-11);
    }
}

TEST(HestonProcess, MartingaleCorrectionFailsWhereItDoesNotExist) {
    const Market market;
    // psi = 1.4741 and A = 2.565 >= 1/(2a) = 2.530.
    const Array large_variance{100, 20};
    // psi = 10 and A = 5.0625 >= beta = 4.545.
    const Array long_step{100, 0.04};
    const Array dw{0.1, 0.2};
    EXPECT_EQ(error_text([&] { market.process(1, 0.04, 0.8, 0.9, QEM)->evolve(0.0, large_variance, 4, dw); }),
              "HestonProcess::evolve QEM martingale correction: illegal value (A >= 1/(2a))");
    EXPECT_EQ(error_text([&] { market.process(5, 0.04, 2, 0.9, QEM)->evolve(0.0, long_step, 5, dw); }),
              "HestonProcess::evolve QEM martingale correction: illegal value (A >= beta)");
    // The refused step leaves the caller's storage alone.
    std::array<double, 2> out{-1, -1};
    EXPECT_NE(error_text([&] { market.process(5, 0.04, 2, 0.9, QEM)->evolve(0.0, long_step, 5, dw, out); }),
              "<no error>");
    EXPECT_EQ(out[0], -1.0);
    EXPECT_EQ(error_text([&] { market.process(1, 0.04, 0.8, 0.9, QE)->evolve(0.0, large_variance, 4, dw); }),
              "<no error>");
    EXPECT_EQ(error_text([&] { market.process(5, 0.04, 2, 0.9, QE)->evolve(0.0, long_step, 5, dw); }),
              "<no error>");
}

TEST(HestonProcess, OtherSchemesAreRefusedByTheStepOnly) {
    const Market market;
    const auto p = market.process(1.5, 0.04, 0.5, -0.7, HestonDiscretization::FullTruncation);
    EXPECT_EQ(error_text([&] { p->evolve(0.0, Array{100, 0.04}, 0.1, Array{0.3, -0.5}); }),
              "HestonProcess::evolve: the FullTruncation variance scheme is not supported; only "
              "QuadraticExponential and QuadraticExponentialMartingale are available");
    EXPECT_EQ(error_text([&] { p->step_constants(0.1); }),
              error_text([&] { p->evolve(0.0, Array{100, 0.04}, 0.1, Array{0.3, -0.5}); }));
    EXPECT_EQ(error_text([&] { p->drift(0.0, Array{100, 0.04}); }), "<no error>");
    EXPECT_EQ(error_text([&] { p->diffusion(0.0, Array{100, 0.04}); }), "<no error>");
    EXPECT_EQ(error_text([&] { p->covariance(0.0, Array{100, 0.04}, 0.5); }), "<no error>");
    EXPECT_EQ(format("{}", HestonDiscretization::BroadieKayaExactSchemeTrapezoidal),
              "BroadieKayaExactSchemeTrapezoidal");
}

TEST(HestonProcess, DriftDiffusionAndTheirDefaults) {
    const Market market;
    const auto p = market.process(1.5, 0.04, 0.5, -0.7, QEM);
    EXPECT_EQ(p->size(), 2u);
    EXPECT_EQ(p->factors(), 2u);
    EXPECT_EQ(p->initial_values(), (Array{100, 0.04}));
    EXPECT_EQ(p->time(today + 365), 1.0);

    // At v = 0: [r - q, kappa theta] and the 1e-8 floor of the volatility.
    // The instantaneous forwards keep about eleven digits.
    const Array drift = p->drift(0.5, Array{100, 0.0});
    EXPECT_NEAR(drift[0], 0.02, 1e-11);
    EXPECT_NEAR(drift[1], 0.06, 1e-16);
    const Matrix floor = p->diffusion(0.5, Array{100, 0.0});
    EXPECT_EQ(floor(0, 0), 1e-8);
    EXPECT_EQ(floor(0, 1), 0.0);
    EXPECT_NEAR(floor(1, 0), -3.5e-9, 1e-24);
    EXPECT_NEAR(floor(1, 1), 3.57071421427143e-9, 1e-23);
    EXPECT_EQ(p->diffusion(0.5, Array{100, -0.01}), floor);

    // The Euler mean at v = 0.09: [100 e^((0.02 - 0.045) 0.5), 0.09 + 1.5
    // (0.04 - 0.09) 0.5].
    const Array mean = p->expectation(0.0, Array{100, 0.09}, 0.5);
    EXPECT_NEAR(mean[0], 100 * std::exp(-0.0125), 1e-9);
    EXPECT_NEAR(mean[1], 0.0525, 1e-15);

    // Without correlation the covariance is diag(v, sigma^2 v) dt.
    const Matrix diagonal = market.process(1.5, 0.04, 0.5, 0.0, QEM)->covariance(0.0, Array{100, 0.04}, 0.5);
    EXPECT_NEAR(diagonal(0, 0), 0.02, 1e-17);
    EXPECT_EQ(diagonal(0, 1), 0.0);
    EXPECT_EQ(diagonal(1, 0), 0.0);
    EXPECT_NEAR(diagonal(1, 1), 0.005, 1e-17);

    // Symmetric with correlation; nothing over no time.
    const Matrix covariance = p->covariance(0.0, Array{100, 0.04}, 0.5);
    EXPECT_EQ(covariance(0, 1), covariance(1, 0));
    EXPECT_NEAR(covariance(0, 1), -0.7 * 0.5 * 0.04 * 0.5, 1e-17);
    EXPECT_EQ(p->covariance(0.0, Array{100, 0.04}, 0.0), Matrix::zeros(2, 2));
    EXPECT_EQ(p->std_deviation(0.0, Array{100, 0.04}, 0.0), Matrix::zeros(2, 2));

    EXPECT_EQ(p->apply(Array{100, 0.04}, Array{0, 0.01}), (Array{100, 0.05}));
}

TEST(HestonProcess, PassesOnMarketChangesAndErrors) {
    Market market;
    const auto p = market.process(1.5, 0.04, 0.5, -0.7, QEM);
    const auto listener = std::make_shared<kestrone::testing::CountingObserver>();
    p->observable().register_observer(listener);
    market.spot->set_value(101);
    market.dividend.link_to(kestrone::testing::flat_curve(today, 0.02, act365).current_link());
    EXPECT_EQ(listener->updates, 2);
    EXPECT_EQ(p->initial_values()[0], 101.0);

    // A drift error comes through the default mean unchanged.
    const auto unlinked = HestonProcess::with_discretization(Handle<YieldTermStructure>(), market.dividend,
                                                             QuoteHandle(market.spot), 0.04, 1.5, 0.04, 0.5, -0.7,
                                                             QEM);
    EXPECT_EQ(error_text([&] { unlinked->expectation(0.0, Array{100, 0.04}, 0.5); }),
              "empty Handle cannot be dereferenced");
    // A step reads the curves as well.
    EXPECT_EQ(error_text([&] { unlinked->evolve(0.0, Array{100, 0.04}, 0.1, Array{0.3, -0.5}); }),
              "empty Handle cannot be dereferenced");

    // A state of one value breaks the callers' invariant.
    EXPECT_EQ(error_text([&] { p->evolve(0.0, Array{100}, 0.1, Array{0.3, -0.5}); }).substr(0, 7), "<stop: ");
    EXPECT_EQ(error_text([&] { p->drift(0.0, Array{}); }).substr(0, 7), "<stop: ");
}

}  // namespace
