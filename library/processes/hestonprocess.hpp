#pragma once
// The Heston stochastic-volatility process of a spot price S and its
// variance v,
//     dS / S = (r(t) - q(t)) dt + sqrt(v) dW1,
//     dv = kappa (theta - v) dt + sigma sqrt(v) dW2,  d<W1, W2> = rho dt,
// with r from a risk-free curve (also the process's time axis) and q from a
// dividend-yield curve. Heston (1993), "A closed-form solution for options
// with stochastic volatility", Rev. Financial Studies 6.
//
// The state is [S, v]; draws are two independent standard normals [w0, w1].
// Steps follow Andersen's quadratic-exponential scheme (Andersen 2008,
// "Simple and efficient simulation of the Heston stochastic volatility
// model", J. Computational Finance 11): the variance is drawn from a squared
// shifted normal when psi = s^2/m^2 < 1.5 (strictly; a NaN psi takes the
// other branch) and from a mass at zero with an exponential tail otherwise;
// the log price follows his discretisation with gamma1 = gamma2 = 1/2. The
// martingale-corrected form (QuadraticExponentialMartingale, the default)
// replaces k0 so that the discounted price is a martingale over the step,
// and fails where that correction does not exist. Without mean reversion
// (kappa = 0) the moments take their limits, (1 - e^(-kappa dt)) / kappa
// becoming dt. A step with no variance to draw (dt = 0, or v = theta = 0)
// moves the variance to its mean, the limit of both draws, so a step of no
// time returns the state. The other schemes of `HestonDiscretization` are
// accepted at construction and refused by every step.
//
// The state-independent terms of a step depend on dt alone: a simulation on
// a fixed grid builds them once per step length (`step_constants`) and the
// drift r - q once per step (`step_drift`), then steps every path with the
// span form over caller-owned storage, which allocates nothing. The two span
// forms share one implementation of the step; the `Array` form goes through
// them.
//
// Immutable after construction; notifications of the three handles are
// passed on to the process's observers.

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "handle.hpp"
#include "patterns/observable.hpp"
#include "quote.hpp"
#include "stochasticprocess.hpp"
#include "termstructures/yieldtermstructure.hpp"

namespace kestrone {

enum class HestonDiscretization : std::uint8_t {
    PartialTruncation = 0,
    FullTruncation = 1,
    Reflection = 2,
    NonCentralChiSquareVariance = 3,
    QuadraticExponential = 4,
    QuadraticExponentialMartingale = 5,
    BroadieKayaExactSchemeLobatto = 6,
    BroadieKayaExactSchemeLaguerre = 7,
    BroadieKayaExactSchemeTrapezoidal = 8,
};

// The member names, as messages print them.
std::string_view to_string(HestonDiscretization discretization) noexcept;
void format_value(std::string& out, HestonDiscretization discretization);
std::ostream& operator<<(std::ostream& out, HestonDiscretization discretization);

class HestonProcess final : public StochasticProcess {
    struct Passkey {
        explicit Passkey() = default;
    };

  public:
    // With the martingale-corrected quadratic-exponential scheme. Observes
    // the three handles; checks nothing, never fails.
    HestonProcess(Handle<YieldTermStructure> risk_free_rate, Handle<YieldTermStructure> dividend_yield,
                  QuoteHandle spot, double v0, double kappa, double theta, double sigma, double rho);
    // With the scheme given; any scheme is accepted here.
    static std::shared_ptr<HestonProcess> with_discretization(Handle<YieldTermStructure> risk_free_rate,
                                                              Handle<YieldTermStructure> dividend_yield,
                                                              QuoteHandle spot, double v0, double kappa,
                                                              double theta, double sigma, double rho,
                                                              HestonDiscretization discretization);
    HestonProcess(Passkey, Handle<YieldTermStructure> risk_free_rate, Handle<YieldTermStructure> dividend_yield,
                  QuoteHandle spot, double v0, double kappa, double theta, double sigma, double rho,
                  HestonDiscretization discretization);

