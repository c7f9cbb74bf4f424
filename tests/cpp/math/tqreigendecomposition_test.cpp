#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "errors.hpp"
#include "math/matrixutilities/tqreigendecomposition.hpp"

namespace {

using kestrone::TqrEigenDecomposition;
using Mode = TqrEigenDecomposition::EigenvectorMode;
using Shift = TqrEigenDecomposition::ShiftMode;

template <class F>
std::string stop_message(F&& f) {
    try {
        f();
    } catch (const kestrone::Stop& stop) {
        return stop.message();
    }
    return "no stop";
}

template <class F>
std::string error_message(F&& f) {
    try {
        f();
    } catch (const kestrone::KestroneError& error) {
        return error.message();
    }
    return "no error";
}

TEST(TqrEigenDecomposition, TwoByTwo) {
    const std::vector<double> diag{2.0, 2.0};
    const std::vector<double> sub{1.0};
    for (Shift shift : {Shift::Unshifted, Shift::Overrelaxed, Shift::NearestEigenvalue}) {
        const TqrEigenDecomposition tqr(diag, sub, Mode::Full, shift);
        ASSERT_EQ(tqr.eigenvalues().size(), 2u);
        EXPECT_NEAR(tqr.eigenvalues()[0], 3.0, 1e-14);
        EXPECT_NEAR(tqr.eigenvalues()[1], 1.0, 1e-14);
        const double h = std::sqrt(0.5);
        const auto& v = tqr.eigenvectors();
        EXPECT_NEAR(v.at(0, 0), h, 1e-14);
        EXPECT_NEAR(v.at(1, 0), h, 1e-14);
        EXPECT_NEAR(v.at(0, 1), h, 1e-14);
        EXPECT_NEAR(v.at(1, 1), -h, 1e-14);
        if (shift == Shift::NearestEigenvalue)
            EXPECT_EQ(tqr.iterations(), 1u);
        else
            EXPECT_GT(tqr.iterations(), 1u);
    }
}

TEST(TqrEigenDecomposition, LaguerreJacobiMatrixGivesLaguerreRoots) {
    // L3(x) = (-x^3 + 9x^2 - 18x + 6)/6; its roots and the Gauss-Laguerre
    // weights of order 3 (Abramowitz & Stegun, table 25.9).
    const double roots[] = {6.289945082937479, 2.294280360279042, 0.4157745567834791};
    const double weights[] = {0.01038925650158613, 0.2785177335692409, 0.7110930099291730};
    const TqrEigenDecomposition tqr(std::vector<double>{1, 3, 5}, std::vector<double>{1, 2},
                                    Mode::FirstRow, Shift::Overrelaxed);
    ASSERT_EQ(tqr.eigenvectors().rows(), 1u);
    ASSERT_EQ(tqr.eigenvectors().cols(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(tqr.eigenvalues()[i], roots[i], 1e-14 * roots[i]);
        const double v = tqr.eigenvectors().at(0, i);
        EXPECT_GE(v, 0.0);
        EXPECT_NEAR(v * v, weights[i], 1e-14);
    }
}

TEST(TqrEigenDecomposition, SingleElementAndDiagonalMatrices) {
    const TqrEigenDecomposition one(std::vector<double>{-4.5}, std::vector<double>{});
    EXPECT_EQ(one.iterations(), 0u);
    EXPECT_EQ(one.eigenvalues(), std::vector<double>{-4.5});
    EXPECT_EQ(one.eigenvectors(), kestrone::Matrix::from_rows({{1.0}}));
    const TqrEigenDecomposition none(std::vector<double>{-4.5}, std::vector<double>{}, Mode::Omitted);
    EXPECT_EQ(none.eigenvectors().rows(), 0u);
    EXPECT_EQ(none.eigenvectors().cols(), 1u);

    const TqrEigenDecomposition diag(std::vector<double>{1, 5, -2, 3}, std::vector<double>{0, 0, 0});
    EXPECT_EQ(diag.iterations(), 0u);
    EXPECT_EQ(diag.eigenvalues(), (std::vector<double>{5, 3, 1, -2}));
    EXPECT_EQ(diag.eigenvectors(), kestrone::Matrix::from_rows(
                                       {{0, 0, 1, 0}, {1, 0, 0, 0}, {0, 0, 0, 1}, {0, 1, 0, 0}}));
}

TEST(TqrEigenDecomposition, RandomMatricesAreDecomposedConsistently) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> uniform(-1.0, 1.0);
    for (std::size_t n : {3u, 8u, 25u}) {
        std::vector<double> diag(n), sub(n - 1);
        for (auto& x : diag) x = uniform(rng);
        for (auto& x : sub) x = uniform(rng);
        const TqrEigenDecomposition full(diag, sub, Mode::Full, Shift::Overrelaxed);
        const auto& lambda = full.eigenvalues();
        const auto& v = full.eigenvectors();
        for (std::size_t i = 0; i < n; ++i) {
            if (i > 0) {
                EXPECT_GE(lambda[i - 1], lambda[i]);
            }
            EXPECT_GE(v.at(0, i), 0.0);
            // T v = lambda v and the columns are orthonormal.
            for (std::size_t row = 0; row < n; ++row) {
                double tv = diag[row] * v(row, i);
                if (row > 0) tv += sub[row - 1] * v(row - 1, i);
                if (row + 1 < n) tv += sub[row] * v(row + 1, i);
                EXPECT_NEAR(tv, lambda[i] * v(row, i), 1e-13);
            }
            for (std::size_t j = 0; j <= i; ++j) {
                double dot = 0.0;
                for (std::size_t row = 0; row < n; ++row) dot += v(row, i) * v(row, j);
                EXPECT_NEAR(dot, i == j ? 1.0 : 0.0, 1e-13);
            }
        }
        // The eigenvalues and sweep count do not depend on the vectors kept,
        // and the first row agrees with the full matrix.
        for (Mode mode : {Mode::Omitted, Mode::FirstRow}) {
            const TqrEigenDecomposition other(diag, sub, mode, Shift::Overrelaxed);
            EXPECT_EQ(other.eigenvalues(), lambda);
            EXPECT_EQ(other.iterations(), full.iterations());
            if (mode == Mode::FirstRow) {
                for (std::size_t i = 0; i < n; ++i) {
                    EXPECT_EQ(other.eigenvectors().at(0, i), v.at(0, i));
                }
            }
        }
    }
}

TEST(TqrEigenDecomposition, ShapeStops) {
    EXPECT_EQ(stop_message([] { TqrEigenDecomposition(std::vector<double>{}, std::vector<double>{}); }),
              "null diagonal given");
    EXPECT_EQ(stop_message([] {
                  TqrEigenDecomposition(std::vector<double>{1, 2}, std::vector<double>{1, 2});
              }),
              "wrong dimensions");
}

TEST(TqrEigenDecomposition, NonFiniteEntriesAreRefused) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(error_message([&] {
                  TqrEigenDecomposition(std::vector<double>{1, nan}, std::vector<double>{1});
              }),
              "diagonal element 1 is not finite: NaN");
    EXPECT_EQ(error_message([&] { TqrEigenDecomposition(std::vector<double>{nan}, std::vector<double>{}); }),
              "diagonal element 0 is not finite: NaN");
    EXPECT_EQ(error_message([&] {
                  TqrEigenDecomposition(std::vector<double>{1, 2, 3}, std::vector<double>{0.5, -inf});
              }),
              "sub-diagonal element 1 is not finite: -inf");
}

TEST(TqrEigenDecomposition, NonConvergingSweepsEndWithAnError) {
    // Eigenvalues +1 and -1: the unshifted sweep maps [[0, 1], [1, 0]] onto
    // itself (with the coupling's sign flipped) and never deflates.
    EXPECT_EQ(error_message([] {
                  TqrEigenDecomposition(std::vector<double>{0, 0}, std::vector<double>{1}, Mode::Full,
                                        Shift::Unshifted);
              }),
              "tridiagonal eigen decomposition did not converge in 2000 sweeps");
    // The shifted sweeps solve it at once.
    const TqrEigenDecomposition shifted(std::vector<double>{0, 0}, std::vector<double>{1});
    EXPECT_NEAR(shifted.eigenvalues()[0], 1.0, 1e-15);
    EXPECT_NEAR(shifted.eigenvalues()[1], -1.0, 1e-15);
}

}  // namespace
