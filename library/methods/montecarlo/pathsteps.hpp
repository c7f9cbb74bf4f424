#pragma once
// How the path generators step a process along their grid.
//
// The general forms call the process's `x0` (or `initial_values`) at every
// path and its `evolve` at every step. The forms for the Black-Scholes and
// Heston processes take the start value and the state-independent terms of
// every step once (the Black-Scholes step terms; the Heston drift per step
// and quadratic-exponential constants per run of equal step lengths) and then
// step each path with them, allocating nothing; the process's own step forms
// guarantee that the result is that of `evolve` bit for bit. The terms are
// read afresh after any notification of the process (a new curve, rate or
// volatility): the draw that follows goes through `evolve` step by step, so
// that its failures are exactly those of `evolve`, and the terms are taken
// once it has succeeded. Every path is thus the one that `evolve` gives for
// the market of the moment.
//
// A step form with market terms holds an observer of the process: it can be
// moved, not copied.

#include <cmath>
#include <cstddef>
#include <memory>
#include <span>
#include <vector>

#include "math/array.hpp"
#include "math/timegrid.hpp"
#include "patterns/observable.hpp"
#include "processes/blackscholesprocess.hpp"
#include "processes/hestonprocess.hpp"
#include "stochasticprocess.hpp"

namespace kestrone {

// Set by every notification of the observable it is registered with; cleared
// by its owner once it has read the market again.
class MarketWatch final : public Observer {
  public:
    // Registered with `observable`, and stale until first cleared.
    static std::shared_ptr<MarketWatch> watching(Observable& observable);

    void update() override { stale = true; }
    bool defers_when_busy() const override { return true; }

    bool stale = true;
};

// One-factor steps: `start` is the process's start value; `fill` computes
// x[i] from x[i - 1] and draw w[i - 1] (negated when `Antithetic`, so 0.0
// becomes -0.0), for i = 1 ... x.size() - 1, x[0] given. A failure of a
// step passes on; the values after it are unspecified.
template <class Process>
class OneFactorSteps {
  public:
    OneFactorSteps(const Process&, const TimeGrid&) {}

    double start(const Process& process) { return process.x0(); }

    template <bool Antithetic>
    void fill(const Process& process, const TimeGrid& grid, const double* w, std::span<double> x) {
        const double* t = grid.times().data();
        const double* dt = grid.dt().data();
        for (std::size_t i = 1; i < x.size(); ++i)
            x[i] = process.evolve(t[i - 1], x[i - 1], dt[i - 1], Antithetic ? -w[i - 1] : w[i - 1]);
    }
};

template <>
class OneFactorSteps<BlackScholesProcess> {
  public:
    OneFactorSteps(const BlackScholesProcess& process, const TimeGrid& grid);
    OneFactorSteps(OneFactorSteps&&) noexcept = default;
    OneFactorSteps& operator=(OneFactorSteps&&) noexcept = default;
    OneFactorSteps(const OneFactorSteps&) = delete;
    OneFactorSteps& operator=(const OneFactorSteps&) = delete;

    // The spot, read through its handle only after a change.
    double start(const BlackScholesProcess& process) { return watch_->stale ? process.x0() : x0_; }

    template <bool Antithetic>
    void fill(const BlackScholesProcess& process, const TimeGrid& grid, const double* w, std::span<double> x) {
        if (watch_->stale) [[unlikely]] {
            fill_through_evolve<Antithetic>(process, grid, w, x);
            return;
        }
        const BlackScholesProcess::StepTerms* terms = terms_.data();
        double s = x[0];
        for (std::size_t i = 1; i < x.size(); ++i) {
            const double dw = Antithetic ? -w[i - 1] : w[i - 1];
            // `evolve` refuses a state or draw that is not finite with its
            // own message.
            if (!(std::isfinite(s) && std::isfinite(dw))) [[unlikely]]
                s = process.evolve(grid.times()[i - 1], s, grid.dt()[i - 1], dw);
            else
                s = s * std::exp(terms[i - 1].drift + terms[i - 1].diffusion * dw);
            x[i] = s;
        }
    }

