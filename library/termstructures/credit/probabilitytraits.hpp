#pragma once
// Bootstrap traits of default-probability curves: hazard rates, default
// densities and survival probabilities at the nodes. The conventions of the
// yield traits hold (termstructures/bootstraptraits.hpp): node i is at least
// 1, `valid` says the values hold a full earlier solution, and the results
// may be non-finite but never fail. Node 0 sits on the curve's reference
// date.

#include <cstddef>
#include <span>

#include "termstructures/bootstraptraits.hpp"

namespace kestrone {

// Hazard rates. Node 0 repeats node 1. The cold bracket runs from the
// smallest positive double step above zero (machine epsilon) to 100%.
struct HazardRate : detail::ReferenceDateNodes<0.01> {
    static constexpr std::size_t max_iterations = 30;
    static constexpr bool mirrors_first_node = true;

    static double guess(std::size_t i, std::span<const double> times, std::span<const double> data, bool valid);
    static double min_value_after(std::size_t i, std::span<const double> times, std::span<const double> data,
                                  bool valid);
    static double max_value_after(std::size_t i, std::span<const double> times, std::span<const double> data,
                                  bool valid);
    static void set_node(std::span<double> data, std::size_t i, double x) noexcept {
        detail::set_node_mirrored(data, i, x);
    }
};

// Default densities, with the constants of hazard rates.
struct DefaultDensity : HazardRate {};

// Survival probabilities. Node 0 stays at 1. The cold guess carries the
// previous segment's flat hazard rate on; the cold bracket runs from the
// survival after a hazard rate of 100% over the new segment up to the
// previous node's survival.
struct SurvivalProbability : detail::ReferenceDateNodes<1.0> {
    static constexpr std::size_t max_iterations = 50;
    static constexpr bool mirrors_first_node = false;

    static double guess(std::size_t i, std::span<const double> times, std::span<const double> data, bool valid);
    static double min_value_after(std::size_t i, std::span<const double> times, std::span<const double> data,
                                  bool valid);
    // The same with or without valid data.
    static double max_value_after(std::size_t i, std::span<const double> times, std::span<const double> data,
                                  bool valid);
    static void set_node(std::span<double> data, std::size_t i, double x) noexcept { data[i] = x; }
};

}  // namespace kestrone
