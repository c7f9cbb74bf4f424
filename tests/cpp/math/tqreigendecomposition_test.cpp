#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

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

// Checks a full decomposition of the tridiagonal matrix (diag, sub) against
// the matrix itself: eigenvalues in descending order, first components not
// negative, ||T v - lambda v|| <= tolerance * t for every pair (t the largest
// entry magnitude, at least a third of the 2-norm of T) and |V'V - I| <=
// tolerance entrywise. Orthonormal vectors with small residuals pin the
// eigenvalues to within about the residual (Weyl), so no reference is needed.
void expect_valid_decomposition(const std::vector<double>& diag, const std::vector<double>& sub,
                                const TqrEigenDecomposition& tqr, double tolerance,
                                const std::string& label) {
    SCOPED_TRACE(label);
    const std::size_t n = diag.size();
    const auto& lambda = tqr.eigenvalues();
    const auto& v = tqr.eigenvectors();
    ASSERT_EQ(lambda.size(), n);
    ASSERT_EQ(v.rows(), n);
    double norm = 0.0;
    for (double x : diag) norm = std::max(norm, std::fabs(x));
    for (double x : sub) norm = std::max(norm, std::fabs(x));
    double worst_residual = 0.0;
    double worst_inner_product = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        if (i > 0) {
            EXPECT_GE(lambda[i - 1], lambda[i]) << "at " << i;
        }
        EXPECT_GE(v(0, i), 0.0) << "at " << i;
        double residual2 = 0.0;
        for (std::size_t row = 0; row < n; ++row) {
            // Each term divided by t first, so that matrices near the top of
            // the double range do not overflow here.
            double tv = diag[row] / norm * v(row, i);
            if (row > 0) tv += sub[row - 1] / norm * v(row - 1, i);
            if (row + 1 < n) tv += sub[row] / norm * v(row + 1, i);
            const double term = tv - lambda[i] / norm * v(row, i);
            residual2 += term * term;
        }
        worst_residual = std::max(worst_residual, std::sqrt(residual2));
        for (std::size_t j = 0; j <= i; ++j) {
            double dot = 0.0;
            for (std::size_t row = 0; row < n; ++row) dot += v(row, i) * v(row, j);
            const double deviation = std::fabs(dot - (i == j ? 1.0 : 0.0));
            worst_inner_product = std::max(worst_inner_product, deviation);
        }
    }
    EXPECT_LE(worst_residual, tolerance);
    EXPECT_LE(worst_inner_product, tolerance);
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

// Wilkinson's W21+ (diagonal |i - 10|, i = 0..20) and W21- (diagonal i - 10),
// both with unit couplings (Wilkinson, The Algebraic Eigenvalue Problem,
// 1965, chapter 5). W21+ has pairs of eigenvalues that agree to many digits,
// the top pair to 7.2e-14; W21- has pairs of opposite sign and 0. The 42
// values below were computed with mpmath 1.3 (mp.eigsy at 50 significant
// digits) and rounded to the nearest double; the top pair of W21+ is the
// published 10.746194182903393 and 10.746194182903322.
TEST(TqrEigenDecomposition, WilkinsonMatricesGiveTheirPublishedEigenvalues) {
    const std::vector<double> w21_plus{
        10.746194182903393,  10.746194182903322, 9.210678647361332,  9.210678647304919,
        8.038941122829023,   8.038941115814273,  7.003952209528675,  7.003951798616375,
        6.000234031584167,   6.000217522257098,  5.000244425001913,  4.999782477742902,
        4.004354023440857,   3.996048201383625,  3.0430992925788236, 2.961058884185727,
        2.130209219362506,   1.7893213526950813, 0.9475343675292933, 0.25380581709667815,
        -1.1254415221199843};
    const std::vector<double> w21_minus_upper{10.746194182903357, 9.210678647333047,
                                              8.038941119306442,  7.003952002665361,
                                              6.000225680185171,  5.000008158672945,
                                              4.000000205070438,  3.0000000038081267,
                                              2.000000000054488,  1.0000000000006197};
    std::vector<double> w21_minus(w21_minus_upper);
    w21_minus.push_back(0.0);
    for (auto it = w21_minus_upper.rbegin(); it != w21_minus_upper.rend(); ++it)
        w21_minus.push_back(-*it);

    const std::vector<double> sub(20, 1.0);
    std::vector<double> plus_diag(21), minus_diag(21);
    for (int i = 0; i < 21; ++i) {
        plus_diag[i] = std::fabs(i - 10.0);
        minus_diag[i] = i - 10.0;
    }
    struct Case {
        const char* name;
        const std::vector<double>& diag;
        const std::vector<double>& expected;
    };
    for (const Case& c : {Case{"W21+", plus_diag, w21_plus}, Case{"W21-", minus_diag, w21_minus}}) {
        for (Shift shift : {Shift::Overrelaxed, Shift::NearestEigenvalue}) {
            const std::string label =
                std::string(c.name) + (shift == Shift::Overrelaxed ? " overrelaxed" : " nearest");
            const TqrEigenDecomposition tqr(c.diag, sub, Mode::Full, shift);
            // 2e-14 is under eight times the rounding of ||T|| = 12; the
            // over-relaxed sweeps, more numerous, collect the most of it.
            for (int i = 0; i < 21; ++i) {
                EXPECT_NEAR(tqr.eigenvalues()[i], c.expected[i], 2e-14) << label << " at " << i;
            }
            if (&c.expected == &w21_plus) {
                // The top pair is resolved: 7.15996e-14 apart (mpmath).
                EXPECT_NEAR(tqr.eigenvalues()[0] - tqr.eigenvalues()[1], 7.16e-14, 1.5e-14)
                    << label;
            }
            expect_valid_decomposition(c.diag, sub, tqr, 1e-14, label);
        }
    }
}

