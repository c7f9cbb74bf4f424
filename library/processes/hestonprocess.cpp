/*
 * Simulates a two-factor process of a spot price and its variance, stepped with a
 * quadratic-exponential variance draw and a log-normal price update. A step runs in four stages:
 * step_constants checks the scheme and builds the coefficients that depend only on dt,
 * variance_step draws the next variance and the correction k0, step_drift reads r - q over the
 * step, and price_step moves the price. The two span forms of evolve share these stages, and the
 * Array form wraps them. The constructor registers one forwarding observer on the three handles,
 * and no parameter is checked until a step.
 */
#include "processes/hestonprocess.hpp"

#include <cmath>
#include <ostream>
#include <utility>

#include "errors.hpp"
#include "interestrate.hpp"
#include "math/distributions/normaldistribution.hpp"

namespace kestrone {

namespace {

// The volatility that stands in for sqrt(v) in the diffusion at v <= 0.
constexpr double floor_volatility = 1e-8;
// psi below this draws the variance from the squared normal.
constexpr double psi_switch = 1.5;
// At or below this psi the squared normal a (b + w1)^2 is its limit m to
// double precision (they differ by about m w1 sqrt(psi)), while 2/psi squared
// overflows from about 1e-154 on.
constexpr double psi_no_draw = 1e-100;

// One shared instance, used by the exponential branch to turn w1 into a uniform.
const CumulativeNormalDistribution cumulative_normal;

// Values past the second are ignored; fewer than two stop with the count.
void check_pair(std::span<const double> values) {
    KS_STOP_UNLESS(values.size() >= 2, "a Heston state, increment or draw holds two values, got {}",
                   values.size());
}

// The continuously compounded forward rate of a curve between two times,
// not extrapolated.
double forward(const Handle<YieldTermStructure>& curve, double t1, double t2) {
    // Extrapolation is off here, so times past a curve's range are not extended.
    return curve->forward_rate(t1, t2, Compounding::Continuous, Frequency::NoFrequency, false).rate();
}

}  // namespace

// The switch has no default, so every enumerator is listed; a value cast from outside the
// enumerators falls through to Unknown.
std::string_view to_string(HestonDiscretization discretization) noexcept {
    switch (discretization) {
        case HestonDiscretization::PartialTruncation:
            return "PartialTruncation";
        case HestonDiscretization::FullTruncation:
            return "FullTruncation";
        case HestonDiscretization::Reflection:
            return "Reflection";
        case HestonDiscretization::NonCentralChiSquareVariance:
            return "NonCentralChiSquareVariance";
        case HestonDiscretization::QuadraticExponential:
            return "QuadraticExponential";
        case HestonDiscretization::QuadraticExponentialMartingale:
            return "QuadraticExponentialMartingale";
        case HestonDiscretization::BroadieKayaExactSchemeLobatto:
            return "BroadieKayaExactSchemeLobatto";
        case HestonDiscretization::BroadieKayaExactSchemeLaguerre:
            return "BroadieKayaExactSchemeLaguerre";
        case HestonDiscretization::BroadieKayaExactSchemeTrapezoidal:
            return "BroadieKayaExactSchemeTrapezoidal";
    }
    return "Unknown";
}

// Lets the failure message in step_constants print the scheme by name.
void format_value(std::string& out, HestonDiscretization discretization) { out += to_string(discretization); }

std::ostream& operator<<(std::ostream& out, HestonDiscretization discretization) {
    return out << to_string(discretization);
}

HestonProcess::HestonProcess(Handle<YieldTermStructure> risk_free_rate, Handle<YieldTermStructure> dividend_yield,
                             QuoteHandle spot, double v0, double kappa, double theta, double sigma, double rho)
    : HestonProcess(Passkey(), std::move(risk_free_rate), std::move(dividend_yield), std::move(spot), v0, kappa,
                    theta, sigma, rho, HestonDiscretization::QuadraticExponentialMartingale) {}

// Passkey can be made only inside the class, so the public constructor that make_shared needs
// stays closed to outside callers.
std::shared_ptr<HestonProcess> HestonProcess::with_discretization(Handle<YieldTermStructure> risk_free_rate,
                                                                  Handle<YieldTermStructure> dividend_yield,
                                                                  QuoteHandle spot, double v0, double kappa,
                                                                  double theta, double sigma, double rho,
                                                                  HestonDiscretization discretization) {
    return std::make_shared<HestonProcess>(Passkey(), std::move(risk_free_rate), std::move(dividend_yield),
                                           std::move(spot), v0, kappa, theta, sigma, rho, discretization);
}

// Values are stored as given; a scheme other than the two quadratic-exponential ones is refused
// only when a step builds its constants.
HestonProcess::HestonProcess(Passkey, Handle<YieldTermStructure> risk_free_rate,
                             Handle<YieldTermStructure> dividend_yield, QuoteHandle spot, double v0, double kappa,
                             double theta, double sigma, double rho, HestonDiscretization discretization)
    : risk_free_rate_(std::move(risk_free_rate)),
      dividend_yield_(std::move(dividend_yield)),
      spot_(std::move(spot)),
      observable_(std::make_shared<Observable>()),
      observer_(CallbackObserver::forwarding(observable_)),
      v0_(v0),
      kappa_(kappa),
      theta_(theta),
      sigma_(sigma),
      rho_(rho),
      discretization_(discretization) {
    risk_free_rate_.register_observer(observer_);
    dividend_yield_.register_observer(observer_);
    spot_.register_observer(observer_);
}

Array HestonProcess::initial_values() const { return Array{spot_->value(), v0_}; }

Array HestonProcess::drift(double t, const Array& x) const {
    check_pair(x);
    // vol * vol is v up to rounding for v > 0 and 0 otherwise, so a negative variance counts as
    // zero in both components.
    const double vol = x[1] > 0.0 ? std::sqrt(x[1]) : 0.0;
    // A forward over [t, t] is the instantaneous forward rate.
    const double r = forward(risk_free_rate_, t, t);
    const double q = forward(dividend_yield_, t, t);
    return Array{r - q - 0.5 * vol * vol, kappa_ * (theta_ - vol * vol)};
}

Matrix HestonProcess::diffusion(double, const Array& x) const {
    check_pair(x);
    // Unlike drift, a non-positive variance uses the floor rather than zero, so the matrix keeps
    // its rho structure.
    const double vol = x[1] > 0.0 ? std::sqrt(x[1]) : floor_volatility;
    const double sigma2 = sigma_ * vol;
    Matrix m = Matrix::zeros(2, 2);
    m(0, 0) = vol;
    m(1, 0) = rho_ * sigma2;
    // Lower-triangular: for v > 0 the rows give covariance rho sigma v between the factors and
    // variance sigma^2 v for the second.
    m(1, 1) = std::sqrt(1.0 - rho_ * rho_) * sigma2;
    return m;
}

Array HestonProcess::evolve(double t0, const Array& x0, double dt, const Array& dw) const {
    Array out(2);
    evolve(t0, std::span<const double>(x0), dt, std::span<const double>(dw), std::span<double>(out.begin(), 2));
    return out;
}

Array HestonProcess::apply(const Array& x0, const Array& dx) const {
    check_pair(x0);
    check_pair(dx);
    // The price moves multiplicatively, the variance additively.
    return Array{x0[0] * std::exp(dx[0]), x0[1] + dx[1]};
}

double HestonProcess::time(Date date) const { return risk_free_rate_->time_from_reference(date); }

HestonProcess::StepConstants HestonProcess::step_constants(double dt) const {
    // The scheme is checked before anything is computed.
    KS_REQUIRE(discretization_ == HestonDiscretization::QuadraticExponential ||
                   discretization_ == HestonDiscretization::QuadraticExponentialMartingale,
               "HestonProcess::evolve: the {} variance scheme is not supported; only QuadraticExponential and "
               "QuadraticExponentialMartingale are available",
               discretization_);
    StepConstants c{};
    c.dt = dt;
    c.decay = std::exp(-kappa_ * dt);
    // 1 - e^(-kappa dt) without cancellation, and the integral of the decay
    // over the step, (1 - e^(-kappa dt)) / kappa, which is dt without mean
    // reversion (kappa = 0: the variance is then a martingale).
    const double one_less_decay = -std::expm1(-kappa_ * dt);
    // With kappa = 0: decay = 1, one_less_decay = 0 and decay_integral = dt, so variance_weight =
    // sigma^2 dt and variance_shift = 0.
    const double decay_integral = kappa_ == 0.0 ? dt : one_less_decay / kappa_;
    const double sigma2 = sigma_ * sigma_;
    c.variance_weight = sigma2 * c.decay * decay_integral;
    c.variance_shift = 0.5 * theta_ * sigma2 * one_less_decay * decay_integral;
    c.k0 = -rho_ * kappa_ * theta_ * dt / sigma_;
    // k1 and k2 share half the drift term and differ only in the sign of rho/sigma; k3 = k4 splits
    // the uncorrelated variance evenly between v and v'.
    const double half_drift = 0.5 * dt * (kappa_ * rho_ / sigma_ - 0.5);
    c.k1 = half_drift - rho_ / sigma_;
    c.k2 = half_drift + rho_ / sigma_;
    c.k3 = 0.5 * dt * (1.0 - rho_ * rho_);
    c.k4 = c.k3;
    c.a_term = c.k2 + 0.5 * c.k4;
    c.correction_v = c.k1 + 0.5 * c.k3;
    c.martingale = discretization_ == HestonDiscretization::QuadraticExponentialMartingale;
    return c;
}

double HestonProcess::step_drift(double t0, double dt) const {
    const double t1 = t0 + dt;
    const double r = forward(risk_free_rate_, t0, t1);
    const double q = forward(dividend_yield_, t0, t1);
    return r - q;
}

HestonProcess::VarianceStep HestonProcess::variance_step(const StepConstants& c, double v, double w1) const {
    // m and s2 are the conditional mean and variance of the next variance given v.
    const double m = theta_ + (v - theta_) * c.decay;
    const double s2 = v * c.variance_weight + c.variance_shift;
    VarianceStep step{0.0, c.k0};
    // True for s2 = m = 0 as well; false for a NaN, which goes on as before.
    if (s2 <= psi_no_draw * (m * m)) [[unlikely]] {
        // Nothing to draw (a step of no time, or next to none, or v = theta =
        // 0): the variance goes to its mean, where both draws tend as psi goes
        // to 0, and the correction to its limit -A m - (k1 + k3/2) v.
        step.next = m;
        if (c.martingale) step.k0 = -c.a_term * m - c.correction_v * v;
        return step;
    }
    const double psi = s2 / (m * m);
    // A NaN psi fails this test and takes the exponential branch.
    if (psi < psi_switch) {
        // With psi = 0.5: 2/psi = 4, b2 = 3 + sqrt(12), about 6.464, b is about 2.542 and a = m /
        // 7.464.
        const double two_over_psi = 2.0 / psi;
        const double b2 = two_over_psi - 1.0 + std::sqrt(two_over_psi * (two_over_psi - 1.0));
        const double b = std::sqrt(b2);
        const double a = m / (1.0 + b2);
        if (c.martingale) {
            // Written negated, so a NaN passes; the correction's log needs 1 - 2 A a > 0.
            KS_REQUIRE(!(c.a_term >= 1.0 / (2.0 * a)),
                       "HestonProcess::evolve QEM martingale correction: illegal value (A >= 1/(2a))");
            const double one_less = 1.0 - 2.0 * c.a_term * a;
            step.k0 = -c.a_term * b2 * a / one_less + 0.5 * std::log(one_less) - c.correction_v * v;
        }
        // A squared shifted normal, a (b + w1)^2, whose mean a (1 + b2) equals m.
        step.next = a * (b + w1) * (b + w1);
    } else {
        // p is the probability of a zero variance and beta the rate of the exponential tail; with
        // psi = 3, p = 0.5 and beta = 0.5 / m.
        const double p = (psi - 1.0) / (psi + 1.0);
        const double beta = (1.0 - p) / m;
        const double u = cumulative_normal(w1);
        if (c.martingale) {
            KS_REQUIRE(!(c.a_term >= beta),
                       "HestonProcess::evolve QEM martingale correction: illegal value (A >= beta)");
            step.k0 = -std::log(p + beta * (1.0 - p) / (beta - c.a_term)) - c.correction_v * v;
        }
        // A u at or below p gives zero; above p the tail is inverted, so u = 0.75 with psi = 3
        // gives log 2 / beta, about 1.386 m.
        step.next = u <= p ? 0.0 : std::log((1.0 - p) / (1.0 - u)) / beta;
    }
    return step;
}

double HestonProcess::price_step(const StepConstants& c, double mu, double s, double v, double w0,
                                 const VarianceStep& variance) noexcept {
    // Log-price step: the drift, the correction k0, k1 v + k2 v', and the normal w0 scaled by
    // sqrt(k3 v + k4 v').
    return s * std::exp(mu * c.dt + variance.k0 + c.k1 * v + c.k2 * variance.next +
                        std::sqrt(c.k3 * v + c.k4 * variance.next) * w0);
}

// The state and draw are copied into locals before any write, so out may alias x0; variance_step
// may throw before that write, which leaves out untouched.
void HestonProcess::evolve(const StepConstants& constants, double mu, std::span<const double> x0,
                           std::span<const double> dw, std::span<double> out) const {
    check_pair(x0);
    check_pair(dw);
    check_pair(out);
    const double s = x0[0];
    const double v = x0[1];
    const double w0 = dw[0];
    const VarianceStep variance = variance_step(constants, v, dw[1]);
    out[0] = price_step(constants, mu, s, v, w0, variance);
    out[1] = variance.next;
}

// Same stages, built here; the drift is read after the variance draw, so a correction failure
// arises before either curve is read.
void HestonProcess::evolve(double t0, std::span<const double> x0, double dt, std::span<const double> dw,
                           std::span<double> out) const {
    check_pair(x0);
    check_pair(dw);
    check_pair(out);
    const StepConstants constants = step_constants(dt);
    const double s = x0[0];
    const double v = x0[1];
    const double w0 = dw[0];
    const VarianceStep variance = variance_step(constants, v, dw[1]);
    const double mu = step_drift(t0, dt);
    out[0] = price_step(constants, mu, s, v, w0, variance);
    out[1] = variance.next;
}

}  // namespace kestrone
