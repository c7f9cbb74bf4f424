#pragma once
// What the one-dimensional interpolations share: node validation, the segment
// rule and the evaluation pre-check.
//
// The interpolations are plain values with no common base class: a curve is a
// template over its interpolation, so that `value` inlines into the curve's
// discount or rate lookup. The hot path below is header-only and allocation
// free; every failure is raised from a cold, out-of-line function.

#include <cmath>
#include <cstddef>
#include <source_location>
#include <span>
#include <vector>

namespace kestrone {

// Segment of `v` on the nodes `x` (at least two of them, increasing): the
// largest i <= n-2 with x[i] <= v; 0 below the nodes and n-2 above them. An
// interior node therefore belongs to the segment on its right, the last node to
// the last segment. A NaN lands in the last segment, harmlessly: callers reject
// it before they read the result.
inline std::size_t locate(const std::vector<double>& x, double v) noexcept {
    const std::size_t n = x.size();
    if (!(v >= x[0])) return 0;
    if (v > x[n - 1]) return n - 2;
    // Branch-free bisection over x[0] .. x[n-2]; x[0] <= v holds throughout.
    const double* base = x.data();
    std::size_t len = n - 1;
    while (len > 1) {
        const std::size_t half = len / 2;
        base = base[half] <= v ? base + half : base;
        len -= half;
    }
    return static_cast<std::size_t>(base - x.data());
}

// Number of nodes strictly below `v`, the index of the first node at or after
// it (n when every node is below).
inline std::size_t count_below(const std::vector<double>& x, double v) noexcept {
    std::size_t lo = 0;
    std::size_t len = x.size();
    while (len > 0) {
        const std::size_t half = len / 2;
        if (x[lo + half] < v) {
            lo += half + 1;
            len -= half + 1;
        } else {
            len = half;
        }
    }
    return lo;
}

// True when `v` needs no complaint from the pre-check: not NaN and, unless
// extrapolation is allowed, inside [x[0], x[n-1]] (both ends included).
inline bool point_is_acceptable(const std::vector<double>& x, bool allow_extrapolation,
                                double v) noexcept {
    if (allow_extrapolation) return !std::isnan(v);
    return v >= x.front() && v <= x.back();
}

namespace detail {

// The complaint of the pre-check for a point that `point_is_acceptable`
// refused; the error carries the location of the scheme that asked.
[[noreturn, gnu::cold]] void reject_point(const std::vector<double>& x, double v,
                                          std::source_location where);

// The checks that follow the node count: every x finite, every y finite, x
// strictly increasing, in that order.
void check_equal_length(std::span<const double> x, std::span<const double> y,
                        std::source_location where = std::source_location::current());
void check_finite_increasing(std::span<const double> x, std::span<const double> y,
                             std::source_location where = std::source_location::current());

inline bool is_finite(double v) noexcept { return std::isfinite(v); }

}  // namespace detail

}  // namespace kestrone
