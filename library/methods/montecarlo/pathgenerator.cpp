/*
 * Checks a one-factor path generator's settings and raises the failure for an antithetic draw
 * asked for before any regular one.
 */
#include "methods/montecarlo/pathgenerator.hpp"

#include "errors.hpp"

namespace kestrone {

void detail::check_path_generator(bool brownian_bridge, std::size_t dimension, std::size_t times) {
    KS_REQUIRE(!brownian_bridge,
               "brownian bridge path generation is not supported; only the direct-copy variant is available");
    // One normal draw per step: a grid of five times needs dimension 4.
    KS_REQUIRE(times == dimension + 1, "sequence generator dimensionality ({}) != timeSteps ({})", dimension,
               times - 1);
}

void detail::fail_antithetic_first() { KS_FAIL("no path drawn yet: the antithetic partner negates the last sequence"); }

}  // namespace kestrone
