#pragma once
// The interface of one-factor stochastic processes dx = mu(t, x) dt +
// sigma(t, x) dW, as the lattices and the Monte Carlo paths see them.
//
// Times are year fractions; `expectation`, `std_deviation` and `variance`
// describe one step of length dt started from x0 at t0 (the starting value of
// the step, not the process's own `x0`). A process may fail any operation
// except `apply`, which only combines a value and an increment.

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
    // x(t0 + dt) for the standard normal draw dw.
    virtual double evolve(double t0, double x0, double dt, double dw) const = 0;
    // The value x0 moved by the increment dx; by default x0 + dx.
    virtual double apply(double x0, double dx) const noexcept { return x0 + dx; }
    // The time of a date; by default the process has no clock and throws
    // "date/time conversion not supported".
    virtual double time(Date date) const;

  protected:
    StochasticProcess1D() = default;
};

}  // namespace kestrone
