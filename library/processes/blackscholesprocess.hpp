#pragma once
// The generalized Black-Scholes process of a spot price S,
//     dS / S = (r(t) - q(t)) dt + sigma dW,
// with r from a risk-free curve, q from a dividend-yield curve and sigma from
// a Black volatility structure. Black and Scholes (1973), "The pricing of
// options and corporate liabilities", J. Political Economy 81; Merton (1973)
// for the continuous dividend yield.
//
// The analytic engines read the four inputs directly and work with any Black
// volatility. The stepping operations need a local volatility, which only a
// constant Black volatility gives (as a `LocalConstantVol` of the same
// value): on any other structure they fail with "only constant Black
// volatilities are supported; the local-volatility surface follows with
// EPIC-4", while `x0`, `apply` and `time` still work.
//
// The local volatility is built on first need and kept until any input
// notifies (a new spot, a relinked or changed curve or volatility). A step
// is exact for a flat volatility: over [t0, t0 + dt] with v the Black
// variance accrued (at strike 0.01) and r, q the forward rates of the two
// curves (extrapolated),
//     x0 exp(dt (r - q) - v/2 + sqrt(v) dw),
// and allocates nothing once the local volatility is built.
//
// Times are on the risk-free curve's axis. Time and state arguments must be
// finite ("{} ({}) must be finite", naming t, x, t0, x0 or dw), dt finite and
// not negative ("dt ({}) must be non-negative"; -0.0 passes), checked in the
// order of the arguments before anything is read.

#include <memory>

#include "handle.hpp"
#include "patterns/observable.hpp"
#include "quote.hpp"
#include "stochasticprocess.hpp"
#include "termstructures/volatility/equityfx/blackvoltermstructure.hpp"
#include "termstructures/volatility/equityfx/localvoltermstructure.hpp"
#include "termstructures/yieldtermstructure.hpp"

namespace kestrone {

class BlackScholesProcess final : public StochasticProcess1D {
  public:
    // The dividend curve comes before the risk-free curve. Observes the four
    // handles; checks nothing, never fails.
    BlackScholesProcess(QuoteHandle spot, Handle<YieldTermStructure> dividend_yield,
                        Handle<YieldTermStructure> risk_free_rate, Handle<BlackVolTermStructure> black_volatility);

    Observable& observable() const override { return *observable_; }
    const std::shared_ptr<Observable>& shared_observable() const noexcept { return observable_; }

    // The spot quote's value.
    double x0() const override;
    // r - q - sigma^2 / 2, the rates instantaneous forwards over 0.0001 years.
    double drift(double t, double x) const override;
    // The local volatility at (t, x), extrapolated.
    double diffusion(double t, double x) const override;
    // x0 exp(dt (r - q)).
    double expectation(double t0, double x0, double dt) const override;
    double std_deviation(double t0, double x0, double dt) const override;
    // The Black variance accrued over the step, at strike 0.01.
    double variance(double t0, double x0, double dt) const override;
    double evolve(double t0, double x0, double dt, double dw) const override;
    // x0 exp(dx).
    double apply(double x0, double dx) const noexcept override;
    // Through the risk-free curve.
    double time(Date date) const override;

    // What a step of length dt from t0 needs that does not depend on the
    // state: a = dt (r - q) - v/2 and b = sqrt(v), with r, q and v read as
    // `evolve` reads them, so that x0 exp(a + b dw) is `evolve`(t0, x0, dt,
    // dw) bit for bit for every finite x0 and dw. Checks t0 and dt as
    // `evolve` does and fails as it does without a constant volatility. A
    // simulation on a fixed grid takes them once per step.
    struct StepTerms {
        double drift;
        double diffusion;
    };
    StepTerms step_terms(double t0, double dt) const;

    // The local volatility, built first when the inputs have changed since
    // the last build (one flag test otherwise).
    const Handle<LocalVolTermStructure>& local_vol() const {
        if (*updated_) [[likely]]
            return local_volatility_;
        return build_local_vol();
    }

    const QuoteHandle& spot() const noexcept { return spot_; }
    const Handle<YieldTermStructure>& dividend_yield() const noexcept { return dividend_yield_; }
    const Handle<YieldTermStructure>& risk_free_rate() const noexcept { return risk_free_rate_; }
    const Handle<BlackVolTermStructure>& black_volatility() const noexcept { return black_volatility_; }

  private:
    const Handle<LocalVolTermStructure>& build_local_vol() const;
    // The unchecked bodies, for the operations that share them.
    double accrued_variance(double t0, double dt) const;
    double forward_drift(double t0, double t1) const;
    StepTerms unchecked_step_terms(double t0, double dt) const;

    QuoteHandle spot_;
    Handle<YieldTermStructure> risk_free_rate_;
    Handle<YieldTermStructure> dividend_yield_;
    Handle<BlackVolTermStructure> black_volatility_;
    mutable Handle<LocalVolTermStructure> local_volatility_;
    // True while `local_volatility_` matches the inputs; shared with the
    // callback of `observer_`, which clears it.
    std::shared_ptr<bool> updated_;
    std::shared_ptr<Observable> observable_;
    std::shared_ptr<CallbackObserver> observer_;
};

}  // namespace kestrone
