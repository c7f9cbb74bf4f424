#pragma once
// The Joe-Kuo D6 table of initial direction numbers (Joe and Kuo 2008,
// "Constructing Sobol sequences with better two-dimensional projections",
// SIAM J. Sci. Comput. 30(5)), compiled from new-joe-kuo-6.21201.inc; see
// SOURCE.md beside it. Index k - 1 of the per-dimension arrays is Sobol
// dimension k = 1 ... 21200 (dimension 0 is van der Corput's and has none).

#include <cstddef>
#include <cstdint>
#include <span>

namespace kestrone::sobol::joe_kuo_d6 {

inline constexpr std::size_t rows = 21200;
inline constexpr std::size_t value_count = 354613;

// The degree of each dimension's primitive polynomial.
std::span<const std::uint8_t> degrees() noexcept;
// Each polynomial's middle coefficients: bit (g - 1 - j) is a_j.
std::span<const std::uint32_t> encodings() noexcept;
// m_1 ... m_g of every dimension in turn, one flat array.
std::span<const std::uint32_t> values() noexcept;
// rows + 1 entries: offsets[0] = 0, and dimension k's values run from
// offsets[k - 1] up to offsets[k].
std::span<const std::uint32_t> offsets() noexcept;

}  // namespace kestrone::sobol::joe_kuo_d6
