#include "pricingengines/vanilla/mceuropeanhestonengine.hpp"

#include <utility>

#include "errors.hpp"
#include "math/randomnumbers/rngtraits.hpp"
#include "models/equity/hestonmodel.hpp"

namespace kestrone {

MCEuropeanHestonEngine::MCEuropeanHestonEngine(std::shared_ptr<HestonProcess> process,
                                               const McEngineSettings& settings)
    : MCVanillaEngine(checked_mc_settings(settings), false, false), process_(std::move(process)) {
    KS_STOP_UNLESS(process_ != nullptr, "the Monte Carlo Heston engine needs a process");
    observe(process_->observable());
}

void MCEuropeanHestonEngine::calculate() {
    const PlainVanillaPayoff& payoff = european_payoff(arguments_);
    // The scheme would step any values, a negative sigma or a rho of 2
    // included, into a price of no model at all. The process's values never
    // change, so one passed check holds for every later calculation.
    if (!parameters_checked_) {
        HestonModel::check_parameters(*process_);
        parameters_checked_ = true;
    }
    require_simulable_spot(process_->spot()->value());
    TimeGrid grid = time_grid(*process_);
    const double discount = process_->risk_free_rate()->discount(grid.back(), false);
    const EuropeanHestonPathPricer pricer(payoff.option_type(), payoff.strike(), discount);
    auto generator = multipath_generator<PseudoRandom>(process_, std::move(grid), settings().seed);
    McSimulation::calculate(simulation_settings(), std::move(generator), pricer, results_.instrument, true);
}

}  // namespace kestrone