// A persymmetric tridiagonal matrix (symmetric about both diagonals) has
// eigenvectors that are alternately symmetric and antisymmetric; random ones
// used to stall the sweeps in both shift modes.
TEST(TqrEigenDecomposition, RandomPersymmetricMatricesConvergeInBothShiftModes) {
    std::mt19937 rng(20240612);
    std::uniform_real_distribution<double> uniform(-1.0, 1.0);
    std::uniform_int_distribution<std::size_t> size(2, 30);
    for (int m = 0; m < 200; ++m) {
        const std::size_t n = size(rng);
        std::vector<double> diag(n), sub(n - 1);
        for (std::size_t i = 0; i < (n + 1) / 2; ++i) diag[i] = diag[n - 1 - i] = uniform(rng);
        for (std::size_t i = 0; i < n / 2; ++i) sub[i] = sub[n - 2 - i] = uniform(rng);
        for (Shift shift : {Shift::Overrelaxed, Shift::NearestEigenvalue}) {
            const std::string label = "matrix " + std::to_string(m) + " of size " +
                                      std::to_string(n) +
                                      (shift == Shift::Overrelaxed ? " overrelaxed" : " nearest");
            try {
                const TqrEigenDecomposition tqr(diag, sub, Mode::Full, shift);
                expect_valid_decomposition(diag, sub, tqr, 1e-12, label);
            } catch (const kestrone::KestroneError& error) {
                ADD_FAILURE() << label << ": " << error.message();
            }
        }
    }
}

// Entries near 1e160 overflowed the squares of the rotations and entries near
// 1e-200 underflowed them. The eigenvalues scale with the matrix; a power of
// two scales them exactly, since the sweeps then run on the same numbers.
TEST(TqrEigenDecomposition, ScaledMatricesGiveScaledEigenvalues) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> uniform(-1.0, 1.0);
    const std::size_t n = 12;
    std::vector<double> diag(n), sub(n - 1);
    for (auto& x : diag) x = uniform(rng);
    for (auto& x : sub) x = uniform(rng);
    for (Shift shift : {Shift::Overrelaxed, Shift::NearestEigenvalue}) {
        const TqrEigenDecomposition base(diag, sub, Mode::Full, shift);
        const double largest = std::max(base.eigenvalues().front(), -base.eigenvalues().back());
        const struct {
            double scale;
            bool exact;
        } cases[] = {{1e160, false}, {1e200, false}, {1e-200, false}, {0x1p600, true},
                     {0x1p-600, true}};
        for (const auto& [scale, exact] : cases) {
            std::vector<double> scaled_diag(diag), scaled_sub(sub);
            for (auto& x : scaled_diag) x *= scale;
            for (auto& x : scaled_sub) x *= scale;
            const TqrEigenDecomposition scaled(scaled_diag, scaled_sub, Mode::Full, shift);
            for (std::size_t i = 0; i < n; ++i) {
                if (exact) {
                    EXPECT_EQ(scaled.eigenvalues()[i], scale * base.eigenvalues()[i])
                        << scale << " at " << i;
                } else {
                    EXPECT_NEAR(scaled.eigenvalues()[i] / scale, base.eigenvalues()[i],
                                1e-14 * largest)
                        << scale << " at " << i;
                }
                for (std::size_t row = 0; row < n; ++row) {
                    EXPECT_NEAR(scaled.eigenvectors()(row, i), base.eigenvectors()(row, i), 1e-12)
                        << scale << " at " << row << ", " << i;
                }
            }
            if (exact) {
                EXPECT_EQ(scaled.iterations(), base.iterations()) << scale;
            }
        }
    }
}

