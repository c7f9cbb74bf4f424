/*
 * Raises the failures that the interpolations share, each through fail_at at the location passed
 * in, so the error names the scheme that asked.
 */
#include "math/interpolations/interpolation.hpp"

#include "errors.hpp"

namespace kestrone::detail {

void reject_point(const std::vector<double>& x, double v, std::source_location where) {
    // NaN gets its own message, since it fails every comparison and quoting the range would not
    // explain it.
    if (std::isnan(v)) kestrone::fail_at(where, "interpolation cannot be evaluated at NaN");
    kestrone::fail_at(where, "interpolation range is [{}, {}]: extrapolation at {} not allowed", x.front(),
            x.back(), v);
}

void check_equal_length(std::span<const double> x, std::span<const double> y, std::source_location where) {
    if (x.size() != y.size())
        kestrone::fail_at(where, "x and y must have equal length ({} vs {})", x.size(), y.size());
}

void check_finite_increasing(std::span<const double> x, std::span<const double> y, std::source_location where) {
    for (double v : x)
        if (!is_finite(v)) kestrone::fail_at(where, "x values must be finite, got {}", v);
    for (double v : y)
        if (!is_finite(v)) kestrone::fail_at(where, "y values must be finite, got {}", v);
    // Finiteness is checked before order, so a NaN or infinite x is reported as non-finite; equal
    // neighbours fail as well, because the test is >=.
    for (std::size_t i = 1; i < x.size(); ++i)
        if (x[i - 1] >= x[i]) kestrone::fail_at(where, "x values must be strictly increasing");
}

}  // namespace kestrone::detail
