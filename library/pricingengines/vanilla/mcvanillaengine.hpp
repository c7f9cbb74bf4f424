#pragma once
// What the Monte Carlo engines of one-asset vanilla options share: their
// settings and the checks on them, the time grid from the process's
// reference time to the option's last exercise date, the path generators of
// a calculation and the settings of the simulation loop.
//
// An engine builds everything of a simulation inside `calculate` from its
// settings: every calculation starts its generators from the seed (seed 0
// takes a fresh seed from the seed generator at every calculation) and
// nothing carries over from one calculation to the next.

#include <cstdint>
#include <memory>
#include <optional>
#include <source_location>
#include <utility>

#include "instruments/vanillaoption.hpp"
#include "math/timegrid.hpp"
#include "methods/montecarlo/mcsimulation.hpp"
#include "methods/montecarlo/multipathgenerator.hpp"
#include "methods/montecarlo/pathgenerator.hpp"
#include "pricingengine.hpp"
#include "stochasticprocess.hpp"

namespace kestrone {

struct McEngineSettings {
    std::optional<std::uint64_t> time_steps, time_steps_per_year, required_samples, max_samples;
    std::optional<double> required_tolerance;
    std::uint32_t seed = 0;
    bool antithetic = false;
};

// Every simulated step multiplies the spot by a positive factor, so a
// negative start would price a mirrored market without complaint, and a NaN
// one would answer NaN: "underlying ({}) must be finite and non-negative".
void require_simulable_spot(double spot);

class MCVanillaEngine : public GenericEngine<OneAssetOptionArguments, OneAssetOptionResults> {
  public:
    const McEngineSettings& settings() const noexcept { return settings_; }
    bool brownian_bridge() const noexcept { return brownian_bridge_; }
    bool control_variate() const noexcept { return control_variate_; }
    McSimulationSettings simulation_settings() const;

    // From 0 to the process time of the last exercise date in the
    // configured steps: the time steps, or else trunc(time steps per year x
    // t), at least 1. "no exercise given" without an exercise; the grid
    // refuses a time that is not positive ("negative times not allowed") and
    // more than 10,000,000 steps.
    TimeGrid time_grid(const StochasticProcess1D& process) const;
    TimeGrid time_grid(const StochasticProcess& process) const;

    // The path generator of a calculation over the policy's Gaussian
    // sequences of the grid's dimension (times the process's factors), with
    // the seed given.
    template <class Policy, class Process>
    PathGenerator<typename Policy::rsg_type, Process> path_generator(std::shared_ptr<Process> process,
                                                                      TimeGrid grid, std::uint32_t seed) const {
        auto sequences = Policy::make_sequence_generator(grid.size() - 1, seed);
        return {std::move(process), std::move(grid), std::move(sequences), brownian_bridge_};
    }
    template <class Policy, class Process>
    MultiPathGenerator<typename Policy::rsg_type, Process> multipath_generator(std::shared_ptr<Process> process,
                                                                                TimeGrid grid,
                                                                                std::uint32_t seed) const {
        auto sequences = Policy::make_sequence_generator(process->factors() * (grid.size() - 1), seed);
        return {std::move(process), std::move(grid), std::move(sequences), brownian_bridge_};
    }

  protected:
    // Checks, in this order: "both time steps and time steps per year were
    // provided", "timeSteps must be positive, 0 not allowed",
    // "timeStepsPerYear must be positive, 0 not allowed", "no time steps
    // provided"; then a required tolerance that is not positive (NaN
    // included: the loop's comparison would end it at once as a success;
    // zero or below can never be met) fails with "absolute tolerance ({})
    // must be positive". +inf passes and runs one batch.
    MCVanillaEngine(const McEngineSettings& settings, bool brownian_bridge, bool control_variate);

    // Registers the engine with the process; the engines call it once every
    // check has passed, so that a failed construction registers nothing.
    void observe(Observable& process_observable);

  private:
    TimeGrid grid_to(double t) const;

    McEngineSettings settings_;
    bool brownian_bridge_;
    bool control_variate_;
};

// The checks that every pseudo-random engine makes before its core's, located
// at the engine's constructor: "number of steps not given", "number of steps
// overspecified", "number of samples already set". Returns the settings.
const McEngineSettings& checked_mc_settings(const McEngineSettings& settings,
                                            std::source_location where = std::source_location::current());

}  // namespace kestrone
