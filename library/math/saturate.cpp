/*
 * Converts a double to int32 by catching NaN and clamping at both range ends before truncating, so
 * the final cast only sees representable values.
 */
#include "math/saturate.hpp"

#include <cmath>
#include <limits>

namespace kestrone {

std::int32_t saturated_int32(double x) noexcept {
    // NaN fails every comparison below, so without this check it would reach the cast.
    if (std::isnan(x)) return 0;
    if (x >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    if (x <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(x);
}

}  // namespace kestrone
