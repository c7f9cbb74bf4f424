#pragma once
// The Heston stochastic-volatility model as a calibrated model: five
// constant parameters theta, kappa, sigma, rho, v0 (in that order in the
// flat vector) over the curves and spot quote of the process it was seeded
// from. Heston (1993), "A closed-form solution for options with stochastic
// volatility", Rev. Financial Studies 6.
//
// theta, kappa, sigma and v0 are under `PositiveConstraint` and rho under
// `BoundaryConstraint(-1, 1)`, both ends included. Beside the parameters the
// model keeps a `HestonProcess` built from the current values, over copies
// of the seeding process's three handles (they share its links), always
// with the martingale-corrected quadratic-exponential scheme. The process
// is rebuilt after every write through `try_set_params` or a calibration,
// and on every notification of the three handles, which then reaches the
// model's observers; the parameter values never change on a market
// notification. The bare `set_params` writes the values only: readers that
// must not price on stale values read the five values from the model, not
// from its process.
//
// The handles hold the model's market observer weakly and the observer
// holds the model weakly, so the registration keeps nothing alive.

#include <memory>

#include "models/model.hpp"
#include "processes/hestonprocess.hpp"

namespace kestrone {

class HestonModel final : public CalibratedModel {
    struct Private {};

  public:
    // Seeds the parameters from the process's values, tested in the order
    // theta, kappa, sigma, rho, v0 ("{}: invalid value" for the first
    // refused); nothing is registered when it throws. A null process stops.
    static std::shared_ptr<HestonModel> make(std::shared_ptr<HestonProcess> process);

    // Refuses a process whose values are no Heston model, with the tests
    // and messages of `make`: "{}: invalid value" for the first refused of
    // theta, kappa, sigma, rho, v0 in that order (rho outside [-1, 1], the
    // others not positive), NaN refused everywhere. The engines that simulate a process call it before
    // they simulate.
    static void check_parameters(const HestonProcess& process);

    // For `make` only.
    HestonModel(Private, std::shared_ptr<HestonProcess> process);

    // Each parameter's current value.
    double theta() const { return arguments_[0].value(0.0); }
    double kappa() const { return arguments_[1].value(0.0); }
    double sigma() const { return arguments_[2].value(0.0); }
    double rho() const { return arguments_[3].value(0.0); }
    double v0() const { return arguments_[4].value(0.0); }

    // The process built from the current values; replaced, never changed,
    // by every rebuild.
    std::shared_ptr<HestonProcess> process() const noexcept { return process_; }

  protected:
    // Rebuilds the process from the current values over the same handles;
    // cannot fail.
    void generate_arguments() override;

  private:
    std::shared_ptr<HestonProcess> process_;
    std::shared_ptr<Observer> market_observer_;
};

}  // namespace kestrone
