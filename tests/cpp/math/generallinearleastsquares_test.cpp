/*
 * Tests the general linear least-squares fit, which takes samples x, values y and a list of basis
 * functions and returns one coefficient per function. Each test builds a fit through the `fit`
 * helper. It checks exact and minimum-norm solutions, a quadratic fit against normal equations
 * worked by hand, and the exact text of each input error.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "errors.hpp"
#include "math/generallinearleastsquares.hpp"

namespace {

using kestrone::GeneralLinearLeastSquares;
using Basis = std::vector<GeneralLinearLeastSquares::BasisFunction>;

// Runs f and returns the message of a thrown KestroneError, or "no error" when f returns normally;
// any other exception type propagates to the test.
template <class F>
std::string error_message(F&& f) {
    try {
        f();
    } catch (const kestrone::KestroneError& error) {
        return error.message();
    }
    return "no error";
}

// Constructs a fit and keeps only its coefficients, in the order of the basis.
std::vector<double> fit(const std::vector<double>& x, const std::vector<double>& y,
                        const Basis& basis) {
    return GeneralLinearLeastSquares(x, y, basis).coefficients();
}

// Basis functions reused by the cases: 1, x and x^2.
const auto one = [](double) { return 1.0; };
const auto identity = [](double x) { return x; };
const auto square = [](double x) { return x * x; };

TEST(GeneralLinearLeastSquares, ExactAndMinimumNormFits) {
    struct Case {
        const char* name;
        std::vector<double> x, y;
        Basis basis;
        std::vector<double> expected;
    } cases[] = {
        {"line through three points", {0, 1, 2}, {1, 3, 5}, {one, identity}, {1, 2}},
        // as many samples as functions: a + b = 5, 2a + 4b = 7
        {"square system", {1, 2}, {5, 7}, {identity, square}, {6.5, -1.5}},
        // the repeated function shares the weight equally
        {"repeated function", {0, 1, 2}, {2, 2, 2}, {one, one}, {1, 1}},
        // a function that is zero on every sample gets nothing
        {"vanishing function", {0, 1, 2}, {1, 2, 3}, {one, [](double x) { return 0 * x; }}, {2, 0}},
    };
    // Checks the coefficient count first, so the element loop never reads past either vector.
    for (const auto& c : cases) {
        const auto a = fit(c.x, c.y, c.basis);
        ASSERT_EQ(a.size(), c.expected.size()) << c.name;
        for (std::size_t i = 0; i < a.size(); ++i) EXPECT_NEAR(a[i], c.expected[i], 1e-14) << c.name;
    }
}

TEST(GeneralLinearLeastSquares, QuadraticFitMatchesNormalEquations) {
    // y = x^2 + noise on x = -2..2 with the basis (1, x, x^2). With the
    // symmetric samples the normal equations decouple:
    //   b = sum(x y) / sum(x^2),
    //   [5 10; 10 34] (a, c) = (sum y, sum x^2 y).
    const std::vector<double> x{-2, -1, 0, 1, 2};
    // Sums over x = -2..2: sum x^2 = 10 and sum x^4 = 34, which give the matrix in the comment
    // above.
    const std::vector<double> y{4.1, 0.9, 0.2, 1.1, 3.8};
    const double sy = 10.1;                       // 4.1 + 0.9 + 0.2 + 1.1 + 3.8
    const double sxy = -8.2 - 0.9 + 1.1 + 7.6;    // -0.4
    const double sx2y = 16.4 + 0.9 + 1.1 + 15.2;  // 33.6
    const double b = sxy / 10.0;
    // det = 170 - 100 = 70, so a = (343.4 - 336) / 70 ≈ 0.1057 and c = (168 - 101) / 70 ≈ 0.957; b
    // = -0.4 / 10 = -0.04.
    const double det = 5.0 * 34.0 - 10.0 * 10.0;
    const double a = (34.0 * sy - 10.0 * sx2y) / det;
    const double c = (5.0 * sx2y - 10.0 * sy) / det;
    const auto coefficients = fit(x, y, {one, identity, square});
    EXPECT_NEAR(coefficients[0], a, 1e-14);
    EXPECT_NEAR(coefficients[1], b, 1e-14);
    EXPECT_NEAR(coefficients[2], c, 1e-14);
}

TEST(GeneralLinearLeastSquares, Errors) {
    EXPECT_EQ(error_message([] { fit({1, 2, 3}, {1, 2}, {}); }),
              "sample set need to be of the same size, got 3 regressors and 2 values");
    EXPECT_EQ(error_message([] { fit({1, 2}, {1, 2}, {}); }), "no basis functions given");
    // Two samples cannot determine three coefficients.
    EXPECT_EQ(error_message([] { fit({1, 2}, {1, 2}, {one, identity, square}); }),
              "sample set is too small");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Indices in the messages count from zero: y[1] is the NaN.
    EXPECT_EQ(error_message([&] { fit({1, 2}, {1, nan}, {one}); }),
              "sample value 1 is not finite: NaN");
    // 1 / x at x[1] = 0 is inf, so the message names function 1 at sample 1 with its x and value.
    EXPECT_EQ(error_message([] { fit({1, 0}, {1, 2}, {one, [](double x) { return 1 / x; }}); }),
              "basis function 1 is not finite at sample 1 (x = 0): inf");
}

}  // namespace
