#pragma once
// Equality of doubles up to rounding: 42 machine epsilons, relative to both
// operands (`approx_equal`) or to either (`approx_equal_either`); against zero
// the absolute bound is the square of that tolerance. Equal values (0 and -0,
// two equal infinities) are always equal; otherwise a non-finite operand never
// is.

#include <cmath>

namespace kestrone {

inline constexpr double approx_tolerance = 42 * 2.220446049250313e-16;
inline constexpr double approx_tolerance_squared = approx_tolerance * approx_tolerance;

// The same rule with a tolerance of the caller's choosing, for the few places
// that need a wider notion of closeness than the library's standard one.
inline bool approx_equal_within(double a, double b, double tolerance) {
    if (a == b) return true;
    if (!std::isfinite(a) || !std::isfinite(b)) return false;
    const double diff = std::fabs(a - b);
    if (a == 0.0 || b == 0.0) return diff < tolerance * tolerance;
    return diff <= tolerance * std::fabs(a) && diff <= tolerance * std::fabs(b);
}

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
