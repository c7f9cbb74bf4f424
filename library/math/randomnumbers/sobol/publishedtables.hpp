#pragma once
// The smaller published tables of initial direction numbers, compiled from
// the include files beside this header (see SOURCE.md):
// - Sobol' and Levitan (1976), "The production of points uniformly
//   distributed in a multidimensional cube", as printed by Bratley and Fox
//   (1988), ACM TOMS 14(1), Algorithm 659: dimensions 1 ... 39, whose
//   polynomials come in Sobol and Levitan's own order;
// - Lemieux, Cieslak and Luttmer (2004), RandQMC's default Sobol numbers:
//   dimensions 1 ... 359, the first 39 being Sobol and Levitan's; the
//   polynomials follow the same walk (their order up to dimension 51, the
//   standard lists after);
// - Joe and Kuo (2008), "Constructing Sobol sequences with better
//   two-dimensional projections", SIAM J. Sci. Comput. 30(5): the first 1999
//   rows of their D5 table and the first 1899 of their D7 table, whose
//   polynomials are the standard lists in order.
// Index k - 1 of a table's per-dimension columns is Sobol dimension k
// (dimension 0 is van der Corput's and has none).

#include <cstddef>
#include <cstdint>
#include <span>

namespace kestrone::sobol {

struct PublishedTable {
    // The degree of each dimension's primitive polynomial.
    std::span<const std::uint8_t> degrees;
    // Each polynomial's middle coefficients: bit (g - 1 - j) is a_j.
    std::span<const std::uint32_t> encodings;
    // m_1 ... m_g of every dimension in turn, one flat array.
    std::span<const std::uint32_t> values;
    // One entry more than degrees: offsets[0] = 0, and dimension k's values
    // run from offsets[k - 1] up to offsets[k].
    std::span<const std::uint32_t> offsets;
};

namespace sobol_levitan {
inline constexpr std::size_t rows = 39;
inline constexpr std::size_t value_count = 233;
const PublishedTable& table() noexcept;
}  // namespace sobol_levitan

namespace sobol_levitan_lemieux {
inline constexpr std::size_t rows = 359;
inline constexpr std::size_t value_count = 3581;
const PublishedTable& table() noexcept;
}  // namespace sobol_levitan_lemieux

namespace joe_kuo_d5 {
inline constexpr std::size_t rows = 1999;
inline constexpr std::size_t value_count = 25802;
const PublishedTable& table() noexcept;
}  // namespace joe_kuo_d5

namespace joe_kuo_d7 {
inline constexpr std::size_t rows = 1899;
inline constexpr std::size_t value_count = 24302;
const PublishedTable& table() noexcept;
}  // namespace joe_kuo_d7

}  // namespace kestrone::sobol
