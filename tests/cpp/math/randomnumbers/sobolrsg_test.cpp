#include "math/randomnumbers/sobolrsg.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "testing/error_text.hpp"

namespace kestrone {
namespace {

using testing::error_text;
using Points = std::vector<std::vector<double>>;
using IntPoints = std::vector<std::vector<std::uint32_t>>;

constexpr std::uint32_t last_point = 0xFFFFFFFEu;  // 2^32 - 2

Points floats(SobolRsg& rsg, int count) {
    Points points;
    for (int i = 0; i < count; ++i) {
        const auto point = rsg.next_sequence();
        points.emplace_back(point.begin(), point.end());
    }
    return points;
}

IntPoints integers(SobolRsg& rsg, int count) {
    IntPoints points;
    for (int i = 0; i < count; ++i) {
        const auto point = rsg.next_int32_sequence();
        points.emplace_back(point.begin(), point.end());
    }
    return points;
}

std::vector<std::uint32_t> as_vector(std::span<const std::uint32_t> point) { return {point.begin(), point.end()}; }

TEST(SobolRsg, FirstPointsByHand) {
    // Dimension 0 has v_j = 2^(31-j); dimension 1 (degree 1, m_1 = 1 in every
    // set) has v_j = v_(j-1) XOR v_(j-1) >> 1: 0.5, 0.75, 0.625, ...
    // Gray-code points 0..4 use the rows of G = N XOR N >> 1 for N = 1..5:
    // {0}, {0,1}, {1}, {1,2}, {0,1,2}. Natural points use the rows of N.
    for (auto set : {DirectionIntegers::Unit, DirectionIntegers::JoeKuoD6, DirectionIntegers::SobolLevitan,
                     DirectionIntegers::SobolLevitanLemieux, DirectionIntegers::JoeKuoD5,
                     DirectionIntegers::JoeKuoD7}) {
        SobolRsg gray(2, 0, set, true);
        EXPECT_EQ(floats(gray, 5), (Points{{0.5, 0.5}, {0.75, 0.25}, {0.25, 0.75}, {0.375, 0.375}, {0.875, 0.875}}))
            << to_string(set);
        SobolRsg natural(2, 0, set, false);
        EXPECT_EQ(floats(natural, 5),
                  (Points{{0.5, 0.5}, {0.5, 0.5}, {0.25, 0.75}, {0.75, 0.25}, {0.125, 0.625}}))
            << to_string(set);
    }

    // Unit, dimension 3: dimension 2 has degree 2 (x^2 + x + 1), m = (1, 1).
    SobolRsg unit(3, 0, DirectionIntegers::Unit, true);
    EXPECT_EQ(integers(unit, 4), (IntPoints{{2147483648u, 2147483648u, 2147483648u},
                                            {3221225472u, 1073741824u, 3221225472u},
                                            {1073741824u, 3221225472u, 1073741824u},
                                            {1610612736u, 1610612736u, 2684354560u}}));

    // Joe-Kuo D6, dimension 5: m = (1), (1, 3), (1, 3, 1), (1, 1, 1). The D5
    // and D7 tables start with the same rows.
    for (auto set : {DirectionIntegers::JoeKuoD6, DirectionIntegers::JoeKuoD5, DirectionIntegers::JoeKuoD7}) {
        SobolRsg joe_kuo(5, 0, set, true);
        EXPECT_EQ(floats(joe_kuo, 4), (Points{{0.5, 0.5, 0.5, 0.5, 0.5},
                                              {0.75, 0.25, 0.25, 0.25, 0.75},
                                              {0.25, 0.75, 0.75, 0.75, 0.25},
                                              {0.375, 0.375, 0.625, 0.875, 0.375}}))
            << to_string(set);
    }

    // Sobol-Levitan, dimension 5: m = (1), (1, 1), (1, 3, 7), (1, 1, 5) on
    // x + 1, x^2 + x + 1, x^3 + x + 1, x^3 + x^2 + 1. Rows 0 ... 2 (as
    // binary fractions): dimension 0 .1, .01, .001; dimension 1 .1, .11
    // (.1 XOR .01), .101 (.11 XOR .011); dimension 2 .1, .01, .111 (.1 XOR
    // .001 XOR .01); dimension 3 .1, .11, .111; dimension 4 .1, .01, .101.
    // Gray points 0 ... 3 take rows {0}, {0, 1}, {1}, {1, 2}.
    SobolRsg levitan(5, 0, DirectionIntegers::SobolLevitan, true);
    EXPECT_EQ(floats(levitan, 4), (Points{{0.5, 0.5, 0.5, 0.5, 0.5},
                                          {0.75, 0.25, 0.75, 0.25, 0.75},
                                          {0.25, 0.75, 0.25, 0.75, 0.25},
                                          {0.375, 0.375, 0.625, 0.125, 0.875}}));
    // Natural points 0 ... 3 take rows {0}, {0}, {1}, {0, 1}.
    SobolRsg levitan_natural(5, 0, DirectionIntegers::SobolLevitan, false);
    EXPECT_EQ(floats(levitan_natural, 4), (Points{{0.5, 0.5, 0.5, 0.5, 0.5},
                                                  {0.5, 0.5, 0.5, 0.5, 0.5},
                                                  {0.25, 0.75, 0.25, 0.75, 0.25},
                                                  {0.75, 0.25, 0.75, 0.25, 0.75}}));
}

TEST(SobolRsg, PublishedSetsTakeRandomValuesPastTheirTables) {
    // Dimensions 1 ... T - 1 come from the table whatever the seed; dimensions
    // T on take random values drawn from the low 32 bits of the seed.
    struct Case {
        DirectionIntegers set;
        std::size_t table_size;
    };
    for (const Case& c : {Case{DirectionIntegers::SobolLevitan, 40}, Case{DirectionIntegers::SobolLevitanLemieux, 360},
                          Case{DirectionIntegers::JoeKuoD5, 2000}, Case{DirectionIntegers::JoeKuoD7, 1900}}) {
        SCOPED_TRACE(to_string(c.set));
        const std::size_t dimension = c.table_size + 3;
        const SobolRsg zero(dimension, 0, c.set, true);
        const SobolRsg one(dimension, 1, c.set, true);
        const SobolRsg wrapped(dimension, (std::uint64_t{1} << 32) + 1, c.set, true);
        for (std::size_t j = 0; j < SobolRsg::bits; ++j) {
            for (std::size_t k = 0; k < c.table_size; ++k)
                ASSERT_EQ(zero.direction_integer(j, k), one.direction_integer(j, k));
            for (std::size_t k = c.table_size; k < dimension; ++k)
                ASSERT_EQ(wrapped.direction_integer(j, k), one.direction_integer(j, k));
        }
        bool differs = false;
        for (std::size_t j = 0; j < SobolRsg::bits; ++j)
            for (std::size_t k = c.table_size; k < dimension; ++k)
                differs = differs || zero.direction_integer(j, k) != one.direction_integer(j, k);
        EXPECT_TRUE(differs);
    }
}

TEST(SobolRsg, HighDimensionsFromThePublishedTable) {
    // Gray point 1 is rows 0 and 1: (m_1 << 31) XOR (m_2 << 30). The last two
    // dimensions take the table's rows 21198 (m = 1, 3, 5, ...) and 21199
    // (m = 1, 1, 5, ...).
    SobolRsg rsg(SobolRsg::max_dimension, 0, DirectionIntegers::JoeKuoD6, true);
    rsg.next_int32_sequence();
    const auto point = rsg.next_int32_sequence();
    EXPECT_EQ(point[21198], (1u << 31) ^ (3u << 30));
    EXPECT_EQ(point[21199], (1u << 31) ^ (1u << 30));
    // Row 2 of dimension 21199 is m_3 << 29.
    EXPECT_EQ(rsg.direction_integer(2, 21199), 5u << 29);
}

TEST(SobolRsg, FloatPointsAreTheIntegerPointsScaledExactly) {
    // Every coordinate is integer * 2^-32, strictly inside (0, 1).
    SobolRsg rsg(300, 0, DirectionIntegers::JoeKuoD6, true);
    SobolRsg twin = rsg;
    for (int i = 0; i < 2000; ++i) {
        const auto point = rsg.next_sequence();
        const auto integer = twin.next_int32_sequence();
        for (std::size_t k = 0; k < 300; ++k) {
            ASSERT_EQ(point[k], static_cast<double>(integer[k]) / 4294967296.0);
            ASSERT_GT(point[k], 0.0);
            ASSERT_LT(point[k], 1.0);
        }
    }
    // The extremes: 1 and 2^32 - 1 (point 2^32 - 2, see below).
    SobolRsg last(2, 0, DirectionIntegers::JoeKuoD6, true);
    last.skip_to(last_point);
    const auto extremes = last.next_sequence();
    EXPECT_EQ(std::vector<double>(extremes.begin(), extremes.end()), (std::vector<double>{0x1p-32, 1.0 - 0x1p-32}));
    // The lowest set bits of a dimension's direction integers are distinct.
    for (std::size_t k = 0; k < 300; ++k) {
        std::uint64_t lowest_bits = 0;
        for (std::size_t j = 0; j < SobolRsg::bits; ++j) {
            const std::uint32_t v = rsg.direction_integer(j, k);
            lowest_bits |= std::uint64_t{v & (~v + 1)};
        }
        ASSERT_EQ(lowest_bits, 0xFFFFFFFFu) << "dimension " << k;
    }
}

TEST(SobolRsg, SkipTo) {
    // Point 5: N = 6 = 110b, Gray code 101b: rows 0 and 2 in Gray order,
    // rows 1 and 2 in natural order.
    SobolRsg fresh(2, 0, DirectionIntegers::JoeKuoD6, true);
    EXPECT_EQ(as_vector(fresh.skip_to(5)), (std::vector<std::uint32_t>{2684354560u, 536870912u}));
    EXPECT_EQ(integers(fresh, 2), (IntPoints{{2684354560u, 536870912u}, {536870912u, 2684354560u}}));

    SobolRsg drawn(2, 0, DirectionIntegers::JoeKuoD6, true);
    drawn.next_int32_sequence();
    drawn.skip_to(5);
    EXPECT_EQ(integers(drawn, 1), (IntPoints{{536870912u, 2684354560u}}));

    SobolRsg natural(2, 0, DirectionIntegers::JoeKuoD6, false);
    EXPECT_EQ(as_vector(natural.skip_to(5)), (std::vector<std::uint32_t>{1610612736u, 1610612736u}));
    EXPECT_EQ(integers(natural, 2), (IntPoints{{1610612736u, 1610612736u}, {1610612736u, 1610612736u}}));

    // A skip agrees with drawing there, in both orders.
    for (bool gray : {true, false}) {
        SobolRsg walked(40, 0, DirectionIntegers::JoeKuoD6, gray);
        IntPoints points = integers(walked, gray ? 1001 : 1002);
        SobolRsg skipped(40, 0, DirectionIntegers::JoeKuoD6, gray);
        EXPECT_EQ(as_vector(skipped.skip_to(1000)), points.back()) << gray;
    }
}

TEST(SobolRsg, LastSequenceShowsTheLastFloatDraw) {
    SobolRsg rsg(2, 0, DirectionIntegers::JoeKuoD6, true);
    EXPECT_EQ(std::vector<double>(rsg.last_sequence().begin(), rsg.last_sequence().end()),
              (std::vector<double>{0.0, 0.0}));
    rsg.next_int32_sequence();
    rsg.skip_to(7);
    EXPECT_EQ(std::vector<double>(rsg.last_sequence().begin(), rsg.last_sequence().end()),
              (std::vector<double>{0.0, 0.0}));
    const auto drawn = floats(rsg, 1).front();
    rsg.next_int32_sequence();
    EXPECT_EQ(std::vector<double>(rsg.last_sequence().begin(), rsg.last_sequence().end()), drawn);

    // A copy continues on its own.
    SobolRsg copy = rsg;
    const auto next = floats(copy, 3);
    EXPECT_EQ(floats(rsg, 3), next);
}

TEST(SobolRsg, EndOfThePeriod) {
    // Point 2^32 - 2: N = 2^32 - 1. Its Gray code is 2^31, row 31 alone:
    // 1 in dimension 0 and, in dimension 1 (v_j = v_(j-1) XOR v_(j-1) >> 1,
    // the rows of Pascal's triangle mod 2), every bit of C(31, i), all odd.
    // Natural order XORs all 32 rows: all ones in dimension 0, and in
    // dimension 1 the sum of (1 + x)^j over j < 32, which is x^31: 1.
    EXPECT_EQ(error_text([] { SobolRsg(2, 0, DirectionIntegers::JoeKuoD6, true).skip_to(0xFFFFFFFFu); }),
              "<stop: skip exceeds the Sobol sequence period>");

    SobolRsg gray(2, 0, DirectionIntegers::JoeKuoD6, true);
    EXPECT_EQ(gray.draws_left(), 0xFFFFFFFFu);
    gray.skip_to(last_point);
    EXPECT_EQ(gray.draws_left(), 1u);
    EXPECT_EQ(integers(gray, 1), (IntPoints{{1u, 0xFFFFFFFFu}}));
    EXPECT_EQ(gray.draws_left(), 0u);
    EXPECT_EQ(error_text([&] { gray.next_int32_sequence(); }), "<stop: period exceeded>");
    EXPECT_EQ(error_text([&] { gray.next_sequence(); }), "<stop: period exceeded>");
    // Nothing changed: the point, the count of draws left, a skip back works.
    EXPECT_EQ(as_vector(std::span<const std::uint32_t>(gray.skip_to(last_point))),
              (std::vector<std::uint32_t>{1u, 0xFFFFFFFFu}));
    EXPECT_EQ(gray.draws_left(), 0u);

    SobolRsg natural(2, 0, DirectionIntegers::JoeKuoD6, false);
    EXPECT_EQ(natural.draws_left(), std::uint64_t{1} << 32);
    natural.skip_to(last_point);
    EXPECT_EQ(natural.draws_left(), 2u);
    EXPECT_EQ(integers(natural, 2), (IntPoints{{0xFFFFFFFFu, 1u}, {0xFFFFFFFFu, 1u}}));
    EXPECT_EQ(natural.draws_left(), 0u);
    EXPECT_EQ(error_text([&] { natural.next_int32_sequence(); }),
              "<stop: skip exceeds the Sobol sequence period>");

    // After ordinary draws.
    SobolRsg used(2, 0, DirectionIntegers::JoeKuoD6, true);
    integers(used, 10);
    EXPECT_EQ(used.draws_left(), 0xFFFFFFFFu - 10);
    SobolRsg used_natural(2, 0, DirectionIntegers::JoeKuoD6, false);
    integers(used_natural, 10);
    EXPECT_EQ(used_natural.draws_left(), (std::uint64_t{1} << 32) - 10);
}

TEST(SobolRsg, DirectionIntegerSets) {
    using Set = DirectionIntegers;
    const std::vector<Set> unavailable{Set::Jaeckel, Set::Kuo, Set::Kuo2, Set::Kuo3};
    for (Set set : unavailable) {
        EXPECT_FALSE(SobolRsg::is_available(set));
        const std::string expected = "Sobol direction integers " + std::string(to_string(set)) +
                                     " are not available in this build; use JoeKuoD6, JoeKuoD5, JoeKuoD7, "
                                     "SobolLevitan, SobolLevitanLemieux or Unit";
        EXPECT_EQ(error_text([&] { SobolRsg(1, 0, set, true); }), expected);
        EXPECT_EQ(error_text([&] { SobolRsg(SobolRsg::max_dimension, 0, set, false); }), expected);
        // The dimension stops come first.
        EXPECT_EQ(error_text([&] { SobolRsg(0, 0, set, true); }), "<stop: dimensionality must be greater than 0>");
    }
    EXPECT_EQ(error_text([] { SobolRsg(21201, 0, DirectionIntegers::Unit, true); }),
              "<stop: dimensionality 21201 exceeds the number of available primitive polynomials modulo two "
              "(21200)>");

    for (Set set : {Set::SobolLevitan, Set::SobolLevitanLemieux, Set::JoeKuoD5, Set::JoeKuoD7}) {
        EXPECT_TRUE(SobolRsg::is_available(set));
        EXPECT_EQ(SobolRsg(SobolRsg::max_dimension, 0, set, false).dimension(), SobolRsg::max_dimension);
    }
    for (Set set : {Set::Unit, Set::JoeKuoD6}) {
        EXPECT_TRUE(SobolRsg::is_available(set));
        // No random initial values: the seed changes nothing, 2^32 + 1 included.
        const SobolRsg base(SobolRsg::max_dimension, 0, set, true);
        for (std::uint64_t seed : {std::uint64_t{1}, std::uint64_t{42}, (std::uint64_t{1} << 32) + 1}) {
            const SobolRsg other(SobolRsg::max_dimension, seed, set, true);
            for (std::size_t j = 0; j < SobolRsg::bits; j += 7)
                for (std::size_t k = 0; k < SobolRsg::max_dimension; k += 97)
                    ASSERT_EQ(other.direction_integer(j, k), base.direction_integer(j, k));
        }
    }
}

}  // namespace
}  // namespace kestrone
