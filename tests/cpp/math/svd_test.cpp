/*
 * Tests SingularValueDecomposition on small matrices whose factors and signs are known, a 3x2
 * matrix with a closed-form answer, random matrices of several shapes, rank-deficient and widely
 * scaled inputs, and refused inputs. Two helpers turn a thrown Stop or KestroneError into its
 * message so the text can be compared. The other helpers rebuild u diag(sigma) v^T from the
 * factors and compare it with the input. For the random matrices the test checks the factor
 * shapes, descending non-negative singular values and orthonormal columns in both factors.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

#include "errors.hpp"
#include "math/matrixutilities/svd.hpp"

namespace {

using kestrone::Matrix;
using kestrone::SingularValueDecomposition;

// Returns the message of a kestrone::Stop thrown by f, or "no stop" when f returns; any other
// exception propagates.
template <class F>
std::string stop_message(F&& f) {
    try {
        f();
    } catch (const kestrone::Stop& stop) {
        return stop.message();
    }
    return "no stop";
}

// Same as stop_message, but for KestroneError, with "no error" when f returns.
template <class F>
std::string error_message(F&& f) {
    try {
        f();
    } catch (const kestrone::KestroneError& error) {
        return error.message();
    }
    return "no error";
}

// ASSERT on the shapes returns only from this helper, so the elementwise loop never indexes a
// mismatched matrix while the calling test goes on.
void expect_matrix_near(const Matrix& actual, const Matrix& expected, double tolerance) {
    ASSERT_EQ(actual.rows(), expected.rows());
    ASSERT_EQ(actual.cols(), expected.cols());
    for (std::size_t i = 0; i < actual.rows(); ++i)
        for (std::size_t j = 0; j < actual.cols(); ++j)
            EXPECT_NEAR(actual(i, j), expected(i, j), tolerance) << "at (" << i << ", " << j << ")";
}

// Scales column j of u by sigma[j] instead of forming a diagonal matrix; for the 1x1 matrix -2
// this gives 1 * 2 * -1 = -2.
Matrix reconstruct(const SingularValueDecomposition& svd) {
    const Matrix& u = svd.u();
    const Matrix& v = svd.v();
    Matrix us = u;
    for (std::size_t i = 0; i < us.rows(); ++i)
        for (std::size_t j = 0; j < us.cols(); ++j) us(i, j) *= svd.singular_values()[j];
    return Matrix::multiply(us, v.transpose());
}

// Max-abs-element norm, the scale of the reconstruction tolerance.
double max_norm(const Matrix& m) {
    // Starting at 0 gives an all-zero matrix the norm 0, and so a zero tolerance.
    double result = 0.0;
    for (double x : m.data()) result = std::max(result, std::fabs(x));
    return result;
}

// The identity has size cols(): for a tall factor only the columns are orthonormal, not the rows.
void expect_orthonormal_columns(const Matrix& q) {
    expect_matrix_near(Matrix::multiply(q.transpose(), q), [&] {
        Matrix id = Matrix::zeros(q.cols(), q.cols());
        for (std::size_t i = 0; i < q.cols(); ++i) id(i, i) = 1.0;
        return id;
    }(), 1e-13);
}

// Exact signs are pinned, so a change in the sign conventions fails here even when the factors
// stay a valid decomposition.
TEST(SingularValueDecomposition, SmallExamplesWithTheirSigns) {
    {
        // sigma is |-2| = 2 and the sign goes into v.
        const SingularValueDecomposition svd(Matrix::from_rows({{-2.0}}));
        EXPECT_EQ(svd.singular_values(), std::vector<double>{2.0});
        EXPECT_EQ(svd.u(), Matrix::from_rows({{1.0}}));
        EXPECT_EQ(svd.v(), Matrix::from_rows({{-1.0}}));
    }
    {
        // Wide: decomposed through its transpose.
        const SingularValueDecomposition svd(Matrix::from_rows({{3.0, 0.0, 4.0}}));
        // u is 1x1 and v is 3x1; sigma is sqrt(9 + 16) = 5, and both factors come out negated,
        // which still multiplies back to -1 * 5 * (-0.6, 0, -0.8) = (3, 0, 4).
        EXPECT_TRUE(svd.transposed());
        ASSERT_EQ(svd.singular_values().size(), 1u);
        EXPECT_NEAR(svd.singular_values()[0], 5.0, 1e-15);
        expect_matrix_near(svd.u(), Matrix::from_rows({{-1.0}}), 1e-15);
        expect_matrix_near(svd.v(), Matrix::from_rows({{-0.6}, {0.0}, {-0.8}}), 1e-15);
    }
    {
        // The ordering step exchanges the columns of both factors.
        const SingularValueDecomposition svd(Matrix::from_rows({{2.0, 0.0}, {0.0, 3.0}}));
        // Check: u diag(3, 2) = [[0, -2], [3, 0]], and times v^T = [[0, 1], [-1, 0]] that is
        // diag(2, 3) again.
        EXPECT_EQ(svd.singular_values(), (std::vector<double>{3.0, 2.0}));
        const Matrix expected = Matrix::from_rows({{0.0, -1.0}, {1.0, 0.0}});
        expect_matrix_near(svd.u(), expected, 0.0);
        expect_matrix_near(svd.v(), expected, 0.0);
    }
    {
        // Zero singular values take the sign step: v comes out negated.
        const SingularValueDecomposition svd(Matrix::zeros(2, 2));
        // Any orthonormal pair rebuilds the zero matrix, so only these fixed factors tell whether
        // the output changed.
        EXPECT_EQ(svd.singular_values(), (std::vector<double>{0.0, 0.0}));
        expect_matrix_near(svd.u(), Matrix::from_rows({{1.0, 0.0}, {0.0, 1.0}}), 0.0);
        expect_matrix_near(svd.v(), Matrix::from_rows({{-1.0, 0.0}, {0.0, -1.0}}), 0.0);
    }
}

TEST(SingularValueDecomposition, ThreeByTwoAgainstClosedForm) {
    // A^T A = [[35, 44], [44, 56]]: eigenvalues (91 +- sqrt(8185)) / 2.
    const Matrix m = Matrix::from_rows({{1, 2}, {3, 4}, {5, 6}});
    const SingularValueDecomposition svd(m);
    EXPECT_FALSE(svd.transposed());
    // The singular values are the square roots of those eigenvalues, about 9.526 and 0.514.
    EXPECT_NEAR(svd.singular_values()[0], std::sqrt((91 + std::sqrt(8185.0)) / 2), 1e-14);
    EXPECT_NEAR(svd.singular_values()[1], std::sqrt((91 - std::sqrt(8185.0)) / 2), 1e-14);
    expect_matrix_near(reconstruct(svd), m, 1e-14);
}

TEST(SingularValueDecomposition, RandomMatricesAreReconstructed) {
    // A fixed seed repeats the same engine sequence on every run; each wide shape mirrors a tall
    // one.
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> uniform(-10.0, 10.0);
    const std::pair<std::size_t, std::size_t> shapes[] = {{1, 1}, {2, 1}, {5, 5},  {7, 3},
                                                          {3, 7}, {20, 9}, {9, 20}, {30, 30}};
    for (auto [rows, cols] : shapes) {
        Matrix m = Matrix::zeros(rows, cols);
        for (std::size_t i = 0; i < rows; ++i)
            for (std::size_t j = 0; j < cols; ++j) m(i, j) = uniform(rng);
        const SingularValueDecomposition svd(m);
        // The factors are thin: both share k = min(rows, cols) columns, whichever way the input is
        // decomposed.
        const std::size_t k = std::min(rows, cols);
        ASSERT_EQ(svd.u().rows(), rows);
        ASSERT_EQ(svd.u().cols(), k);
        ASSERT_EQ(svd.v().rows(), cols);
        ASSERT_EQ(svd.v().cols(), k);
        const auto& sigma = svd.singular_values();
        for (std::size_t i = 0; i < k; ++i) {
            EXPECT_GE(sigma[i], 0.0);
            if (i > 0) {
                EXPECT_GE(sigma[i - 1], sigma[i]);
            }
        }
        // The tolerance grows with the largest entry and with k: entries below 10 in the 30x30
        // matrix allow up to 1e-13 * 10 * 30 = 3e-11.
        expect_matrix_near(reconstruct(svd), m, 1e-13 * max_norm(m) * static_cast<double>(k));
        expect_orthonormal_columns(svd.u());
        expect_orthonormal_columns(svd.v());
    }
}

TEST(SingularValueDecomposition, RankDeficientAndWidelyScaledMatrices) {
    // Rank one: the outer product of (1, 2, 3) and (4, 5).
    const Matrix outer = Matrix::from_rows({{4, 5}, {8, 10}, {12, 15}});
    const SingularValueDecomposition svd(outer);
    // The only nonzero singular value of x y^T is |x| |y|, here sqrt(1 + 4 + 9) * sqrt(16 + 25).
    EXPECT_NEAR(svd.singular_values()[0], std::sqrt(14.0) * std::sqrt(41.0), 1e-13);
    EXPECT_NEAR(svd.singular_values()[1], 0.0, 1e-14);
    expect_matrix_near(reconstruct(svd), outer, 1e-13);

    // A column whose first element is tiny beside the rest: the length of
    // the column must not overflow.
    const Matrix scaled = Matrix::from_rows({{1e-170}, {1.0}});
    const SingularValueDecomposition tall(scaled);
    // The exact length sqrt(1e-340 + 1) rounds to 1.
    EXPECT_DOUBLE_EQ(tall.singular_values()[0], 1.0);
    expect_matrix_near(reconstruct(tall), scaled, 1e-15);
}

TEST(SingularValueDecomposition, RefusesEmptyAndNonFiniteMatrices) {
    // An empty shape raises a Stop, not a KestroneError, so the matching helper is needed to read
    // it.
    EXPECT_EQ(stop_message([] { SingularValueDecomposition(Matrix::zeros(0, 3)); }),
              "null matrix given");
    EXPECT_EQ(stop_message([] { SingularValueDecomposition(Matrix::zeros(2, 0)); }),
              "null matrix given");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The message gives the zero-based (row, column) of the entry and its value.
    EXPECT_EQ(error_message([&] { SingularValueDecomposition(Matrix::from_rows({{1, 2}, {3, nan}})); }),
              "matrix element (1, 1) is not finite: NaN");
    EXPECT_EQ(error_message([&] { SingularValueDecomposition(Matrix::from_rows({{1, inf, 3}})); }),
              "matrix element (0, 1) is not finite: inf");
}

}  // namespace
