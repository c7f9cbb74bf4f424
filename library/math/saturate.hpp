#pragma once
// Conversion of a whole-valued double (a rounded count of years or days)
// to a 32-bit integer where the data, not the type, bounds the value.

#include <cstdint>

namespace kestrone {

// `x` truncated toward zero and clamped to the signed 32-bit range; NaN
// gives 0.
std::int32_t saturated_int32(double x) noexcept;

}  // namespace kestrone
