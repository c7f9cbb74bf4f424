/*
 * Checks a multi-path generator's settings before construction: no Brownian bridge, at least one
 * step, and one sequence number per factor per step.
 */
#include "methods/montecarlo/multipathgenerator.hpp"

#include "errors.hpp"

namespace kestrone {

void detail::check_multipath_generator(bool brownian_bridge, std::size_t dimension, std::size_t factors,
                                       std::size_t times) {
    KS_REQUIRE(!brownian_bridge,
               "brownian bridge multi-path generation is not supported; only the direct-copy variant is "
               "available");
    // Checked first, since times - 1 below would wrap for an empty grid.
    KS_REQUIRE(times >= 2, "no times given");
    // Three grid times and two factors need a dimension of 4.
    KS_REQUIRE(dimension == (times - 1) * factors,
               "dimension ({}) is not equal to ({} * {}) the number of factors times the number of time steps",
               dimension, factors, times - 1);
}

}  // namespace kestrone
