/*
 * Prices American options by least-squares Monte Carlo. `AmericanPathPricer` turns spot paths into
 * the scaled state S / K, the exercise values and a regression basis, and
 * `MCAmericanEngine::calculate` wraps it in a Longstaff-Schwartz pricer over one grid. That pricer
 * stores the paths of a calibration run and fits its exercise rule from them. Only then does it
 * value a pricing run with another seed, and the exercise indicators of that run give the exercise
 * probability.
 */
#include "pricingengines/vanilla/mcamericanengine.hpp"

#include <any>
#include <cmath>
#include <utility>

#include "errors.hpp"
#include "math/comparison.hpp"
#include "math/randomnumbers/rngtraits.hpp"

namespace kestrone {

namespace {

constexpr std::uint32_t calibration_seed_offset = 1768237423u;

// Unsigned addition wraps mod 2^32, so a seed near the top of the range maps to a small one. The
// one sum that lands on 0 is replaced, which keeps every non-zero seed's calibration seed off 0.
// Seed 0 stays 0, so both runs draw fresh seeds.
std::uint32_t calibration_seed_of(std::uint32_t seed) {
    if (seed == 0) return 0;
    const std::uint32_t shifted = seed + calibration_seed_offset;
    return shifted == 0 ? calibration_seed_offset : shifted;
}

// The first grid index at or after time t (within the tolerant comparison);
// the last index when t lies beyond the grid.
std::size_t first_index_from(const TimeGrid& grid, double t) {
    // Example: on the grid 0, 0.25, 0.5, 0.75, 1, a time of 0.3 stops at index 2 (0.5), 0.25 plus
    // a rounding error stops at 1, a time of 2 stops at 4, and a time at or before 0 gives 0.
    std::size_t i = 0;
    while (i + 1 < grid.size() && grid[i] < t && !approx_equal(grid[i], t)) ++i;
    return i;
}

}  // namespace

// The scaling divides by the strike, so the engine's check that the strike is finite and positive
// comes before this constructor runs; a zero strike would give an infinite scaling.
AmericanPathPricer::AmericanPathPricer(std::shared_ptr<const Payoff> payoff, std::uint64_t polynomial_order,
                                       std::size_t first_exercise)
    : payoff_(std::move(payoff)),
      scaling_(1.0 / payoff_->strike()),
      polynomial_order_(polynomial_order),
      first_exercise_(first_exercise) {}

double AmericanPathPricer::value(std::span<const double> path, std::size_t t) const {
    if (t < first_exercise_) return 0.0;
    return payoff_->value((path[t] * scaling_) / scaling_);
}

double AmericanPathPricer::state(std::span<const double> path, std::size_t t) const { return path[t] * scaling_; }

std::vector<EarlyExercisePathPricer::BasisFunction> AmericanPathPricer::basis_system() const {
    std::vector<BasisFunction> basis;
    basis.reserve(polynomial_order_ + 2);
    for (std::uint64_t k = 0; k <= polynomial_order_; ++k) {
        basis.emplace_back([k](double x) {
            double power = 1.0;
            for (std::uint64_t i = 0; i < k; ++i) power *= x;
            return power;
        });
    }
    // The lambda holds its own copy of the payoff pointer, so the basis keeps the payoff alive
    // after the path pricer is gone; x / scaling turns the scaled state back into a spot.
    basis.emplace_back([payoff = payoff_, scaling = scaling_](double x) { return payoff->value(x / scaling); });
    return basis;
}

MCAmericanEngine::MCAmericanEngine(std::shared_ptr<BlackScholesProcess> process, const McEngineSettings& settings,
                                   std::optional<std::uint64_t> calibration_samples, std::uint64_t polynomial_order)
    : MCVanillaEngine(checked_mc_settings(settings), false, false),
      process_(std::move(process)),
      calibration_samples_(calibration_samples.value_or(default_calibration_samples)),
      calibration_seed_(calibration_seed_of(settings.seed)),
      polynomial_order_(polynomial_order) {
    KS_STOP_UNLESS(process_ != nullptr, "the Monte Carlo American engine needs a process");
    // The basis has order + 2 functions: the bound keeps that count, and the
    // regression, sensible.
    KS_REQUIRE(polynomial_order <= max_polynomial_order, "polynomial order ({}) must not exceed {}",
               polynomial_order, max_polynomial_order);
    observe(process_->observable());
}

void MCAmericanEngine::calculate() {
    const OneAssetOptionArguments& arguments = arguments_;
    KS_REQUIRE(arguments.exercise != nullptr, "no exercise given");
    const Exercise& exercise = *arguments.exercise;
    KS_REQUIRE(exercise.kind() == ExerciseType::American, "wrong exercise given");
    KS_REQUIRE(!exercise.payoff_at_expiry(), "payoff at expiry not handled");
    KS_REQUIRE(arguments.payoff != nullptr, "no payoff given");
    const double strike = arguments.payoff->strike();
    KS_REQUIRE(std::isfinite(strike) && strike > 0.0,
               "strike ({}) must be positive for the Longstaff-Schwartz regression", strike);

    require_simulable_spot(process_->x0());
    const TimeGrid grid = time_grid(*process_);
    // The earliest date is part of the contract: no exercise before it.
    const std::size_t first_exercise = first_index_from(grid, process_->time(exercise.dates().front()));
    auto exercise_pricer = std::make_shared<const AmericanPathPricer>(arguments.payoff, polynomial_order_,
                                                                      first_exercise);
    auto pricer = std::make_shared<LongstaffSchwartzPathPricer>(grid, std::move(exercise_pricer),
                                                                process_->risk_free_rate());

    const McEngineSettings& config = settings();
    // Both paths of each pair are kept with antithetic on.
    pricer->reserve_calibration(calibration_samples_, config.antithetic ? 2 : 1);
    {
        // The calibration model lives only in this block. Its paths go into the pricer's reserved
        // store, and the model and its generator are destroyed before `calibrate` fits the
        // regression. For any non-zero seed the calibration seed differs from `config.seed`, so
        // the pricing run sees other paths.
        MonteCarloModel calibration(path_generator<PseudoRandom>(process_, grid, calibration_seed_), pricer,
                                    config.antithetic);
        calibration.add_samples(calibration_samples_);
    }
    pricer->calibrate();

    McSimulation::calculate(simulation_settings(), path_generator<PseudoRandom>(process_, grid, config.seed), pricer,
                            results_.instrument, true);
    // The share of priced paths exercised at some date: 3,000 exercised out of 10,000 gives 0.3.
    const double probability = pricer->exercise_indicators().mean();
    results_.instrument.additional_results["exerciseProbability"] = std::make_shared<const std::any>(probability);
}

}  // namespace kestrone