// Entries that span most of the exponent range along the diagonal (a factor
// of 1e-15 a row), with the large end on either side: the rotations of a
// sweep underflow long before they reach the far end of the block.
TEST(TqrEigenDecomposition, GradedMatricesConvergeWhicheverEndIsLarge) {
    const std::size_t n = 20;
    std::vector<double> diag(n), sub(n - 1);
    for (std::size_t i = 0; i < n; ++i) {
        diag[i] = (i % 2 == 0 ? 1.0 : -1.0) * (1.0 + 0.1 * i) * std::pow(10.0, -15.0 * i);
        if (i + 1 < n) sub[i] = std::pow(10.0, -15.0 * i - 7.5);
    }
    const std::vector<double> reversed_diag(diag.rbegin(), diag.rend());
    const std::vector<double> reversed_sub(sub.rbegin(), sub.rend());
    for (Shift shift : {Shift::Overrelaxed, Shift::NearestEigenvalue}) {
        const std::string mode = shift == Shift::Overrelaxed ? " overrelaxed" : " nearest";
        expect_valid_decomposition(diag, sub, TqrEigenDecomposition(diag, sub, Mode::Full, shift),
                                   1e-14, "large end on top" + mode);
        expect_valid_decomposition(
            reversed_diag, reversed_sub,
            TqrEigenDecomposition(reversed_diag, reversed_sub, Mode::Full, shift), 1e-14,
            "large end at the bottom" + mode);
    }
}

// Near the top of the double range the sum in the negligibility test used to
// overflow, which called every coupling negligible and returned the diagonal;
// subnormal entries used to underflow every rotation.
TEST(TqrEigenDecomposition, EntriesAtTheEdgesOfTheDoubleRange) {
    const double root3 = std::sqrt(3.0);
    struct Case {
        std::vector<double> diag;
        std::vector<double> sub;
        // [[1, 1, 0], [1, -1, 1], [0, 1, 1]] has the eigenvalues sqrt(3), 1,
        // -sqrt(3); [[1, 1, 0], [1, 2, 1], [0, 1, 3]] has 2 + sqrt(3), 2,
        // 2 - sqrt(3); [[0, 1], [1, 0]] has 1 and -1.
        std::vector<double> expected;
        double relative_tolerance;
    };
    const double smallest = std::numeric_limits<double>::denorm_min();
    const std::vector<Case> cases{
        {{1e308, -1e308, 1e308}, {1e308, 1e308}, {root3 * 1e308, 1e308, -root3 * 1e308}, 1e-15},
        {{0x1p1020, -0x1p1020, 0x1p1020},
         {0x1p1020, 0x1p1020},
         {root3 * 0x1p1020, 0x1p1020, -root3 * 0x1p1020},
         1e-15},
        {{0.0, 0.0}, {smallest}, {smallest, -smallest}, 0.0},
        // Subnormal entries carry about 45 bits: 1e-310 is off by up to 2.5e-14.
        {{1e-310, 2e-310, 3e-310},
         {1e-310, 1e-310},
         {(2.0 + root3) * 1e-310, 2e-310, (2.0 - root3) * 1e-310},
         2e-13},
    };
    for (std::size_t c = 0; c < cases.size(); ++c) {
        for (Shift shift : {Shift::Overrelaxed, Shift::NearestEigenvalue}) {
            const TqrEigenDecomposition tqr(cases[c].diag, cases[c].sub, Mode::Full, shift);
            const double scale = std::fabs(cases[c].expected.front());
            for (std::size_t i = 0; i < cases[c].expected.size(); ++i) {
                EXPECT_NEAR(tqr.eigenvalues()[i] / scale, cases[c].expected[i] / scale,
                            cases[c].relative_tolerance)
                    << "case " << c << " at " << i;
            }
            expect_valid_decomposition(cases[c].diag, cases[c].sub, tqr, 1e-14,
                                       "case " + std::to_string(c));
        }
    }
}

}  // namespace

