/*
 * Finds the extremes of node values while skipping NaN, and raises the bootstrap errors that the
 * traits header declares.
 */
#include "termstructures/bootstraptraits.hpp"

#include "errors.hpp"

namespace kestrone::detail {

double min_skipping_nan(std::span<const double> values) noexcept {
    // NaN compares false with everything, so it never replaces m; empty or all-NaN input returns
    // +inf.
    double m = std::numeric_limits<double>::infinity();
    for (double v : values)
        if (v < m) m = v;
    return m;
}

double max_skipping_nan(std::span<const double> values) noexcept {
    double m = -std::numeric_limits<double>::infinity();
    for (double v : values)
        if (v > m) m = v;
    return m;
}

void stop_node_outside(std::size_t i, std::size_t times, std::size_t data) {
    KS_STOP("bootstrap node {} asked of {} times and {} values", i, times, data);
}

void fail_no_interpolation() { KS_FAIL("curve not bootstrapped: no interpolation available"); }

}  // namespace kestrone::detail
