/*
 * Prices European options by simulation through one shared routine. Each engine's constructor
 * checks its settings before the `MCVanillaEngine` core sees them, and each `calculate` calls
 * `simulate_european` with its own Gaussian policy. That routine checks the arguments through
 * `european_payoff`, builds the grid and discounts from the last grid time. It then prices each
 * path with an `EuropeanPathPricer` and runs the simulation loop, which writes the NPV and, for
 * the pseudo-random engine only, the error estimate.
 */
#include "pricingengines/vanilla/mceuropeanengine.hpp"

#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

#include "errors.hpp"
#include "math/randomnumbers/lowdiscrepancy.hpp"
#include "math/randomnumbers/rngtraits.hpp"

namespace kestrone {

namespace {

constexpr std::uint64_t sobol_period = 4294967295u;

// The checks run in this order, and an absent optional passes the tests that are about its value:
// a missing sample count gets past the period check and fails on the next one.
const McEngineSettings& checked_qmc_settings(const McEngineSettings& settings) {
    checked_mc_settings(settings);
    KS_REQUIRE(!settings.required_tolerance, "chosen random generator policy does not allow an error estimate");
    KS_REQUIRE(!(settings.required_samples && *settings.required_samples > sobol_period),
               "sample count exceeds random generator period");
    KS_REQUIRE(settings.required_samples && *settings.required_samples != 0, "QMC requires positive fixed samples");
    // `checked_mc_settings` has made sure that exactly one of the two is set, so this reads the
    // one that is present.
    const std::uint64_t steps = settings.time_steps ? *settings.time_steps : *settings.time_steps_per_year;
    KS_REQUIRE(steps != 0, "QMC requires positive steps");
    KS_REQUIRE(!settings.max_samples, "QMC does not support max_samples");
    return settings;
}

// What the core of the QMC engine gets: the steps, samples, seed and
// antithetic flag, no tolerance and no cap.
McEngineSettings qmc_core_settings(const McEngineSettings& settings) {
    McEngineSettings core = settings;
    core.required_tolerance.reset();
    core.max_samples.reset();
    return core;
}

// The one calculation of both engines, which differ in the policy of their
// Gaussian sequences and whether they report the error estimate.
template <class Policy>
void simulate_european(const MCVanillaEngine& core, const std::shared_ptr<BlackScholesProcess>& process,
                       const OneAssetOptionArguments& arguments, OneAssetOptionResults& results,
                       bool error_estimate, std::source_location where) {
    // This order decides which error a bad call reports: the payoff checks first, then the spot,
    // the grid and the discount without extrapolation, and the strike last, inside the pricer's
    // constructor.
    const PlainVanillaPayoff& payoff = european_payoff(arguments, where);
    require_simulable_spot(process->x0());
    TimeGrid grid = core.time_grid(*process);
    const double discount = process->risk_free_rate()->discount(grid.back(), false);
    const EuropeanPathPricer pricer(payoff.option_type(), payoff.strike(), discount);
    // The grid is moved into the generator only after the discount has read its last time.
    auto generator = core.path_generator<Policy>(process, std::move(grid), core.settings().seed);
    McSimulation::calculate(core.simulation_settings(), std::move(generator), pricer, results.instrument,
                            error_estimate);
}

}  // namespace

EuropeanPathPricer::EuropeanPathPricer(OptionType type, double strike, double discount)
    : discount_(discount), strike_(strike), type_(type) {
    // A NaN strike fails here too, since NaN >= 0 is false.
    KS_REQUIRE(strike >= 0.0, "strike less than zero not allowed");
    // An infinite strike would price to inf with a NaN error estimate.
    KS_REQUIRE(strike < std::numeric_limits<double>::infinity(), "strike ({}) must be finite", strike);
}

const PlainVanillaPayoff& european_payoff(const OneAssetOptionArguments& arguments, std::source_location where) {
    if (arguments.exercise == nullptr) fail_at(where, "no exercise given");
    if (arguments.exercise->kind() != ExerciseType::European) fail_at(where, "not an European option");
    if (arguments.payoff == nullptr) fail_at(where, "no payoff given");
    // The cast rejects any payoff that is not a `PlainVanillaPayoff` or derived from one; each
    // failure is reported at `where`, the caller's location.
    const auto* payoff = dynamic_cast<const PlainVanillaPayoff*>(arguments.payoff.get());
    if (payoff == nullptr) fail_at(where, "non-plain payoff given");
    return *payoff;
}

MCEuropeanEngine::MCEuropeanEngine(std::shared_ptr<BlackScholesProcess> process, const McEngineSettings& settings)
    : MCVanillaEngine(checked_mc_settings(settings), false, false), process_(std::move(process)) {
    KS_STOP_UNLESS(process_ != nullptr, "the Monte Carlo European engine needs a process");
    observe(process_->observable());
}

void MCEuropeanEngine::calculate() {
    simulate_european<PseudoRandom>(*this, process_, arguments_, results_, true, std::source_location::current());
}

QMCEuropeanEngine::QMCEuropeanEngine(std::shared_ptr<BlackScholesProcess> process, const McEngineSettings& settings)
    : MCVanillaEngine(qmc_core_settings(checked_qmc_settings(settings)), false, false),
      process_(std::move(process)) {
    KS_STOP_UNLESS(process_ != nullptr, "the quasi-Monte Carlo European engine needs a process");
    observe(process_->observable());
}

void QMCEuropeanEngine::calculate() {
    // Passes false, so only the NPV is written for the Sobol run.
    simulate_european<LowDiscrepancy>(*this, process_, arguments_, results_, false,
                                      std::source_location::current());
}

}  // namespace kestrone
