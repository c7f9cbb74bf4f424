/*
 * Models a spot price as a log-normal process driven by a risk-free curve, a dividend curve and a
 * Black volatility. Each operation checks its arguments first. The stepping ones then call
 * local_vol(), which rebuilds only while the shared flag updated_ is false, so they fail without a
 * constant volatility. The observer made in the constructor clears the flag when any input
 * notifies, and build_local_vol sets it after linking. Step moments come from the Black variance
 * accrued over the step and the forward rates, not from the local volatility.
 */
#include "processes/blackscholesprocess.hpp"

#include <cmath>
#include <utility>

#include "errors.hpp"
#include "interestrate.hpp"
#include "termstructures/volatility/equityfx/blackconstantvol.hpp"
#include "termstructures/volatility/equityfx/localconstantvol.hpp"

namespace kestrone {

namespace {

// The strike at which the accrued variance is read; a constant volatility
// ignores it.
constexpr double variance_strike = 0.01;
// The window of the instantaneous forward rates of the drift.
constexpr double drift_window = 0.0001;

// Cold and never inlined, so the message formatting stays out of the checks below, which inline to
// one test.
[[noreturn, gnu::cold, gnu::noinline]] void fail_not_finite(const char* name, double value) {
    KS_FAIL("{} ({}) must be finite", name, value);
}

[[noreturn, gnu::cold, gnu::noinline]] void fail_negative_step(double dt) {
    KS_FAIL("dt ({}) must be non-negative", dt);
}

inline void check_finite(const char* name, double value) {
    if (!std::isfinite(value)) [[unlikely]]
        fail_not_finite(name, value);
}

// -0.0 passes; NaN and the infinities do not.
inline void check_step(double dt) {
    // dt = +infinity also fails here, with the same non-negative message.
    if (!(dt >= 0.0 && dt < HUGE_VAL)) [[unlikely]]
        fail_negative_step(dt);
}

// The first bad argument is the one reported: with t0 = NaN and dt = -1 the message names t0.
inline void check_step_arguments(double t0, double x0, double dt) {
    check_finite("t0", t0);
    check_finite("x0", x0);
    check_step(dt);
}

// The continuously compounded forward rate of a curve between two times,
// extrapolated.
double forward(const Handle<YieldTermStructure>& curve, double t1, double t2) {
    // Extrapolation is on, so a step that runs past a curve's last date still gets a rate.
    return curve->forward_rate(t1, t2, Compounding::Continuous, Frequency::NoFrequency, true).rate();
}

}  // namespace

// The flag starts false, so the first stepping call builds the local volatility; nothing here
// reads a handle.
BlackScholesProcess::BlackScholesProcess(QuoteHandle spot, Handle<YieldTermStructure> dividend_yield,
                                         Handle<YieldTermStructure> risk_free_rate,
                                         Handle<BlackVolTermStructure> black_volatility)
    : spot_(std::move(spot)),
      risk_free_rate_(std::move(risk_free_rate)),
      dividend_yield_(std::move(dividend_yield)),
      black_volatility_(std::move(black_volatility)),
      updated_(std::make_shared<bool>(false)),
      observable_(std::make_shared<Observable>()) {
    // The callback holds the flag, not the process: no cycle, and nothing to
    // wire up after construction.
    observer_ = CallbackObserver::make([updated = updated_] { *updated = false; }, observable_);
    spot_.register_observer(observer_);
    risk_free_rate_.register_observer(observer_);
    dividend_yield_.register_observer(observer_);
    black_volatility_.register_observer(observer_);
}

// Only a constant Black volatility is accepted, read at time 0 with the current spot as strike.
// The flag is set only after the new structure is linked, so a failure leaves it false and the
// next call tries again. The method is const, yet it writes through the mutable handle and the
// shared flag.
const Handle<LocalVolTermStructure>& BlackScholesProcess::build_local_vol() const {
    const std::shared_ptr<BlackVolTermStructure> black = black_volatility_.current_link();
    const auto* constant = dynamic_cast<const BlackConstantVol*>(black->as_any());
    KS_REQUIRE(constant != nullptr,
               "only constant Black volatilities are supported; the local-volatility surface follows with EPIC-4");
    const Date reference_date = constant->reference_date();
    const double spot = spot_->value();
    const double volatility = constant->black_vol(0.0, spot, false);
    // Cannot fail with the library's constant volatility, which always
    // carries one; kept for a structure built without.
    KS_REQUIRE(constant->day_counter_opt().has_value(),
               "no day counter provided for the constant Black volatility");
    local_volatility_.link_to(std::make_shared<LocalConstantVol>(reference_date, volatility,
                                                                 *constant->day_counter_opt()));
    *updated_ = true;
    return local_volatility_;
}

double BlackScholesProcess::x0() const { return spot_->value(); }

double BlackScholesProcess::drift(double t, double x) const {
    check_finite("t", t);
    check_finite("x", x);
    // Goes through diffusion, so drift also needs a constant volatility. With r - q = 0.03 and
    // sigma = 0.2 it returns 0.03 - 0.5 * 0.04 = 0.01.
    const double sigma = diffusion(t, x);
    return forward_drift(t, t + drift_window) - 0.5 * sigma * sigma;
}

double BlackScholesProcess::diffusion(double t, double x) const {
    check_finite("t", t);
    check_finite("x", x);
    return local_vol()->local_vol(t, x, true);
}

double BlackScholesProcess::expectation(double t0, double x0, double dt) const {
    check_step_arguments(t0, x0, dt);
    // Called only for its check: the result is discarded, but without a constant volatility the
    // call fails before any curve is read.
    local_vol();
    return x0 * std::exp(dt * forward_drift(t0, t0 + dt));
}

double BlackScholesProcess::std_deviation(double t0, double x0, double dt) const {
    check_step_arguments(t0, x0, dt);
    local_vol();
    return std::sqrt(accrued_variance(t0, dt));
}

double BlackScholesProcess::variance(double t0, double x0, double dt) const {
    check_step_arguments(t0, x0, dt);
    local_vol();
    return accrued_variance(t0, dt);
}

double BlackScholesProcess::evolve(double t0, double x0, double dt, double dw) const {
    check_step_arguments(t0, x0, dt);
    check_finite("dw", dw);
    local_vol();
    // The arguments are already checked, so the unchecked body is used; step_terms uses the same
    // body, so both give the same terms.
    const StepTerms terms = unchecked_step_terms(t0, dt);
    return x0 * std::exp(terms.drift + terms.diffusion * dw);
}

BlackScholesProcess::StepTerms BlackScholesProcess::step_terms(double t0, double dt) const {
    check_finite("t0", t0);
    check_step(dt);
    local_vol();
    return unchecked_step_terms(t0, dt);
}

BlackScholesProcess::StepTerms BlackScholesProcess::unchecked_step_terms(double t0, double dt) const {
    const double v = accrued_variance(t0, dt);
    const double mu = forward_drift(t0, t0 + dt);
    // With dt = 1, r - q = 0.03 and v = 0.04 this gives drift 0.01 and diffusion 0.2, so evolve
    // from 100 with dw = 0 returns 100 e^0.01, about 101.005.
    return StepTerms{dt * mu - 0.5 * v, std::sqrt(v)};
}

double BlackScholesProcess::apply(double x0, double dx) const noexcept { return x0 * std::exp(dx); }

double BlackScholesProcess::time(Date date) const { return risk_free_rate_->time_from_reference(date); }

double BlackScholesProcess::accrued_variance(double t0, double dt) const {
    const std::shared_ptr<BlackVolTermStructure> black = black_volatility_.current_link();
    // Both ends are read at the same fixed strike; the difference, not the end variance, is the
    // step's variance, and it is 0 at dt = 0.
    const double end = black->black_variance(t0 + dt, variance_strike, false);
    return end - black->black_variance(t0, variance_strike, false);
}

// r - q over [t1, t2], the risk-free curve read first.
double BlackScholesProcess::forward_drift(double t1, double t2) const {
    // The risk-free curve is read first, so its failure is reported before the dividend curve's.
    const double r = forward(risk_free_rate_, t1, t2);
    const double q = forward(dividend_yield_, t1, t2);
    return r - q;
}

}  // namespace kestrone
