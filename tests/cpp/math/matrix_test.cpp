/*
 * Exercises the Matrix type through its public members: row-major storage behind data(),
 * bounds-checked at and row that raise kestrone::Stop with the shape in the message, the unchecked
 * operator(), zero-sized shapes, product, transpose and scaling, and an overflow check on the size
 * in zeros. stop_message runs a callable and returns the Stop's message, so each failing call is
 * checked by its exact text.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "errors.hpp"
#include "math/matrix.hpp"

namespace {

using kestrone::Matrix;

// Only kestrone::Stop is caught, so any other exception escapes and fails the test; returning "no
// stop" turns a call that did not stop into a visible string mismatch.
template <class F>
std::string stop_message(F&& f) {
    try {
        f();
    } catch (const kestrone::Stop& stop) {
        return stop.message();
    }
    return "no stop";
}

TEST(Matrix, RowMajorLayoutAndCheckedIndexes) {
    Matrix m = Matrix::from_rows({{1, 2, 3}, {4, 5, 6}});
    ASSERT_EQ(m.rows(), 2u);
    ASSERT_EQ(m.cols(), 3u);
    EXPECT_EQ(m.at(1, 2), 6.0);
    // Row-major: entry (1, 2) of a 2x3 matrix sits at 1*3 + 2 = 5, and entry (1, 0) at 1*3 + 0 =
    // 3.
    EXPECT_EQ(m.data()[5], 6.0);
    EXPECT_EQ(m.data()[3], 4.0);
    m.at(0, 1) = -2.0;
    // operator() reads the same storage that the at() reference just wrote.
    EXPECT_EQ(m(0, 1), -2.0);
    EXPECT_EQ(stop_message([&] { m.at(2, 0); }),
              "matrix index (2, 0) out of bounds for a 2x3 matrix");
    // Position 3 exists in the buffer, but column 3 does not.
    EXPECT_EQ(stop_message([&] { m.at(0, 3); }),
              "matrix index (0, 3) out of bounds for a 2x3 matrix");
    EXPECT_EQ(stop_message([&] { m.row(2); }), "row index 2 out of bounds for 2 rows");
    const auto r = m.row(1);
    EXPECT_EQ(std::vector<double>(r.begin(), r.end()), (std::vector<double>{4, 5, 6}));
    // The -2 written through at(0, 1) shows up in the rows.
    EXPECT_EQ(m.to_rows(), (std::vector<std::vector<double>>{{1, -2, 3}, {4, 5, 6}}));
}

TEST(Matrix, EmptyShapes) {
    const Matrix z = Matrix::zeros(0, 5);
    EXPECT_EQ(z.rows(), 0u);
    EXPECT_EQ(z.cols(), 5u);
    // Zero rows give an empty list of rows even though cols() is 5.
    EXPECT_TRUE(z.to_rows().empty());
    const Matrix t = z.transpose();
    EXPECT_EQ(t.rows(), 5u);
    EXPECT_EQ(t.cols(), 0u);
    // With an inner size of 0, every entry is an empty sum, so the 3x2 product is all zeros.
    const Matrix p = Matrix::multiply(Matrix::zeros(3, 0), Matrix::zeros(0, 2));
    EXPECT_EQ(p, Matrix::zeros(3, 2));
}

TEST(Matrix, ProductTransposeAndScale) {
    const Matrix a = Matrix::from_rows({{1, 2, 3}, {4, 5, 6}});
    const Matrix b = Matrix::from_rows({{7, 8}, {9, 10}, {11, 12}});
    // 1*7+2*9+3*11 = 58, 1*8+2*10+3*12 = 64, 4*7+5*9+6*11 = 139, 4*8+5*10+6*12 = 154
    EXPECT_EQ(Matrix::multiply(a, b), Matrix::from_rows({{58, 64}, {139, 154}}));
    EXPECT_EQ(a.transpose(), Matrix::from_rows({{1, 4}, {2, 5}, {3, 6}}));
    EXPECT_EQ(a.scaled(0.5), Matrix::from_rows({{0.5, 1, 1.5}, {2, 2.5, 3}}));
    // a is 2x3, so a times a would need its 3 columns to equal its 2 rows.
    EXPECT_EQ(stop_message([&] { Matrix::multiply(a, a); }),
              "matrix product shape mismatch: 3 columns and 2 rows");
}

TEST(Matrix, ProductAccumulatesInIncreasingK) {
    // Row (1e16, 1, 1, -1e16) times a column of ones: in increasing k the
    // ones are absorbed by 1e16 and the result is exactly 0.
    const Matrix a = Matrix::from_rows({{1e16, 1, 1, -1e16}});
    const Matrix ones = Matrix::from_rows({{1}, {1}, {1}, {1}});
    // Another order, such as adding the two ones first to get 2, would leave 1e16 + 2 - 1e16 = 2
    // rather than 0.
    EXPECT_EQ(Matrix::multiply(a, ones).at(0, 0), 0.0);
}

TEST(Matrix, SizeOverflowStops) {
    // big is 2^63, so big * 2 wraps to 0 in std::size_t; an unchecked product would ask for an
    // empty buffer.
    const std::size_t big = std::numeric_limits<std::size_t>::max() / 2 + 1;
    const std::string message = stop_message([&] { Matrix::zeros(big, 2); });
    // Only the word "overflows" is required, and the full message is printed on failure.
    EXPECT_NE(message.find("overflows"), std::string::npos) << message;
}

}  // namespace
