/*
 * Raises the refusal of a sample: the NaN-value message when the value is NaN, otherwise the
 * weight message.
 */
#include "math/statistics/statistics.hpp"

#include <cmath>

#include "errors.hpp"

namespace kestrone {

void detail::fail_sample(double value, double weight) {
    KS_REQUIRE(!std::isnan(value), "sample value must not be NaN");
    KS_FAIL("negative weight ({}) not allowed", weight);
}

}  // namespace kestrone
