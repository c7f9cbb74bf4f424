#pragma once
// What the Sobol generator is built from: the primitive polynomials modulo
// two, the order in which the dimensions take them, and the initial direction
// numbers m_1 ... m_g of each dimension, from a published table or at random.
//
// A polynomial x^g + a_1 x^(g-1) + ... + a_(g-1) x + 1 is encoded by its
// middle coefficients: bit (g - 1 - j) is a_j. The standard lists hold every
// primitive polynomial of degree g = 1 ... 18 in increasing order of its
// encoding: they are the polynomial column of the Joe-Kuo D6 table (Joe and
// Kuo 2008), which is ordered so.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kestrone {

// The published sets of initial direction numbers. Unit, SobolLevitan,
// SobolLevitanLemieux, JoeKuoD5, JoeKuoD6 and JoeKuoD7 are available in this
// build; the others keep their table sizes and polynomial orderings so that a
// table added later is data only.
enum class DirectionIntegers : std::uint8_t {
    Unit = 0,
    Jaeckel = 1,
    SobolLevitan = 2,
    SobolLevitanLemieux = 3,
    JoeKuoD5 = 4,
    JoeKuoD6 = 5,
    JoeKuoD7 = 6,
    Kuo = 7,
    Kuo2 = 8,
    Kuo3 = 9,
};

std::string_view to_string(DirectionIntegers set) noexcept;
void format_value(std::string& out, DirectionIntegers set);

namespace sobol {

// 21200 primitive polynomials of degrees 1 to 18, one per dimension past the
// first.
inline constexpr std::size_t max_dimension = 21200;
inline constexpr std::size_t max_degree = 18;
inline constexpr std::array<std::size_t, max_degree> polynomials_per_degree{
    1, 1, 2, 2, 6, 6, 18, 16, 48, 60, 176, 144, 630, 756, 1800, 2048, 7710, 7776};

// The standard list of the primitive polynomials of one degree (1 ... 18).
std::span<const std::uint32_t> primitive_polynomials(std::size_t degree) noexcept;

enum class PolynomialOrdering : std::uint8_t {
    Standard,
    // The first 52 polynomials (degrees 1 to 8) in the order of Sobol and
    // Levitan's tables, then the standard lists from where that leaves off.
    Alternative,
};

struct Polynomial {
    std::uint32_t degree;
    std::uint32_t encoding;
    friend bool operator==(const Polynomial&, const Polynomial&) = default;
};

// The polynomial of each dimension 0 ... dimension - 1; dimension 0 (van der
// Corput) has degree 0. Dimensions 1 ... min(dimension, 52) - 1 walk the
// alternative ordering when asked, the rest the standard lists, continuing
// from the degree and index reached. At most max_dimension.
std::vector<Polynomial> polynomial_walk(std::size_t dimension, PolynomialOrdering ordering);

// A set's table: dimensions 1 ... table_size - 1 tabulated, dimension k's
// values m_1 ... m_g from offsets[k - 1] up to offsets[k]. `values` is empty
// for a set whose table this build lacks, and for Unit, whose values are all
// 1 and need no table.
struct InitialValueTable {
    std::size_t table_size;
    PolynomialOrdering ordering;
    std::span<const std::uint32_t> values;
    std::span<const std::uint32_t> offsets;
};

// Stops on a value outside the enumeration.
const InitialValueTable& initial_value_table(DirectionIntegers set);

// True for Unit and for the sets whose table this build has; false for a
// value outside the enumeration.
bool is_available(DirectionIntegers set) noexcept;

// Random initial values for dimensions past a table, of the given degrees in
// order: a Mersenne Twister from the low 32 bits of the seed, used literally
// (0 included, never the seed generator); each m_l is the first odd value of
// trunc(u 2^l) over its uniforms u.
std::vector<std::uint32_t> random_initial_values(std::span<const std::uint32_t> degrees, std::uint64_t seed);

}  // namespace sobol
}  // namespace kestrone
