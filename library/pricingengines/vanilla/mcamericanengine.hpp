#pragma once
// American vanilla options on a Black-Scholes process by least-squares Monte
// Carlo (Longstaff and Schwartz 2001). A calculation runs two simulations on
// one grid: a calibration run whose paths only feed the regression, and a
// pricing run with a different seed that values fresh paths under the
// calibrated exercise rule, to a fixed sample count or to an absolute
// tolerance. Exercise is possible at the grid times from the first one at or
// after the exercise's earliest date (never at time 0) up to expiry, so the
// value is that of the Bermudan option on the grid, biased low by the
// regression. Results: the value, its standard error and
// "exerciseProbability", the share of priced paths exercised at all.
//
// The regression runs in x = S / K on the monomials 1, x, ..., x^order and
// the payoff in x; the strike must be finite and positive.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "instruments/payoffs.hpp"
#include "methods/montecarlo/longstaffschwartzpathpricer.hpp"
#include "pricingengines/vanilla/mcvanillaengine.hpp"
#include "processes/blackscholesprocess.hpp"

namespace kestrone {

// The exercise of a one-asset payoff along a path of spot prices.
class AmericanPathPricer final : public EarlyExercisePathPricer {
  public:
    // Exercise at time indices from `first_exercise` on. The scaling is
    // 1 / strike; nothing is checked.
    AmericanPathPricer(std::shared_ptr<const Payoff> payoff, std::uint64_t polynomial_order,
                       std::size_t first_exercise = 0);

    // The payoff at (x_t scaling) / scaling; 0 before the first exercise
    // index.
    double value(std::span<const double> path, std::size_t t) const override;
    // x_t scaling.
    double state(std::span<const double> path, std::size_t t) const override;
    // x^0 ... x^order, each by successive multiplications from 1.0, then the
    // payoff at x / scaling: order + 2 functions.
    std::vector<BasisFunction> basis_system() const override;

  private:
    std::shared_ptr<const Payoff> payoff_;
    double scaling_;
    std::uint64_t polynomial_order_;
    std::size_t first_exercise_;
};

class MCAmericanEngine final : public MCVanillaEngine {
  public:
    static constexpr std::uint64_t default_calibration_samples = 2048;
    static constexpr std::uint64_t max_polynomial_order = 100;

    // "number of steps not given", "number of steps overspecified", "number
    // of samples already set", the core's checks, "absolute tolerance ({})
    // must be positive", then "polynomial order ({}) must not exceed 100".
    // Absent calibration samples are 2048. Observes the process.
    MCAmericanEngine(std::shared_ptr<BlackScholesProcess> process, const McEngineSettings& settings,
                     std::optional<std::uint64_t> calibration_samples = std::nullopt,
                     std::uint64_t polynomial_order = 2);

    // Checks, in this order: "no exercise given", "wrong exercise given" (not
    // American), "payoff at expiry not handled", "no payoff given", "strike
    // ({}) must be positive for the Longstaff-Schwartz regression"; then the
    // grid, the calibration run (its paths kept in one block: "not enough
    // memory for {} Monte Carlo samples" when they cannot be), the
    // regression and the pricing run. "exerciseProbability" is written only
    // when everything succeeded.
    void calculate() override;

    const std::shared_ptr<BlackScholesProcess>& process() const noexcept { return process_; }
    std::uint64_t calibration_samples() const noexcept { return calibration_samples_; }
    // (seed + 1768237423) mod 2^32 for a non-zero seed, except that a sum
    // of 0 (which would mean "any seed") gives 1768237423, the one value no
    // other seed maps to; 0 for seed 0.
    std::uint32_t calibration_seed() const noexcept { return calibration_seed_; }
    std::uint64_t polynomial_order() const noexcept { return polynomial_order_; }

  private:
    std::shared_ptr<BlackScholesProcess> process_;
    std::uint64_t calibration_samples_;
    std::uint32_t calibration_seed_;
    std::uint64_t polynomial_order_;
};

}  // namespace kestrone
