#pragma once
// The unset number of records and engine blocks.
//
// Inside a record that an engine fills (argument and result blocks, and the
// records copied from them) an absent number is held as the largest finite
// single-precision value widened to double, and is recognised by exact
// comparison. Objects that hand values to their users turn it into an empty
// `std::optional` at that boundary.

#include <optional>

namespace kestrone {

// double(FLT_MAX), exactly.
inline constexpr double null_real = 3.4028234663852886e38;

constexpr bool is_null(double x) noexcept { return x == null_real; }

constexpr std::optional<double> optional_from_null(double x) noexcept {
    return x == null_real ? std::nullopt : std::optional<double>(x);
}

constexpr double null_from_optional(std::optional<double> x) noexcept { return x ? *x : null_real; }

}  // namespace kestrone