    Observable& observable() const override { return *observable_; }
    const std::shared_ptr<Observable>& shared_observable() const noexcept { return observable_; }
    std::size_t size() const override { return 2; }
    std::size_t factors() const override { return 2; }
    // [spot, v0].
    Array initial_values() const override;
    // [r - q - v+/2, kappa (theta - v+)] with v+ = max(v, 0) and r, q the
    // instantaneous forwards (not extrapolated).
    Array drift(double t, const Array& x) const override;
    // Rows [s, 0] and [rho sigma s, sqrt(1 - rho^2) sigma s] with s = sqrt(v),
    // or 1e-8 for v <= 0 so that the correlation stays visible. Never fails.
    Matrix diffusion(double t, const Array& x) const override;
    // A new array; see the span forms.
    Array evolve(double t0, const Array& x0, double dt, const Array& dw) const override;
    // [S e^dx0, v + dx1].
    Array apply(const Array& x0, const Array& dx) const override;
    // Through the risk-free curve.
    double time(Date date) const override;

    // What a step of length dt needs that does not depend on the state.
    struct StepConstants {
        double dt;
        double decay;            // e^(-kappa dt)
        double variance_weight;  // s^2 = v variance_weight + variance_shift
        double variance_shift;
        double k0, k1, k2, k3, k4;
        double a_term;           // A = k2 + k4/2
        double correction_v;     // k1 + k3/2, the correction's weight on v
        bool martingale;
    };
    // Throws "HestonProcess::evolve: the {} variance scheme is not supported;
    // only QuadraticExponential and QuadraticExponentialMartingale are
    // available" for the other schemes.
    StepConstants step_constants(double dt) const;
    // The continuously compounded forward r - q over [t0, t0 + dt], not
    // extrapolated (the instantaneous forwards at dt = 0); the curves' errors
    // pass through.
    double step_drift(double t0, double dt) const;

    // One step from `x0` with the draw `dw` into `out` (which may be `x0`
    // itself), with the drift `mu` of `step_drift`. The martingale correction
    // fails with "HestonProcess::evolve QEM martingale correction: illegal
    // value (A >= 1/(2a))" or "... (A >= beta)"; `out` is then untouched. A
    // span shorter than two values stops.
    void evolve(const StepConstants& constants, double mu, std::span<const double> x0, std::span<const double> dw,
                std::span<double> out) const;
    // The same with the constants and the drift built for the step; the
    // scheme is checked first, the curves read after the variance draw.
    void evolve(double t0, std::span<const double> x0, double dt, std::span<const double> dw,
                std::span<double> out) const;

    const Handle<YieldTermStructure>& risk_free_rate() const noexcept { return risk_free_rate_; }
    const Handle<YieldTermStructure>& dividend_yield() const noexcept { return dividend_yield_; }
    const QuoteHandle& spot() const noexcept { return spot_; }
    double v0() const noexcept { return v0_; }
    double kappa() const noexcept { return kappa_; }
    double theta() const noexcept { return theta_; }
    double sigma() const noexcept { return sigma_; }
    double rho() const noexcept { return rho_; }
    HestonDiscretization discretization() const noexcept { return discretization_; }

  private:
    // The variance draw of a step from v with the draw w1: v' and k0.
    struct VarianceStep {
        double next;
        double k0;
    };
    VarianceStep variance_step(const StepConstants& constants, double v, double w1) const;
    static double price_step(const StepConstants& constants, double mu, double s, double v, double w0,
                             const VarianceStep& variance) noexcept;

    Handle<YieldTermStructure> risk_free_rate_;
    Handle<YieldTermStructure> dividend_yield_;
    QuoteHandle spot_;
    std::shared_ptr<Observable> observable_;
    std::shared_ptr<CallbackObserver> observer_;
    double v0_;
    double kappa_;
    double theta_;
    double sigma_;
    double rho_;
    HestonDiscretization discretization_;
};

}  // namespace kestrone
