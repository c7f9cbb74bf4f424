#include "math/randomnumbers/sobol/directionintegers.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <vector>

#include "math/randomnumbers/sobol/joekuod6.hpp"
#include "math/randomnumbers/sobol/publishedtables.hpp"

namespace kestrone::sobol {
namespace {

using Set = DirectionIntegers;

// x^e mod p over GF(2), polynomials as bit masks, p of degree g.
std::uint64_t mulmod(std::uint64_t a, std::uint64_t b, std::uint64_t p, unsigned g) {
    std::uint64_t result = 0;
    for (; b != 0; b >>= 1) {
        if (b & 1) result ^= a;
        a <<= 1;
        if ((a >> g) & 1) a ^= p;
    }
    return result;
}

std::uint64_t x_power(std::uint64_t e, std::uint64_t p, unsigned g) {
    std::uint64_t result = 1;
    std::uint64_t base = g == 1 ? 1 : 2;  // x, which is 1 modulo x + 1
    for (; e != 0; e >>= 1) {
        if (e & 1) result = mulmod(result, base, p, g);
        base = mulmod(base, base, p, g);
    }
    return result;
}

// p is primitive when x has order exactly 2^g - 1 modulo p.
bool is_primitive(std::uint64_t p, unsigned g, const std::vector<std::uint64_t>& prime_factors) {
    const std::uint64_t order = (std::uint64_t{1} << g) - 1;
    // x^(2^g) = x is g squarings; it fails for most candidates.
    std::uint64_t x = g == 1 ? 1 : 2;
    std::uint64_t y = x;
    for (unsigned i = 0; i < g; ++i) y = mulmod(y, y, p, g);
    if (y != x) return false;
    for (std::uint64_t q : prime_factors)
        if (x_power(order / q, p, g) == 1) return false;
    return true;
}

std::vector<std::uint64_t> prime_factors(std::uint64_t n) {
    std::vector<std::uint64_t> factors;
    for (std::uint64_t q = 2; q * q <= n; ++q)
        if (n % q == 0) {
            factors.push_back(q);
            while (n % q == 0) n /= q;
        }
    if (n > 1) factors.push_back(n);
    return factors;
}

TEST(SobolTables, StandardListsAreEveryPrimitivePolynomialInOrder) {
    // By an order test of primitivity, not by trusting the table: every
    // encoding of every degree in increasing order, kept when primitive.
    std::vector<std::uint32_t> expected;
    std::vector<std::size_t> per_degree;
    for (unsigned g = 1; g <= max_degree; ++g) {
        const auto factors = prime_factors((std::uint64_t{1} << g) - 1);
        std::size_t count = 0;
        const std::uint32_t encodings = g == 1 ? 1 : 1u << (g - 1);
        for (std::uint32_t a = 0; a < encodings; ++a) {
            const std::uint64_t p = (std::uint64_t{1} << g) | (std::uint64_t{a} << 1) | 1;
            if (is_primitive(p, g, factors)) {
                expected.push_back(a);
                ++count;
            }
        }
        per_degree.push_back(count);
        EXPECT_EQ(std::vector<std::uint32_t>(primitive_polynomials(g).begin(), primitive_polynomials(g).end()),
                  std::vector<std::uint32_t>(expected.end() - static_cast<std::ptrdiff_t>(count), expected.end()))
            << "degree " << g;
    }
    EXPECT_EQ(per_degree, std::vector<std::size_t>(polynomials_per_degree.begin(), polynomials_per_degree.end()));
    EXPECT_EQ(per_degree, (std::vector<std::size_t>{1, 1, 2, 2, 6, 6, 18, 16, 48, 60, 176, 144, 630, 756, 1800,
                                                    2048, 7710, 7776}));
    EXPECT_EQ(std::vector<std::uint32_t>(joe_kuo_d6::encodings().begin(), joe_kuo_d6::encodings().end()), expected);
    EXPECT_EQ(expected.size(), max_dimension);
}

TEST(SobolTables, JoeKuoD6Integrity) {
    const auto degrees = joe_kuo_d6::degrees();
    const auto encodings = joe_kuo_d6::encodings();
    const auto values = joe_kuo_d6::values();
    const auto offsets = joe_kuo_d6::offsets();
    ASSERT_EQ(degrees.size(), 21200u);
    ASSERT_EQ(values.size(), 354613u);
    ASSERT_EQ(offsets.size(), 21201u);
    EXPECT_EQ(std::accumulate(values.begin(), values.end(), std::uint64_t{0}), 3277747003u);
    EXPECT_EQ(std::accumulate(encodings.begin(), encodings.end(), std::uint64_t{0}), 815822892u);
    EXPECT_EQ(offsets.front(), 0u);
    for (std::size_t k = 1; k <= 21200; ++k) {
        const std::uint32_t g = degrees[k - 1];
        ASSERT_EQ(offsets[k] - offsets[k - 1], g) << k;
        for (std::uint32_t l = 1; l <= g; ++l) {
            const std::uint32_t m = values[offsets[k - 1] + l - 1];
            ASSERT_TRUE(m % 2 == 1 && m < (1u << l)) << "row " << k << ", m_" << l << " = " << m;
        }
    }
    const auto row = [&](std::size_t k) {
        return std::vector<std::uint32_t>(values.begin() + offsets[k - 1], values.begin() + offsets[k]);
    };
    // The published first rows.
    EXPECT_EQ(row(1), (std::vector<std::uint32_t>{1}));
    EXPECT_EQ(row(2), (std::vector<std::uint32_t>{1, 3}));
    EXPECT_EQ(row(3), (std::vector<std::uint32_t>{1, 3, 1}));
    EXPECT_EQ(row(4), (std::vector<std::uint32_t>{1, 1, 1}));
    // The last row: x^18 + ... + 1 is 524263 = 2^18 + 2 a + 1.
    EXPECT_EQ((1u << degrees[21199]) | (encodings[21199] << 1) | 1u, 524263u);
    EXPECT_EQ(row(21200), (std::vector<std::uint32_t>{1, 1, 7, 11, 15, 7, 37, 239, 337, 245, 1557, 3681, 7357, 9639,
                                                      27367, 26869, 114603, 86317}));
}

TEST(SobolTables, PublishedTablesIntegrity) {
    // Sizes, totals, first and last rows as the published tables print them
    // (the totals summed over the published columns), and every row's
    // polynomial is the one the set's walk gives its dimension.
    using Row = std::vector<std::uint32_t>;
    struct Case {
        const char* name;
        const PublishedTable& table;
        PolynomialOrdering ordering;
        std::size_t rows;
        std::size_t values;
        std::uint64_t m_sum;
        std::uint64_t a_sum;
        // The sum of d * l * m_l (d = k + 1 the published dimension): it
        // moves when a value changes row or place.
        std::uint64_t weighted_m_sum;
        std::vector<Row> first_rows;
        Polynomial last_polynomial;
        Row last_row;
    };
    using O = PolynomialOrdering;
    const std::vector<Case> cases{
        {"SobolLevitan", sobol_levitan::table(), O::Alternative, 39, 233, 3029, 814, 494987,
         {{1}, {1, 1}, {1, 3, 7}, {1, 1, 5}}, {8, 21}, {1, 3, 3, 9, 9, 25, 107, 39}},
        {"SobolLevitanLemieux", sobol_levitan_lemieux::table(), O::Alternative, 359, 3581, 536525, 117535, 1314141411,
         {{1}, {1, 1}, {1, 3, 7}, {1, 1, 5}}, {12, 307}, {1, 3, 3, 3, 25, 41, 25, 225, 31, 57, 925, 2139}},
        {"JoeKuoD5", joe_kuo_d5::table(), O::Standard, 1999, 25802, 23290398, 4767608, 416481259156,
         {{1}, {1, 3}, {1, 3, 1}, {1, 1, 1}}, {15, 1163},
         {1, 1, 1, 9, 21, 33, 115, 145, 169, 669, 43, 2795, 5621, 5431, 20131}},
        {"JoeKuoD7", joe_kuo_d7::table(), O::Standard, 1899, 24302, 19839598, 4694818, 324043416772,
         {{1}, {1, 3}, {1, 3, 1}, {1, 1, 1}}, {15, 285},
         {1, 3, 7, 1, 25, 37, 103, 217, 259, 769, 1789, 2825, 3859, 2149, 26325}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto& t = c.table;
        ASSERT_EQ(t.degrees.size(), c.rows);
        ASSERT_EQ(t.encodings.size(), c.rows);
        ASSERT_EQ(t.values.size(), c.values);
        ASSERT_EQ(t.offsets.size(), c.rows + 1);
        EXPECT_EQ(std::accumulate(t.values.begin(), t.values.end(), std::uint64_t{0}), c.m_sum);
        EXPECT_EQ(std::accumulate(t.encodings.begin(), t.encodings.end(), std::uint64_t{0}), c.a_sum);
        EXPECT_EQ(t.offsets.front(), 0u);
        std::uint64_t weighted = 0;
        for (std::size_t k = 1; k <= c.rows; ++k)
            for (std::uint32_t i = t.offsets[k - 1]; i < t.offsets[k]; ++i)
                weighted += (k + 1) * (i - t.offsets[k - 1] + 1) * std::uint64_t{t.values[i]};
        EXPECT_EQ(weighted, c.weighted_m_sum);
        const auto walk = polynomial_walk(c.rows + 1, c.ordering);
        for (std::size_t k = 1; k <= c.rows; ++k) {
            const std::uint32_t g = t.degrees[k - 1];
            ASSERT_EQ((Polynomial{g, t.encodings[k - 1]}), walk[k]) << "dimension " << k;
            ASSERT_EQ(t.offsets[k] - t.offsets[k - 1], g) << "dimension " << k;
            for (std::uint32_t l = 1; l <= g; ++l) {
                const std::uint32_t m = t.values[t.offsets[k - 1] + l - 1];
                ASSERT_TRUE(m % 2 == 1 && m < (1u << l)) << "dimension " << k << ", m_" << l << " = " << m;
            }
        }
        const auto row = [&](std::size_t k) {
            return Row(t.values.begin() + t.offsets[k - 1], t.values.begin() + t.offsets[k]);
        };
        for (std::size_t k = 1; k <= c.first_rows.size(); ++k) EXPECT_EQ(row(k), c.first_rows[k - 1]) << k;
        EXPECT_EQ((Polynomial{t.degrees.back(), t.encodings.back()}), c.last_polynomial);
        EXPECT_EQ(row(c.rows), c.last_row);
    }
    // Sobol and Levitan's order shows from dimension 8 on: 13 where the
    // standard list has 4 next.
    EXPECT_EQ(sobol_levitan::table().encodings[7], 13u);
    // Lemieux, Cieslak and Luttmer extend Sobol and Levitan's table: its
    // first 39 dimensions are theirs, value for value.
    const auto& lemieux = sobol_levitan_lemieux::table();
    const auto& levitan = sobol_levitan::table();
    EXPECT_TRUE(std::equal(levitan.degrees.begin(), levitan.degrees.end(), lemieux.degrees.begin()));
    EXPECT_TRUE(std::equal(levitan.encodings.begin(), levitan.encodings.end(), lemieux.encodings.begin()));
    EXPECT_TRUE(std::equal(levitan.values.begin(), levitan.values.end(), lemieux.values.begin()));
    EXPECT_NE(lemieux.values[levitan.values.size()], 0u);
    // Dimension 52, the first past the alternative ordering, takes the
    // standard degree-8 list at index 15.
    EXPECT_EQ((Polynomial{lemieux.degrees[51], lemieux.encodings[51]}), (Polynomial{8, 122}));
    EXPECT_EQ(std::vector<std::uint32_t>(lemieux.values.begin() + lemieux.offsets[51],
                                         lemieux.values.begin() + lemieux.offsets[52]),
              (std::vector<std::uint32_t>{1, 1, 7, 13, 3, 29, 109, 69}));
    // The Joe-Kuo tables share their polynomial column with the D6 table.
    for (const PublishedTable* t : {&joe_kuo_d5::table(), &joe_kuo_d7::table()})
        for (std::size_t k = 0; k < t->degrees.size(); ++k) {
            ASSERT_EQ(t->degrees[k], joe_kuo_d6::degrees()[k]) << k;
            ASSERT_EQ(t->encodings[k], joe_kuo_d6::encodings()[k]) << k;
        }
}

TEST(SobolTables, PolynomialWalk) {
    // Standard order: dimensions 1 ... 9 take x + 1, then the degree-2, -3, -4
    // and -5 lists in turn.
    const auto standard = polynomial_walk(10, PolynomialOrdering::Standard);
    const std::vector<Polynomial> first{{0, 0}, {1, 0}, {2, 1}, {3, 1}, {3, 2}, {4, 1},
                                        {4, 4}, {5, 2}, {5, 4}, {5, 7}};
    EXPECT_EQ(standard, first);

    const auto alternative = polynomial_walk(54, PolynomialOrdering::Alternative);
    EXPECT_EQ(alternative[8], (Polynomial{5, 13}));
    EXPECT_EQ(alternative[51], (Polynomial{8, 115}));
    // Past the 51 alternative dimensions the standard lists take over at
    // degree 8, index 15.
    EXPECT_EQ(alternative[52], (Polynomial{8, 122}));
    EXPECT_EQ(alternative[53], (Polynomial{9, 8}));
    EXPECT_EQ(primitive_polynomials(8)[15], 122u);
    EXPECT_EQ(primitive_polynomials(9)[0], 8u);

    // The whole standard walk is the table's polynomial column.
    const auto all = polynomial_walk(max_dimension, PolynomialOrdering::Standard);
    ASSERT_EQ(all.size(), max_dimension);
    for (std::size_t k = 1; k < max_dimension; ++k)
        ASSERT_EQ(all[k], (Polynomial{joe_kuo_d6::degrees()[k - 1], joe_kuo_d6::encodings()[k - 1]})) << k;
}

TEST(SobolTables, TableSizesMatchTheWalk) {
    // The values a set's table holds: the degrees of dimensions 1 ... T - 1
    // in the set's walk.
    struct Case {
        Set set;
        std::size_t table_size;
        PolynomialOrdering ordering;
        std::size_t values;
    };
    using O = PolynomialOrdering;
    const std::vector<Case> cases{
        {Set::Jaeckel, 32, O::Standard, 174},        {Set::SobolLevitan, 40, O::Alternative, 233},
        {Set::SobolLevitanLemieux, 360, O::Alternative, 3581}, {Set::JoeKuoD5, 2000, O::Standard, 25802},
        {Set::JoeKuoD6, 21201, O::Standard, 354613}, {Set::JoeKuoD7, 1900, O::Standard, 24302},
        {Set::Kuo, 4926, O::Alternative, 70951},     {Set::Kuo2, 3947, O::Alternative, 55287},
        {Set::Kuo3, 4587, O::Alternative, 65527},
    };
    for (const Case& c : cases) {
        const auto& table = initial_value_table(c.set);
        EXPECT_EQ(table.table_size, c.table_size) << to_string(c.set);
        EXPECT_EQ(table.ordering, c.ordering) << to_string(c.set);
        // D6 tabulates one dimension more than the generator reaches.
        const auto walk = polynomial_walk(std::min(c.table_size, max_dimension), c.ordering);
        std::size_t values = 0;
        for (const auto& polynomial : walk) values += polynomial.degree;
        if (c.table_size > max_dimension) values += joe_kuo_d6::degrees().back();
        EXPECT_EQ(values, c.values) << to_string(c.set);
        const bool tabulated = c.set == Set::SobolLevitan || c.set == Set::SobolLevitanLemieux ||
                               c.set == Set::JoeKuoD5 || c.set == Set::JoeKuoD6 || c.set == Set::JoeKuoD7;
        EXPECT_EQ(table.values.empty(), !tabulated) << to_string(c.set);
        EXPECT_EQ(is_available(c.set), tabulated) << to_string(c.set);
        if (tabulated) {
            EXPECT_EQ(table.values.size(), c.values) << to_string(c.set);
            EXPECT_EQ(table.offsets.size(), c.table_size) << to_string(c.set);
        }
    }
    EXPECT_TRUE(is_available(Set::Unit));
    EXPECT_FALSE(is_available(static_cast<Set>(10)));
}

TEST(SobolTables, RandomInitialValues) {
    // After a 31-dimension table, dimension 32 has degree 7 (polynomial 50).
    EXPECT_EQ(polynomial_walk(33, PolynomialOrdering::Standard)[32], (Polynomial{7, 50}));
    const std::vector<std::uint32_t> degree_seven{7};
    EXPECT_EQ(random_initial_values(degree_seven, 0), (std::vector<std::uint32_t>{1, 3, 3, 9, 9, 57, 7}));
    EXPECT_EQ(random_initial_values(degree_seven, 1), (std::vector<std::uint32_t>{1, 3, 1, 15, 7, 5, 23}));
    // Only the low 32 bits of the seed count.
    EXPECT_EQ(random_initial_values(degree_seven, (std::uint64_t{1} << 32) + 1),
              random_initial_values(degree_seven, 1));
    // One stream across the dimensions, every value odd and below 2^l.
    const std::vector<std::uint32_t> degrees{7, 7, 8, 18};
    const auto values = random_initial_values(degrees, 12345);
    ASSERT_EQ(values.size(), 40u);
    EXPECT_EQ(std::vector<std::uint32_t>(values.begin(), values.begin() + 7), random_initial_values(degree_seven, 12345));
    std::size_t i = 0;
    for (std::uint32_t g : degrees)
        for (std::uint32_t l = 1; l <= g; ++l, ++i) EXPECT_TRUE(values[i] % 2 == 1 && values[i] < (1u << l)) << i;
}

}  // namespace
}  // namespace kestrone::sobol
