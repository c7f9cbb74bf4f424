/*
 * Out-of-line parts of the Black-Scholes and Heston step forms: each constructor registers a stale
 * watch with the process's observable and only reserves room, and `read_terms` fills the per-step
 * terms and start value, then clears the watch.
 */
#include "methods/montecarlo/pathsteps.hpp"

namespace kestrone {

std::shared_ptr<MarketWatch> MarketWatch::watching(Observable& observable) {
    auto watch = std::make_shared<MarketWatch>();
    // The watch is returned stale, so the first fill of a new step form goes through `evolve` and
    // reads the terms afterwards.
    observable.register_observer(watch);
    return watch;
}

OneFactorSteps<BlackScholesProcess>::OneFactorSteps(const BlackScholesProcess& process, const TimeGrid& grid)
    : watch_(MarketWatch::watching(process.observable())) {
    terms_.reserve(grid.dt().size());
}

void OneFactorSteps<BlackScholesProcess>::read_terms(const BlackScholesProcess& process, const TimeGrid& grid) {
    terms_.clear();
    for (std::size_t i = 0; i < grid.dt().size(); ++i)
        terms_.push_back(process.step_terms(grid.times()[i], grid.dt()[i]));
    x0_ = process.x0();
    // This is cleared only after every term is read, so a throw above leaves the watch stale and
    // the next fill retries.
    watch_->stale = false;
}

MultiFactorSteps<HestonProcess>::MultiFactorSteps(const HestonProcess& process, const TimeGrid& grid)
    : watch_(MarketWatch::watching(process.observable())) {
    constant_index_.reserve(grid.dt().size());
    drift_.reserve(grid.dt().size());
}

void MultiFactorSteps<HestonProcess>::read_terms(const HestonProcess& process, const TimeGrid& grid) {
    constants_.clear();
    constant_index_.clear();
    drift_.clear();
    const std::vector<double>& dt = grid.dt();
    for (std::size_t i = 0; i < dt.size(); ++i) {
        // A regular grid has one step length; a run of equal lengths shares
        // one set.
        if (i == 0 || dt[i] != dt[i - 1]) constants_.push_back(process.step_constants(dt[i]));
        // For dt = {0.5, 0.5, 0.25} this gives two constant sets and indices {0, 0, 1}.
        constant_index_.push_back(constants_.size() - 1);
        drift_.push_back(process.step_drift(grid.times()[i], dt[i]));
    }
    spot_ = process.spot()->value();
    watch_->stale = false;
}

}  // namespace kestrone
