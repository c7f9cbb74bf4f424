#pragma once
// Bootstrap traits of default-probability curves: hazard rates, default
// densities and survival probabilities at the nodes. The conventions of the
// yield traits hold (termstructures/bootstraptraits.hpp): node i is at least
// 1, `valid` says the values hold a full earlier solution, and the results
// may be non-finite but never fail. Node 0 sits on the curve's reference
// date.

#include <cmath>
#include <cstddef>
#include <limits>
#include <span>

#include "termstructures/bootstraptraits.hpp"

namespace kestrone {

// Hazard rates. Node 0 repeats node 1. The cold bracket runs from the
// smallest positive double step above zero (machine epsilon) to 100%.
//
// A cold bracket without a root widens upwards, its upper end doubling to
// at most 16 a year, its lower end staying at machine epsilon (a hazard
// rate is positive). With every node at most 16 a year, the survival
// probability stays above zero in doubles over 45 years (e^-720), so the
// engines' logarithms of survival stay finite across the widened search;
// a node above it is a default expected within weeks, which no quote of a
// live contract asks for. A default curve's quote error falls strictly as
// one node rises where the discount factors do not grow over the node's
// segment: the protection leg gains and the premium leg's risky annuity
// loses. Its root is then unique, and the widened cold search finds the
// one a warm solve finds.
struct HazardRate : detail::ReferenceDateNodes<0.01> {
    static constexpr std::size_t max_iterations = 30;
    static constexpr bool mirrors_first_node = true;
    // The upper end of the widest cold bracket, per year.
    static constexpr double widest_cold_rate = 16.0;

    static double guess(std::size_t i, std::span<const double> times, std::span<const double> data, bool valid);
    static double min_value_after(std::size_t i, std::span<const double> times, std::span<const double> data,
                                  bool valid);
    static double max_value_after(std::size_t i, std::span<const double> times, std::span<const double> data,
                                  bool valid);
    static void set_node(std::span<double> data, std::size_t i, double x) noexcept {
        detail::set_node_mirrored(data, i, x);
    }
    static bool widen_cold_bracket(double&, double& x_max) noexcept {
        if (!(x_max < widest_cold_rate)) return false;
        x_max = std::fmin(2.0 * x_max, widest_cold_rate);
        return true;
    }
    static bool within_cold_reach(double x) noexcept {
        return x >= std::numeric_limits<double>::epsilon() && x <= widest_cold_rate;
    }
};

// Default densities, with the constants of hazard rates and their widened
// cold bracket: a density of 16 a year spends all survival within weeks.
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
