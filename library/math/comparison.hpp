#pragma once
// Equality of doubles up to rounding: 42 machine epsilons, relative to both
// operands (`approx_equal`) or to either (`approx_equal_either`); against zero
// the absolute bound is the square of that tolerance.

#include <cmath>

namespace kestrone {

inline constexpr double approx_tolerance = 42 * 2.220446049250313e-16;
inline constexpr double approx_tolerance_squared = approx_tolerance * approx_tolerance;

inline bool approx_equal(double a, double b) {
    if (a == b) return true;
    if (!std::isfinite(a) || !std::isfinite(b)) return false;
    const double diff = std::fabs(a - b);
    if (a == 0.0 || b == 0.0) return diff < approx_tolerance_squared;
    return diff <= approx_tolerance * std::fabs(a) && diff <= approx_tolerance * std::fabs(b);
}

inline bool approx_equal_either(double a, double b) {
    if (a == b) return true;
    if (!std::isfinite(a) || !std::isfinite(b)) return false;
    const double diff = std::fabs(a - b);
    if (a == 0.0 || b == 0.0) return diff < approx_tolerance_squared;
    return diff <= approx_tolerance * std::fabs(a) || diff <= approx_tolerance * std::fabs(b);
}

}  // namespace kestrone
