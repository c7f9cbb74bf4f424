/*
 * Out-of-line helpers of the simulation loop: the memory and cap failures, the store reservation,
 * the batch-size rule, and the settings check run before a model is built.
 */
#include "methods/montecarlo/mcsimulation.hpp"

#include <algorithm>
#include <limits>
#include <new>
#include <stdexcept>

#include "errors.hpp"

namespace kestrone {

void detail::fail_sample_memory(std::uint64_t samples) {
    KS_FAIL("not enough memory for {} Monte Carlo samples", samples);
}

void detail::reserve_samples(GeneralStatistics& statistics, std::uint64_t total) {
    // Comparing with max_size first keeps a total too large for size_t from being cut short by the
    // cast; both allocation exceptions end in the same failure.
    if (total > statistics.max_size()) fail_sample_memory(total);
    try {
        statistics.reserve(static_cast<std::size_t>(total));
    } catch (const std::bad_alloc&) {
        fail_sample_memory(total);
    } catch (const std::length_error&) {
        fail_sample_memory(total);
    }
}

std::uint64_t detail::next_batch(std::uint64_t n, double error, double tolerance, std::uint64_t max_samples) {
    constexpr double floor = 1023.0;
    // 2^64, the first double past every count.
    constexpr double count_limit = 18446744073709551616.0;
    double next = error * error;
    next /= tolerance;
    next /= tolerance;
    // For n = 1023, error 0.02 and tolerance 0.01: 4 x 1023 x 0.8 - 1023 = 2250.6, truncated to a
    // batch of 2250.
    next *= static_cast<double>(n);
    next *= 0.8;
    next -= static_cast<double>(n);
    // The negated test also turns a NaN into the floor.
    if (!(next >= floor)) next = floor;
    const std::uint64_t batch =
        next >= count_limit ? std::numeric_limits<std::uint64_t>::max() : static_cast<std::uint64_t>(next);
    // Callers fail before this once n reaches the cap, so the subtraction cannot wrap.
    return std::min(batch, max_samples - n);
}

void detail::fail_max_samples(std::uint64_t max_samples, double error, double tolerance) {
    KS_FAIL("max number of samples ({}) reached, while error ({}) is still above tolerance ({})", max_samples, error,
            tolerance);
}

void McSimulation::check(const McSimulationSettings& settings) {
    KS_REQUIRE(settings.required_tolerance.has_value() || settings.required_samples.has_value(),
               "neither tolerance nor number of samples set");
    KS_REQUIRE(!settings.control_variate, "control variate not supported");
}

}  // namespace kestrone