namespace {

// Two 2x2 blocks [[0, a], [a, 0]] and [[0, b], [b, 0]] joined by a coupling
// c so small that the rotations of a sweep square to zero when they reach
// it. The eigenvalues are +-|a| and +-|b| to within c; a sweep that stops
// there must leave the coupling it has rotated (its sign included) in the
// lower block, or that block's eigenvectors come out paired with the
// eigenvalues of the opposite sign.
TEST(TqrEigenDecomposition, UnderflowingRotationsKeepEachVectorWithItsEigenvalue) {
    struct Case {
        std::vector<double> sub;
        std::vector<double> expected;
    };
    const std::vector<Case> cases{
        {{-1.0, 1e-170, 1.0}, {1.0, 1.0, -1.0, -1.0}},
        {{-1.5e-3, 2e-174, 1.7}, {1.7, 1.5e-3, -1.5e-3, -1.7}},
        {{-1.5e259, 2e88, 1.7e262}, {1.7e262, 1.5e259, -1.5e259, -1.7e262}},
    };
    const std::vector<double> diag(4, 0.0);
    for (std::size_t c = 0; c < cases.size(); ++c) {
        for (Shift shift : {Shift::Overrelaxed, Shift::NearestEigenvalue}) {
            const std::string label = "case " + std::to_string(c) +
                                      (shift == Shift::Overrelaxed ? " overrelaxed" : " nearest");
            const TqrEigenDecomposition tqr(diag, cases[c].sub, Mode::Full, shift);
            for (std::size_t i = 0; i < 4; ++i) {
                EXPECT_NEAR(tqr.eigenvalues()[i] / cases[c].expected[i], 1.0, 1e-15) << label << " at " << i;
            }
            expect_valid_decomposition(diag, cases[c].sub, tqr, 1e-14, label);
        }
    }
}

// Diagonal entries and couplings far below the largest entry of their block,
// which the local negligibility test never sets apart: a sweep shifted by an
// eigenvalue of the block's large end moves nothing at its small end, where
// every rotation underflows. Such a row is split off at the rounding of the
// block. Eigenvalues below that rounding are known only to it (+-1e-128 here
// would do as well), so the large pair, the residuals and the orthogonality
// are what is checked.
TEST(TqrEigenDecomposition, RowsFarBelowTheirBlockAreSplitOff) {
    struct Case {
        std::vector<double> diag;
        std::vector<double> sub;
        double largest;  // the largest eigenvalue, and minus the smallest
    };
    const std::vector<Case> cases{
        {{-1e-183, 1e-144, 0.0, 0.0}, {1e-128, 1e-155, 1e43}, 1e43},
        {{-1e-292, 0.0, 0.0, 1e-267, 1e-258}, {1e-293, 1e-28, 1.0, 1e-191}, 1.0},
    };
    for (std::size_t c = 0; c < cases.size(); ++c) {
        for (Shift shift : {Shift::Overrelaxed, Shift::NearestEigenvalue}) {
            const std::string label = "case " + std::to_string(c) +
                                      (shift == Shift::Overrelaxed ? " overrelaxed" : " nearest");
            try {
                const TqrEigenDecomposition tqr(cases[c].diag, cases[c].sub, Mode::Full, shift);
                const auto& lambda = tqr.eigenvalues();
                EXPECT_NEAR(lambda.front() / cases[c].largest, 1.0, 1e-15) << label;
                EXPECT_NEAR(lambda.back() / cases[c].largest, -1.0, 1e-15) << label;
                expect_valid_decomposition(cases[c].diag, cases[c].sub, tqr, 1e-14, label);
            } catch (const kestrone::KestroneError& error) {
                ADD_FAILURE() << label << ": " << error.message();
            }
        }
    }
}

// Entries of random sign and of magnitudes spread over most of the double
// range, some diagonals zero: couplings that no neighbouring diagonal can
// call negligible, rotations that underflow mid-sweep, and blocks that are
// graded in both directions at once.
TEST(TqrEigenDecomposition, RandomMatricesSpanningTheExponentRange) {
    std::mt19937 rng(1968);
    std::uniform_real_distribution<double> uniform(-1.0, 1.0);
    std::uniform_real_distribution<double> exponent(-300.0, 300.0);
    std::uniform_int_distribution<std::size_t> size(2, 30);
    for (int m = 0; m < 300; ++m) {
        const std::size_t n = size(rng);
        std::vector<double> diag(n), sub(n - 1);
        const bool zero_diagonals = m % 3 == 0;
        for (auto& x : diag) x = zero_diagonals && rng() % 2 ? 0.0 : uniform(rng) * std::pow(10.0, exponent(rng));
        for (auto& x : sub) x = uniform(rng) * std::pow(10.0, exponent(rng));
        for (Shift shift : {Shift::Overrelaxed, Shift::NearestEigenvalue}) {
            const std::string label = "matrix " + std::to_string(m) + " of size " + std::to_string(n) +
                                      (shift == Shift::Overrelaxed ? " overrelaxed" : " nearest");
            try {
                const TqrEigenDecomposition tqr(diag, sub, Mode::Full, shift);
                expect_valid_decomposition(diag, sub, tqr, 1e-12, label);
            } catch (const kestrone::KestroneError& error) {
                ADD_FAILURE() << label << ": " << error.message();
            }
        }
    }
}

}  // namespace
