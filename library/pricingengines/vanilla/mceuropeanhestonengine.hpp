#pragma once
// European vanilla options on a Heston process by Monte Carlo: multi-paths
// of the price and the variance from Mersenne Twister Gaussians, two per
// step (price factor first), stepped with the process's quadratic-exponential
// scheme (Andersen 2008), each priced by the discounted payoff of the price
// path's last value. A fixed sample count or an absolute tolerance with an
// optional cap, as MCEuropeanEngine; the value and its standard error.

#include <memory>

#include "methods/montecarlo/multipath.hpp"
#include "pricingengines/vanilla/mceuropeanengine.hpp"
#include "pricingengines/vanilla/mcvanillaengine.hpp"
#include "processes/hestonprocess.hpp"

namespace kestrone {

// The European path pricer on the price path (asset 0) of a multi-path.
class EuropeanHestonPathPricer {
  public:
    // "strike less than zero not allowed" for a negative or NaN strike,
    // "strike ({}) must be finite" for an infinite one.
    EuropeanHestonPathPricer(OptionType type, double strike, double discount) : pricer_(type, strike, discount) {}

    double value(const MultiPath& path) const { return pricer_.value(path[0]); }

  private:
    EuropeanPathPricer pricer_;
};

class MCEuropeanHestonEngine final : public MCVanillaEngine {
  public:
    // "number of steps not given", "number of steps overspecified", "number
    // of samples already set", the core's checks, then "absolute tolerance
    // ({}) must be positive". Observes the process.
    MCEuropeanHestonEngine(std::shared_ptr<HestonProcess> process, const McEngineSettings& settings);

    // The European checks, the process's five values as `HestonModel`
    // tests them ("{}: invalid value"), the spot, the grid on the process's
    // clock, the risk-free discount at the last grid time, the strike, then
    // the simulation. A variance scheme the process cannot step fails with
    // its message.
    void calculate() override;

    const std::shared_ptr<HestonProcess>& process() const noexcept { return process_; }

  private:
    std::shared_ptr<HestonProcess> process_;
    // Whether the process's values have passed `HestonModel`'s tests.
    bool parameters_checked_ = false;
};

}  // namespace kestrone
