/*
 * Checks a bootstrap settings record and throws, through KS_REQUIRE, on the first rule it breaks;
 * an unset optional field skips its own checks.
 */
#include "termstructures/iterativebootstrap/options.hpp"

#include <cmath>
#include <limits>

#include "errors.hpp"

namespace kestrone {

void IterativeBootstrapOptions::validate(const IterativeBootstrapOptions& options) {
    const auto finite = [](double v) { return std::isfinite(v); };
    // Subnormal accuracies pass: only zero, negatives, infinities and NaN fail.
    KS_REQUIRE(!options.accuracy ||
                   (*options.accuracy > 0.0 && *options.accuracy <= std::numeric_limits<double>::max()),
               "bootstrap accuracy must be finite and positive");
    // A NaN or infinite bound fails here, before the width test, so the subtraction below only
    // ever sees finite ends.
    KS_REQUIRE(!(options.min_value && !finite(*options.min_value)) &&
                   !(options.max_value && !finite(*options.max_value)),
               "bootstrap bounds must be finite");
    if (options.min_value && options.max_value) {
        // Two finite bounds can still overflow: -1e308 and 1e308 give an infinite width, which
        // fails the check below.
        const double width = *options.max_value - *options.min_value;
        KS_REQUIRE(*options.max_value > *options.min_value && finite(width),
                   "bootstrap minimum must be below maximum with finite width");
    }
    // The limits are unsigned, so being non-zero is enough to make them positive.
    KS_REQUIRE(options.max_attempts != 0 && options.dont_throw_steps != 0 && options.max_evaluations != 0,
               "bootstrap attempt, fallback step, and evaluation limits must be positive");
    // A factor of exactly 1.0 passes.
    KS_REQUIRE(finite(options.min_factor) && options.min_factor >= 1.0 && finite(options.max_factor) &&
                   options.max_factor >= 1.0,
               "bootstrap widening factors must be finite and at least one");
}

}  // namespace kestrone
