#pragma once
// Year-on-year cap and floor price grids with a known crossing, for the
// price-surface tests and benchmarks: each column i is 10^4 x scale(i) x
// the Bachelier price of a call (cap) or put (floor) at forward atm(i) and
// standard deviation 0.01 x sqrt(scale(i)). Cap minus floor is then
// 10^4 x scale(i) x (atm(i) - K), linear in K, so the grids cross at atm(i)
// and splines, which reproduce linear data, find it.

#include <cmath>
#include <cstddef>
#include <functional>
#include <vector>

#include "math/matrix.hpp"

namespace kestrone::testing {

// (f - k) N(d) + s n(d) with d = (f - k) / s for a call, the mirror for a put.
inline double bachelier_price(bool call, double f, double k, double s) {
    const double d = (call ? f - k : k - f) / s;
    const double cdf = 0.5 * std::erfc(-d / std::sqrt(2.0));
    const double pdf = std::exp(-0.5 * d * d) / std::sqrt(2.0 * M_PI);
    return (call ? f - k : k - f) * cdf + s * pdf;
}

inline Matrix parity_grid(bool cap, const std::vector<double>& strikes, std::size_t columns,
                          const std::function<double(std::size_t)>& scale,
                          const std::function<double(std::size_t)>& atm) {
    Matrix m = Matrix::zeros(strikes.size(), columns);
    for (std::size_t j = 0; j < strikes.size(); ++j)
        for (std::size_t i = 0; i < columns; ++i)
            m(j, i) = 1e4 * scale(i) * bachelier_price(cap, atm(i), strikes[j], 0.01 * std::sqrt(scale(i)));
    return m;
}

}  // namespace kestrone::testing
