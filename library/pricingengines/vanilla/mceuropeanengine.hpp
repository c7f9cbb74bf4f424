#pragma once
// European vanilla options on a Black-Scholes process by simulation: Monte
// Carlo on Mersenne Twister Gaussians (`MCEuropeanEngine`, with its standard
// error, to a fixed sample count or to an absolute tolerance with an
// optional cap) and quasi-Monte Carlo on Sobol points (`QMCEuropeanEngine`,
// a fixed sample count, no error estimate). Both price every path by its
// discounted payoff at the last grid time; the paths are exact
// log-normal steps of the process (Glasserman, "Monte Carlo Methods in
// Financial Engineering", 2004, section 3.2).
//
// A tolerance run starts with 1023 samples even when `max_samples` is
// smaller (see mcsimulation.hpp). With antithetic on, a sample is the mean
// of a path and its mirror, for the Sobol points too.

#include <memory>
#include <source_location>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "instruments/payoffs.hpp"
#include "instruments/vanillaoption.hpp"
#include "methods/montecarlo/path.hpp"
#include "option.hpp"
#include "pricingengines/vanilla/mcvanillaengine.hpp"
#include "processes/blackscholesprocess.hpp"

namespace kestrone {

// The discounted payoff at the last value of a path.
class EuropeanPathPricer {
  public:
    // "strike less than zero not allowed" for a negative or NaN strike,
    // "strike ({}) must be finite" for an infinite one.
    EuropeanPathPricer(OptionType type, double strike, double discount);

    double value(const Path& path) const { return value_at(path.back()); }
    // max(w (S - K), 0) times the discount, w = -1 for a put; a NaN price
    // stays NaN.
    double value_at(double price) const {
        const double f = type_ == OptionType::Put ? strike_ - price : price - strike_;
        return positive_part(f) * discount_;
    }

  private:
    // f < 0 ? 0 : f. Near the money the sign of f is a coin toss, and a
    // mispredicted branch costs more than the rest of a one-step path's
    // pricing: maxsd(0, f), which is 0 > f ? 0 : f exactly (NaN and -0.0
    // passed through), needs none.
    static double positive_part(double f) {
#if defined(__SSE2__)
        return _mm_cvtsd_f64(_mm_max_sd(_mm_setzero_pd(), _mm_set_sd(f)));
#else
        return f < 0.0 ? 0.0 : f;
#endif
    }

    double discount_;
    double strike_;
    OptionType type_;
};

// The checks of a European simulation, located at the caller: "no exercise
// given", "not an European option", "no payoff given", "non-plain payoff
// given". Returns the payoff.
const PlainVanillaPayoff& european_payoff(const OneAssetOptionArguments& arguments,
                                          std::source_location where = std::source_location::current());

class MCEuropeanEngine final : public MCVanillaEngine {
  public:
    // "number of steps not given", "number of steps overspecified", "number
    // of samples already set", the core's checks, then "absolute tolerance
    // ({}) must be positive". Observes the process.
    MCEuropeanEngine(std::shared_ptr<BlackScholesProcess> process, const McEngineSettings& settings);

    // The European checks, the grid, the risk-free discount at the last grid
    // time (not extrapolated), the strike, then the simulation: the NPV,
    // then the error estimate ("sample number <= 1: insufficient" for one
    // sample, after the NPV is written).
    void calculate() override;

    const std::shared_ptr<BlackScholesProcess>& process() const noexcept { return process_; }

  private:
    std::shared_ptr<BlackScholesProcess> process_;
};

class QMCEuropeanEngine final : public MCVanillaEngine {
  public:
    // "number of steps not given", "number of steps overspecified", "number
    // of samples already set", "chosen random generator policy does not
    // allow an error estimate", "sample count exceeds random generator
    // period" (above 2^32 - 1), "QMC requires positive fixed samples", "QMC
    // requires positive steps", "QMC does not support max_samples". The seed
    // has no effect on the points. Observes the process.
    QMCEuropeanEngine(std::shared_ptr<BlackScholesProcess> process, const McEngineSettings& settings);

    // As MCEuropeanEngine, on Sobol points ("unsupported Sobol dimension {}"
    // above 21200 steps), writing the NPV alone.
    void calculate() override;

    const std::shared_ptr<BlackScholesProcess>& process() const noexcept { return process_; }

  private:
    std::shared_ptr<BlackScholesProcess> process_;
};

}  // namespace kestrone
