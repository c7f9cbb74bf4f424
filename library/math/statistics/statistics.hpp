#pragma once
// The check that every sample accumulator makes before it takes a sample, so
// that a refused sample leaves the accumulator as it was. Inline: a Monte
// Carlo simulation makes it once per path.

#include <cmath>

namespace kestrone {

namespace detail {
[[noreturn]] void fail_sample(double value, double weight);
}  // namespace detail

// Throws "sample value must not be NaN", then "negative weight ({}) not
// allowed" for a weight that is negative or NaN. A weight of 0 passes.
inline void check_sample(double value, double weight) {
    if (std::isnan(value) || !(weight >= 0.0)) [[unlikely]]
        detail::fail_sample(value, weight);
}

}  // namespace kestrone
