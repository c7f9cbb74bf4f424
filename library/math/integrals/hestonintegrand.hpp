#pragma once
// The Heston characteristic function and the integrand of the analytic
// Heston engine.
//
// The engine prices a call as a control variate's value plus forward / pi
// times the integral over [0, inf) of `HestonIntegrand::value`, evaluated by
// Gauss-Laguerre quadrature along a straight, possibly tilted contour. The
// functions here never fail: they return NaN or infinities where the
// arithmetic gives them, and they allocate nothing.

#include <complex>
#include <cstdint>

namespace kestrone {

struct HestonParameters {
    double kappa = 0.0;  // mean-reversion speed
    double theta = 0.0;  // long-run variance
    double sigma = 0.0;  // volatility of variance
    double rho = 0.0;    // correlation
    double v0 = 0.0;     // initial variance
};

// ln phi(z, t) of the log-forward, in the form that avoids cancellation
// (the "little Heston trap" with expm1/log1p near the origin).
std::complex<double> heston_log_characteristic_function(const HestonParameters& model,
                                                        std::complex<double> z, double t);

// phi(z, t): exp of the logarithmic form, or, for sigma at most 1e-6 (and
// kappa at least 1e-8), the expansion to second order in sigma, where the
// logarithmic form would divide by sigma^2.
std::complex<double> heston_characteristic_function(const HestonParameters& model,
                                                    std::complex<double> z, double t);

enum class HestonControlVariate : std::uint8_t {
    AsymptoticChF = 2,  // the large-u asymptote of phi, valued through Ci and Si
    AngledContour = 3,  // Black-Scholes at the average variance
};

// The record the engine fills once per valuation.
struct HestonIntegrand {
    double t = 0.0;              // time to expiry
    double forward = 0.0;        // not read by the integrand
    double strike = 0.0;         // not read by the integrand
    double log_moneyness = 0.0;  // ln(forward / strike)
    double beta = 0.0;           // damping: places the contour (-0.5 for the asymptotic variate)
    double scale = 0.0;          // e^(beta log_moneyness)
    double v_avg = 0.0;          // (v0 - theta)(1 - e^(-kappa t)) / (kappa t) + theta
    double alpha = 0.0;          // tangent of the contour's angle
    std::complex<double> a;      // slope of the asymptotic exponent (AsymptoticChF only)
    std::complex<double> b;      // intercept of the asymptotic exponent (AsymptoticChF only)
    HestonParameters model;
    HestonControlVariate control_variate = HestonControlVariate::AngledContour;

    // The integrand at the quadrature node u >= 0.
    double value(double u) const;
};

}  // namespace kestrone
