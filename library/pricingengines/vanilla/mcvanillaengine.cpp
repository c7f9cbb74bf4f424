/*
 * Holds the shared core of the Monte Carlo vanilla engines. The constructor validates the step and
 * tolerance settings once, and `checked_mc_settings` runs the engines' earlier checks at their
 * call site. At calculation time `time_grid` turns the exercise's last date into a grid, and
 * `simulation_settings` repackages the settings for the simulation loop.
 */
#include "pricingengines/vanilla/mcvanillaengine.hpp"

#include <cmath>
#include <limits>

#include "errors.hpp"

namespace kestrone {

MCVanillaEngine::MCVanillaEngine(const McEngineSettings& settings, bool brownian_bridge, bool control_variate)
    : settings_(settings), brownian_bridge_(brownian_bridge), control_variate_(control_variate) {
    // Exactly one of the two step settings must be set and non-zero; these branches fail on both,
    // on a zero and on neither.
    if (settings.time_steps) {
        KS_REQUIRE(!settings.time_steps_per_year, "both time steps and time steps per year were provided");
        KS_REQUIRE(*settings.time_steps != 0, "timeSteps must be positive, 0 not allowed");
    } else if (settings.time_steps_per_year) {
        KS_REQUIRE(*settings.time_steps_per_year != 0, "timeStepsPerYear must be positive, 0 not allowed");
    } else {
        KS_FAIL("no time steps provided");
    }
    if (settings.required_tolerance)
        KS_REQUIRE(*settings.required_tolerance > 0.0, "absolute tolerance ({}) must be positive",
                   *settings.required_tolerance);
}

void require_simulable_spot(double spot) {
    KS_REQUIRE(std::isfinite(spot) && spot >= 0.0, "underlying ({}) must be finite and non-negative", spot);
}

void MCVanillaEngine::observe(Observable& process_observable) { process_observable.register_observer(observer()); }

McSimulationSettings MCVanillaEngine::simulation_settings() const {
    // The control-variate flag comes from the constructor argument; the seed is not part of this
    // and goes to the generators instead.
    return McSimulationSettings{settings_.required_samples, settings_.max_samples, settings_.required_tolerance,
                                settings_.antithetic, control_variate_};
}

TimeGrid MCVanillaEngine::time_grid(const StochasticProcess1D& process) const {
    KS_REQUIRE(arguments_.exercise != nullptr, "no exercise given");
    return grid_to(process.time(arguments_.exercise->last_date()));
}

TimeGrid MCVanillaEngine::time_grid(const StochasticProcess& process) const {
    KS_REQUIRE(arguments_.exercise != nullptr, "no exercise given");
    return grid_to(process.time(arguments_.exercise->last_date()));
}

TimeGrid MCVanillaEngine::grid_to(double t) const {
    std::uint64_t steps;
    if (settings_.time_steps) {
        steps = *settings_.time_steps;
    } else if (settings_.time_steps_per_year) {
        // Truncated toward zero and saturated at the bounds of the count.
        constexpr double count_limit = 18446744073709551616.0;
        // Example: 52 steps per year over t = 0.5 gives 26 steps, and over t = 0.01 gives 0.52 and
        // so 1 step. A NaN count fails `count >= 1` and also gives 1. Counts at or beyond 2^64
        // saturate instead of overflowing the cast.
        const double count = static_cast<double>(*settings_.time_steps_per_year) * t;
        if (!(count >= 1.0))
            steps = 1;
        else if (count >= count_limit)
            steps = std::numeric_limits<std::uint64_t>::max();
        else
            steps = static_cast<std::uint64_t>(count);
    } else {
        KS_FAIL("time steps not specified");
    }
    return TimeGrid(t, steps);
}

const McEngineSettings& checked_mc_settings(const McEngineSettings& settings, std::source_location where) {
    if (!settings.time_steps && !settings.time_steps_per_year) fail_at(where, "number of steps not given");
    if (settings.time_steps && settings.time_steps_per_year) fail_at(where, "number of steps overspecified");
    // A fixed sample count and a tolerance exclude each other.
    if (settings.required_samples && settings.required_tolerance) fail_at(where, "number of samples already set");
    return settings;
}

}  // namespace kestrone
