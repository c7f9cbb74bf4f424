/*
 * Supplies the bootstrap's starting guess and search bracket for one node of a hazard-rate or
 * survival-probability curve, each checking the node index against the times and values first. A
 * warm call (valid earlier solution) reuses or scales the stored values, and a cold call derives
 * them from earlier nodes.
 */
#include "termstructures/credit/probabilitytraits.hpp"

#include <cmath>

namespace kestrone {

double HazardRate::guess(std::size_t i, std::span<const double> times, std::span<const double> data, bool valid) {
    detail::check_node(i, times, data);
    if (valid) return data[i];
    // Cold, node 1 starts at 1% a year and each later node at the rate just solved before it.
    return i == 1 ? 0.01 : data[i - 1];
}

double HazardRate::min_value_after(std::size_t i, std::span<const double> times, std::span<const double> data,
                                   bool valid) {
    detail::check_node(i, times, data);
    // Warm, the floor is half the smallest stored rate, e.g. rates 0.02 and 0.03 give 0.01.
    return valid ? detail::min_skipping_nan(data) / 2.0 : std::numeric_limits<double>::epsilon();
}

double HazardRate::max_value_after(std::size_t i, std::span<const double> times, std::span<const double> data,
                                   bool valid) {
    detail::check_node(i, times, data);
    return valid ? 2.0 * detail::max_skipping_nan(data) : 1.0;
}

double SurvivalProbability::guess(std::size_t i, std::span<const double> times, std::span<const double> data,
                                  bool valid) {
    detail::check_node(i, times, data);
    if (valid) return data[i];
    if (i == 1) return 1.0 / (1.0 + 0.01 * 0.25);
    // Carries the last segment's flat hazard on, e.g. survivals 1 and 0.99 at times 0 and 1 give
    // about 0.01005, so node 2 at time 2 starts near 0.9801.
    const double hazard = std::log(data[i - 2] / data[i - 1]) / (times[i - 1] - times[i - 2]);
    return data[i - 1] * std::exp(-hazard * (times[i] - times[i - 1]));
}

double SurvivalProbability::min_value_after(std::size_t i, std::span<const double> times,
                                            std::span<const double> data, bool valid) {
    detail::check_node(i, times, data);
    if (valid) return data.back() / 2.0;
    // The survival after a hazard rate of 1 a year over the new segment.
    return data[i - 1] * std::exp(-(times[i] - times[i - 1]));
}

double SurvivalProbability::max_value_after(std::size_t i, std::span<const double> times,
                                            std::span<const double> data, bool) {
    detail::check_node(i, times, data);
    // Survival cannot rise, so the previous node caps the bracket.
    return data[i - 1];
}

}  // namespace kestrone
