/*
 * Supplies the iterative bootstrap with a starting guess and a solver bracket for each node, for
 * zero and year-on-year inflation rates and for year-on-year optionlet volatilities. With valid
 * data the rate traits reuse the node's value and bounds taken from the data; cold, they start
 * from fixed values.
 */
#include "termstructures/inflation/inflationtraits.hpp"

#include <algorithm>

namespace kestrone {

double ZeroInflationTraits::guess(std::size_t i, std::span<const double> times, std::span<const double> data,
                                  bool valid) {
    detail::check_node(i, times, data);
    return valid ? data[i] : 0.02;
}

double ZeroInflationTraits::min_value_after(std::size_t i, std::span<const double> times,
                                            std::span<const double> data, bool valid) {
    detail::check_node(i, times, data);
    // Cold, the rate bracket is [-0.5, 0.5]; `widen_cold_bracket` in the header can grow it up to
    // [-1 + 2^-9, 128].
    return valid ? detail::rate_floor(data) : -0.5;
}

double ZeroInflationTraits::max_value_after(std::size_t i, std::span<const double> times,
                                            std::span<const double> data, bool valid) {
    detail::check_node(i, times, data);
    return valid ? detail::rate_cap(data) : 0.5;
}

double YoYOptionletVolatilityTraits::guess(std::size_t i, std::span<const double> times,
                                           std::span<const double> data, bool valid) {
    detail::check_node(i, times, data);
    if (valid) return data[i];
    // Cold, only the first pillar (i == 1) starts at 0.002; later pillars start at 0.
    return i == 1 ? 0.002 : 0.0;
}

double YoYOptionletVolatilityTraits::min_value_after(std::size_t i, std::span<const double> times,
                                                     std::span<const double> data, bool) {
    detail::check_node(i, times, data);
    // The bracket ignores `valid` and follows the previous node. For example, data[i - 1] = 0.015
    // gives [max(-0.005, 0), 0.035] = [0, 0.035].
    return std::max(data[i - 1] - 0.02, 0.0);
}

double YoYOptionletVolatilityTraits::max_value_after(std::size_t i, std::span<const double> times,
                                                     std::span<const double> data, bool) {
    detail::check_node(i, times, data);
    return data[i - 1] + 0.02;
}

}  // namespace kestrone
