/*
 * Builds the inputs of Sobol point generation: a name for each direction-integer set, the
 * per-degree slices of the D6 polynomial column, and the walk that gives each dimension its
 * polynomial under either ordering. It also builds each set's initial-value table and random
 * initial values for dimensions past a table. polynomial_walk reads primitive_polynomials or the
 * alternative lists. initial_value_table draws on the D6 and published-table accessors, and
 * is_available checks whether a set's values are present.
 */
#include "math/randomnumbers/sobol/directionintegers.hpp"

#include <algorithm>
#include <cmath>

#include "errors.hpp"
#include "math/randomnumbers/mt19937uniformrng.hpp"
#include "math/randomnumbers/sobol/joekuod6.hpp"
#include "math/randomnumbers/sobol/publishedtables.hpp"

namespace kestrone {

std::string_view to_string(DirectionIntegers set) noexcept {
    switch (set) {
        case DirectionIntegers::Unit: return "Unit";
        case DirectionIntegers::Jaeckel: return "Jaeckel";
        case DirectionIntegers::SobolLevitan: return "SobolLevitan";
        case DirectionIntegers::SobolLevitanLemieux: return "SobolLevitanLemieux";
        case DirectionIntegers::JoeKuoD5: return "JoeKuoD5";
        case DirectionIntegers::JoeKuoD6: return "JoeKuoD6";
        case DirectionIntegers::JoeKuoD7: return "JoeKuoD7";
        case DirectionIntegers::Kuo: return "Kuo";
        case DirectionIntegers::Kuo2: return "Kuo2";
        case DirectionIntegers::Kuo3: return "Kuo3";
    }
    // Reached only for a value outside the enumeration; format_value then prints its number
    // instead.
    return "?";
}

void format_value(std::string& out, DirectionIntegers set) {
    const auto name = to_string(set);
    if (name == "?")
        format_value(out, static_cast<unsigned>(set));
    else
        out += name;
}

namespace sobol {

namespace {

// Where each degree's list starts in the D6 polynomial column.
constexpr std::array<std::size_t, max_degree + 1> degree_starts = [] {
    std::array<std::size_t, max_degree + 1> starts{};
    // Prefix sums of the per-degree counts: starts[g] is the number of polynomials of degree at
    // most g, e.g. starts[3] = 1 + 1 + 2 = 4, so degree 4 begins at index 4.
    for (std::size_t g = 0; g < max_degree; ++g) starts[g + 1] = starts[g] + polynomials_per_degree[g];
    return starts;
}();
// The counts must add up to max_dimension, so the slice of degree 18 ends exactly at the end of
// the column.
static_assert(degree_starts[max_degree] == max_dimension);

// Sobol and Levitan's order of the 52 polynomials of degrees 1 to 8.
constexpr std::uint32_t alternative_degree_1[] = {0};
constexpr std::uint32_t alternative_degree_2[] = {1};
constexpr std::uint32_t alternative_degree_3[] = {1, 2};
constexpr std::uint32_t alternative_degree_4[] = {1, 4};
constexpr std::uint32_t alternative_degree_5[] = {2, 13, 7, 14, 11, 4};
constexpr std::uint32_t alternative_degree_6[] = {1, 16, 13, 22, 19, 25};
constexpr std::uint32_t alternative_degree_7[] = {1, 32, 4, 8, 7, 56, 14, 28, 19, 50, 21, 42, 31, 62, 37, 41, 55, 59};
constexpr std::uint32_t alternative_degree_8[] = {14, 56, 21, 22, 38, 47, 49, 50, 52, 67, 70, 84, 97, 103, 115, 122};
constexpr std::array<std::span<const std::uint32_t>, 8> alternative_lists{
    alternative_degree_1, alternative_degree_2, alternative_degree_3, alternative_degree_4,
    alternative_degree_5, alternative_degree_6, alternative_degree_7, alternative_degree_8};
// The alternative lists hold 1+1+2+2+6+6+18+16 = 52 entries; walk dimensions 1 ... 51 draw from
// them.
constexpr std::size_t alternative_end = 52;

}  // namespace

std::span<const std::uint32_t> primitive_polynomials(std::size_t degree) noexcept {
    // A degree outside 1 ... 18 gives an empty span rather than an error.
    if (degree < 1 || degree > max_degree) return {};
    return joe_kuo_d6::encodings().subspan(degree_starts[degree - 1], polynomials_per_degree[degree - 1]);
}

std::vector<Polynomial> polynomial_walk(std::size_t dimension, PolynomialOrdering ordering) {
    KS_STOP_UNLESS(dimension <= max_dimension, "dimensionality {} exceeds the number of available "
                   "primitive polynomials modulo two ({})", dimension, max_dimension);
    std::vector<Polynomial> walk;
    walk.reserve(dimension);
    // Dimension 0 gets the degree-0 entry {0, 0}; a dimension of 0 returns an empty walk.
    if (dimension > 0) walk.push_back({0, 0});
    std::size_t degree = 1;
    std::size_t index = 0;
    for (std::size_t k = 1; k < dimension; ++k) {
        const bool alternative = ordering == PolynomialOrdering::Alternative && k < alternative_end;
        const auto list = [&](std::size_t g) {
            return alternative ? alternative_lists[g - 1] : primitive_polynomials(g);
        };
        // When the current degree's list is used up, the walk moves to the next degree at index 0.
        // Degree and index carry across the switch from alternative to standard lists, so
        // dimension 52 takes degree 8 at index 15 of the standard list.
        if (index >= list(degree).size()) {
            ++degree;
            index = 0;
        }
        walk.push_back({static_cast<std::uint32_t>(degree), list(degree)[index]});
        ++index;
    }
    return walk;
}

// Jaeckel, Kuo, Kuo2 and Kuo3 lack their tables in this build (see the
// README): they keep their sizes and orderings.
const InitialValueTable& initial_value_table(DirectionIntegers set) {
    using Set = DirectionIntegers;
    static const InitialValueTable unit{0, PolynomialOrdering::Standard, {}, {}};
    static const InitialValueTable jaeckel{32, PolynomialOrdering::Standard, {}, {}};
    // A published table's size is its row count plus one, because dimension 0 has no row;
    // Sobol-Levitan covers dimensions 1 ... 39 with size 40.
    static const InitialValueTable sobol_levitan_table{sobol_levitan::rows + 1, PolynomialOrdering::Alternative,
                                                       sobol_levitan::table().values, sobol_levitan::table().offsets};
    static const InitialValueTable sobol_levitan_lemieux_table{
        sobol_levitan_lemieux::rows + 1, PolynomialOrdering::Alternative, sobol_levitan_lemieux::table().values,
        sobol_levitan_lemieux::table().offsets};
    static const InitialValueTable joe_kuo_d5_table{joe_kuo_d5::rows + 1, PolynomialOrdering::Standard,
                                                    joe_kuo_d5::table().values, joe_kuo_d5::table().offsets};
    // D6 takes its values and offsets from the joe_kuo_d6 accessors rather than from a
    // PublishedTable.
    static const InitialValueTable joe_kuo_d6_table{joe_kuo_d6::rows + 1, PolynomialOrdering::Standard,
                                                    joe_kuo_d6::values(), joe_kuo_d6::offsets()};
    static const InitialValueTable joe_kuo_d7_table{joe_kuo_d7::rows + 1, PolynomialOrdering::Standard,
                                                    joe_kuo_d7::table().values, joe_kuo_d7::table().offsets};
    // Their sizes and orderings are kept while values and offsets stay empty, so is_available
    // reports these sets as missing.
    static const InitialValueTable kuo{4926, PolynomialOrdering::Alternative, {}, {}};
    static const InitialValueTable kuo2{3947, PolynomialOrdering::Alternative, {}, {}};
    static const InitialValueTable kuo3{4587, PolynomialOrdering::Alternative, {}, {}};
    switch (set) {
        case Set::Unit: return unit;
        case Set::Jaeckel: return jaeckel;
        case Set::SobolLevitan: return sobol_levitan_table;
        case Set::SobolLevitanLemieux: return sobol_levitan_lemieux_table;
        case Set::JoeKuoD5: return joe_kuo_d5_table;
        case Set::JoeKuoD6: return joe_kuo_d6_table;
        case Set::JoeKuoD7: return joe_kuo_d7_table;
        case Set::Kuo: return kuo;
        case Set::Kuo2: return kuo2;
        case Set::Kuo3: return kuo3;
    }
    // Reached only for a value outside the enumeration, since every case above returns.
    KS_STOP("unknown Sobol direction integers {}", static_cast<unsigned>(set));
}

bool is_available(DirectionIntegers set) noexcept {
    using Set = DirectionIntegers;
    switch (set) {
        case Set::Unit: return true;
        case Set::Jaeckel:
        case Set::SobolLevitan:
        case Set::SobolLevitanLemieux:
        case Set::JoeKuoD5:
        case Set::JoeKuoD6:
        case Set::JoeKuoD7:
        case Set::Kuo:
        case Set::Kuo2:
        // Unit returns true although its values are empty; every other set is available exactly
        // when its value span is non-empty.
        case Set::Kuo3: return !initial_value_table(set).values.empty();
    }
    return false;
}

std::vector<std::uint32_t> random_initial_values(std::span<const std::uint32_t> degrees, std::uint64_t seed) {
    auto rng = MersenneTwisterUniformRng::from_literal_seed(static_cast<std::uint32_t>(seed));
    std::vector<std::uint32_t> values;
    for (const std::uint32_t degree : degrees) {
        for (std::uint32_t l = 1; l <= degree; ++l) {
            double v;
            do {
                // For u below 1, u 2^l lies below 2^l, and the clamp keeps the later cast within
                // uint32. Even results are redrawn, so each m_l is odd and below 2^l; for l = 1
                // only 1 qualifies, e.g. u = 0.7 gives trunc(1.4) = 1.
                const double scaled = rng.next_real() * std::ldexp(1.0, static_cast<int>(l));
                v = std::trunc(std::clamp(scaled, 0.0, 4294967295.0));
            } while (static_cast<std::uint32_t>(v) % 2 == 0);
            // Values are appended degree by degree, so the result holds the sum of the degrees,
            // laid out like a table's flat value column.
            values.push_back(static_cast<std::uint32_t>(v));
        }
    }
    return values;
}

}  // namespace sobol
}  // namespace kestrone