  private:
    // Step by step through `evolve`, then the terms read afresh: out of line,
    // so that the fill of every other path stays small enough to inline.
    template <bool Antithetic>
    [[gnu::noinline, gnu::cold]] void fill_through_evolve(const BlackScholesProcess& process, const TimeGrid& grid,
                                               const double* w, std::span<double> x) {
        OneFactorSteps<StochasticProcess1D>{process, grid}.fill<Antithetic>(process, grid, w, x);
        read_terms(process, grid);
    }

    void read_terms(const BlackScholesProcess& process, const TimeGrid& grid);

    std::vector<BlackScholesProcess::StepTerms> terms_;
    double x0_ = 0.0;
    std::shared_ptr<MarketWatch> watch_;
};

// Multi-factor steps: `start` writes the process's initial state as state 0
// of every asset; `fill` computes state i from state i - 1 and the draws
// w[(i - 1) k ... (i - 1) k + k - 1] (k factors, negated when `Antithetic`),
// for i = 1 ... times - 1. `assets` holds one row of values per state
// variable. A failure of a step passes on.
template <class Process>
class MultiFactorSteps {
  public:
    MultiFactorSteps(const Process&, const TimeGrid&) {}

    void start(const Process& process, std::span<const std::span<double>> assets) {
        const Array x0 = process.initial_values();
        for (std::size_t j = 0; j < assets.size(); ++j) assets[j][0] = x0.at(j);
    }

    template <bool Antithetic>
    void fill(const Process& process, const TimeGrid& grid, const double* w,
              std::span<const std::span<double>> assets) {
        const std::size_t size = assets.size();
        const std::size_t factors = process.factors();
        Array x(size);
        for (std::size_t j = 0; j < size; ++j) x[j] = assets[j][0];
        for (std::size_t i = 1; i < grid.size(); ++i) {
            Array dw(factors);
            for (std::size_t f = 0; f < factors; ++f) {
                const double draw = w[(i - 1) * factors + f];
                dw[f] = Antithetic ? -draw : draw;
            }
            x = process.evolve(grid.times()[i - 1], x, grid.dt()[i - 1], dw);
            for (std::size_t j = 0; j < size; ++j) assets[j][i] = x.at(j);
        }
    }
};

template <>
class MultiFactorSteps<HestonProcess> {
  public:
    MultiFactorSteps(const HestonProcess& process, const TimeGrid& grid);
    MultiFactorSteps(MultiFactorSteps&&) noexcept = default;
    MultiFactorSteps& operator=(MultiFactorSteps&&) noexcept = default;
    MultiFactorSteps(const MultiFactorSteps&) = delete;
    MultiFactorSteps& operator=(const MultiFactorSteps&) = delete;

    // `initial_values` without its array: the spot (read through its handle
    // only after a change), then v0.
    void start(const HestonProcess& process, std::span<const std::span<double>> assets) {
        assets[0][0] = watch_->stale ? process.spot()->value() : spot_;
        assets[1][0] = process.v0();
    }

    template <bool Antithetic>
    void fill(const HestonProcess& process, const TimeGrid& grid, const double* w,
              std::span<const std::span<double>> assets) {
        const bool stale = watch_->stale;
        std::span<double> s = assets[0];
        std::span<double> v = assets[1];
        double state[2] = {s[0], v[0]};
        for (std::size_t i = 1; i < grid.size(); ++i) {
            const double dw[2] = {Antithetic ? -w[2 * i - 2] : w[2 * i - 2], Antithetic ? -w[2 * i - 1] : w[2 * i - 1]};
            if (stale) [[unlikely]]
                process.evolve(grid.times()[i - 1], state, grid.dt()[i - 1], dw, state);
            else
                process.evolve(constants_[constant_index_[i - 1]], drift_[i - 1], state, dw, state);
            s[i] = state[0];
            v[i] = state[1];
        }
        if (stale) [[unlikely]]
            read_terms(process, grid);
    }

  private:
    void read_terms(const HestonProcess& process, const TimeGrid& grid);

    // One set per run of equal step lengths.
    std::vector<HestonProcess::StepConstants> constants_;
    std::vector<std::size_t> constant_index_;
    std::vector<double> drift_;
    double spot_ = 0.0;
    std::shared_ptr<MarketWatch> watch_;
};

}  // namespace kestrone
