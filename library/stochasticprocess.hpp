#pragma once
// The interfaces of stochastic processes dx = mu(t, x) dt + sigma(t, x) dW,
// as the lattices and the Monte Carlo paths see them: `StochasticProcess1D`
// for one state variable, `StochasticProcess` for a vector state driven by
// several Brownian factors.
//
// Times are year fractions on the process's own axis; `expectation`,
// `std_deviation`, `variance` and `covariance` describe one step of length dt
// started from x0 at t0 (the starting value of the step, not the process's
// own start value), and `evolve` takes that step for a standard normal draw
// dw. A process may fail any operation except the sizes and `apply`, which
// only combines a state and an increment; the defaults add no checks and
// pass on the errors of the operations they call.

#include <cstddef>

#include "math/array.hpp"
#include "math/matrix.hpp"
#include "patterns/observable.hpp"
#include "time/date.hpp"

namespace kestrone {

class StochasticProcess1D {
  public:
    virtual ~StochasticProcess1D() = default;
    StochasticProcess1D(const StochasticProcess1D&) = delete;
    StochasticProcess1D& operator=(const StochasticProcess1D&) = delete;

    // Notified when the process's inputs change.
    virtual Observable& observable() const = 0;
    // The value at time 0.
    virtual double x0() const = 0;
    virtual double drift(double t, double x) const = 0;
    virtual double diffusion(double t, double x) const = 0;
    // Of x(t0 + dt) given x(t0) = x0.
    virtual double expectation(double t0, double x0, double dt) const = 0;
    virtual double std_deviation(double t0, double x0, double dt) const = 0;
    virtual double variance(double t0, double x0, double dt) const = 0;
    // x(t0 + dt) for the standard normal draw dw; by default `apply` of the
    // expectation and the standard deviation times dw (e + s dw under the
    // default `apply`).
    virtual double evolve(double t0, double x0, double dt, double dw) const;
    // The value x0 moved by the increment dx; by default x0 + dx.
    virtual double apply(double x0, double dx) const noexcept { return x0 + dx; }
    // The time of a date; by default the process has no clock and throws
    // "date/time conversion not supported".
    virtual double time(Date date) const;

  protected:
    StochasticProcess1D() = default;
};

// States and increments hold `size()` values, draws `factors()` values;
// `diffusion` and `std_deviation` are size x factors, `covariance` size x
// size.
class StochasticProcess {
  public:
    virtual ~StochasticProcess() = default;
    StochasticProcess(const StochasticProcess&) = delete;
    StochasticProcess& operator=(const StochasticProcess&) = delete;

    virtual Observable& observable() const = 0;
    virtual std::size_t size() const = 0;
    virtual std::size_t factors() const = 0;
    // The state at time 0.
    virtual Array initial_values() const = 0;
    virtual Array drift(double t, const Array& x) const = 0;
    virtual Matrix diffusion(double t, const Array& x) const = 0;
    // By default `apply` of x0 and the drift at (t0, x0) times dt (an Euler
    // step).
    virtual Array expectation(double t0, const Array& x0, double dt) const;
    // By default the diffusion at (t0, x0) times sqrt(dt).
    virtual Matrix std_deviation(double t0, const Array& x0, double dt) const;
    // By default sigma sigma^T dt with sigma the diffusion at (t0, x0).
    virtual Matrix covariance(double t0, const Array& x0, double dt) const;
    virtual Array evolve(double t0, const Array& x0, double dt, const Array& dw) const = 0;
    virtual Array apply(const Array& x0, const Array& dx) const = 0;
    virtual double time(Date date) const = 0;

  protected:
    StochasticProcess() = default;
};

}  // namespace kestrone
