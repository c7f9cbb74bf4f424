#pragma once
// The Monte Carlo model and the simulation loop of the Monte Carlo engines.
//
// `MonteCarloModel` draws paths from a path generator, prices each with a
// path pricer (held by value, or through a shared pointer when the caller
// reads the pricer again afterwards), optionally averages every path with
// its antithetic partner, and keeps the prices in a `GeneralStatistics`.
// `McSimulation::calculate` runs one model either for a fixed number of
// samples or in batches until the standard error of the mean falls to an
// absolute tolerance, within an optional cap, and writes the mean (and the
// error estimate) into an engine's results.
//
// Batches: the first is always 1023 samples, even when the cap is smaller;
// each further batch aims at 80 % of the count n (error / tolerance)^2 at
// which the error would meet the tolerance, never fewer than 1023 samples
// and never more than the cap leaves. Before every batch (and before a fixed
// run) the sample store is reserved for the new total, so the path loop
// itself allocates nothing; a total whose store cannot be had ends the
// calculation with "not enough memory for {} Monte Carlo samples" instead of
// exhausting memory (a tolerance the error cannot reach, without a cap, asks
// for 2^64 - 1 samples).
//
// PathGenerator: `next(bool antithetic)` returning a Sample of the path type,
// the antithetic draw mirroring the last regular one. PathPricer: `value` of
// that path type, returning the price (NaN is refused by the store).

#include <cstdint>
#include <limits>
#include <optional>
#include <utility>

#include "math/statistics/generalstatistics.hpp"
#include "pricingengine.hpp"

namespace kestrone {

namespace detail {

// Reserves the store for `total` samples, or fails with "not enough memory
// for {} Monte Carlo samples" when their byte size overflows or they cannot
// be allocated.
void reserve_samples(GeneralStatistics& statistics, std::uint64_t total);
// "not enough memory for {} Monte Carlo samples", for every store of
// samples or paths that cannot be had.
[[noreturn]] void fail_sample_memory(std::uint64_t samples);
// The next batch after n samples with the given error, within the cap.
std::uint64_t next_batch(std::uint64_t n, double error, double tolerance, std::uint64_t max_samples);
// "max number of samples ({}) reached, while error ({}) is still above
// tolerance ({})".
[[noreturn]] void fail_max_samples(std::uint64_t max_samples, double error, double tolerance);

template <class Pricer, class P>
double price_path(Pricer& pricer, const P& path) {
    if constexpr (requires { pricer->value(path); })
        return pricer->value(path);
    else
        return pricer.value(path);
}

}  // namespace detail

template <class PathGenerator, class PathPricer>
class MonteCarloModel {
  public:
    MonteCarloModel(PathGenerator path_generator, PathPricer path_pricer, bool antithetic)
        : path_generator_(std::move(path_generator)), path_pricer_(std::move(path_pricer)), antithetic_(antithetic) {}

    // Draws and stores n samples, each the price of a regular path (with
    // antithetic on, the mean of it and its partner's) weighted as the
    // regular path. A failure ends the batch; the samples stored so far stay.
    void add_samples(std::uint64_t n) {
        const std::uint64_t stored = statistics_.samples();
        const std::uint64_t room = std::numeric_limits<std::uint64_t>::max() - stored;
        detail::reserve_samples(statistics_, n > room ? std::numeric_limits<std::uint64_t>::max() : stored + n);
        for (std::uint64_t k = 0; k < n; ++k) {
            const auto& path = path_generator_.next(false);
            // The generator refills the same sample for the partner.
            const double weight = path.weight;
            double price = detail::price_path(path_pricer_, path.value);
            if (antithetic_) {
                const auto& partner = path_generator_.next(true);
                price = (price + detail::price_path(path_pricer_, partner.value)) * 0.5;
            }
            statistics_.add(price, weight);
        }
    }

    // Batches until the error estimate is at most `tolerance` (a NaN error
    // or tolerance stops after the first), then the mean. Without a cap the
    // count is bounded only by the store.
    double value_with_tolerance(double tolerance, std::optional<std::uint64_t> max_samples) {
        const std::uint64_t cap = max_samples.value_or(std::numeric_limits<std::uint64_t>::max());
        add_samples(first_batch);
        std::uint64_t n = statistics_.samples();
        double error = statistics_.error_estimate();
        while (error > tolerance) {
            if (n >= cap) detail::fail_max_samples(cap, error, tolerance);
            const std::uint64_t next = detail::next_batch(n, error, tolerance, cap);
            add_samples(next);
            n += next;
            error = statistics_.error_estimate();
        }
        return statistics_.mean();
    }

    // `samples` samples, then the mean ("empty sample set" for 0).
    double value_with_samples(std::uint64_t samples) {
        add_samples(samples);
        return statistics_.mean();
    }

    const GeneralStatistics& sample_accumulator() const noexcept { return statistics_; }
    PathGenerator& path_generator() noexcept { return path_generator_; }
    PathPricer& path_pricer() noexcept { return path_pricer_; }

    static constexpr std::uint64_t first_batch = 1023;

  private:
    PathGenerator path_generator_;
    PathPricer path_pricer_;
    GeneralStatistics statistics_;
    bool antithetic_;
};

// What the simulation loop reads from an engine.
struct McSimulationSettings {
    std::optional<std::uint64_t> required_samples;
    std::optional<std::uint64_t> max_samples;
    std::optional<double> required_tolerance;
    bool antithetic = false;
    bool control_variate = false;
};

struct McSimulation {
    // "neither tolerance nor number of samples set", then "control variate
    // not supported".
    static void check(const McSimulationSettings& settings);

    // Runs a model of the generator and pricer to the tolerance when one is
    // set (it decides when both are), else for the required samples; writes
    // the mean as the NPV, then, when `error_estimate`, the error estimate,
    // whose failure (a single sample) comes after the NPV is written.
    template <class PathGenerator, class PathPricer>
    static void calculate(const McSimulationSettings& settings, PathGenerator path_generator,
                          PathPricer path_pricer, InstrumentResults& results, bool error_estimate) {
        check(settings);
        // Nothing here looks at the sequence generator: let it draw ahead.
        if constexpr (requires { path_generator.draw_ahead(); }) path_generator.draw_ahead();
        MonteCarloModel<PathGenerator, PathPricer> model(std::move(path_generator), std::move(path_pricer),
                                                         settings.antithetic);
        results.npv = settings.required_tolerance
                          ? model.value_with_tolerance(*settings.required_tolerance, settings.max_samples)
                          : model.value_with_samples(*settings.required_samples);
        if (error_estimate) results.error_estimate = model.sample_accumulator().error_estimate();
    }
};

}  // namespace kestrone
