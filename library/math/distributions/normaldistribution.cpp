#include "math/distributions/normaldistribution.hpp"

#include <cmath>
#include <limits>

#include "errors.hpp"
#include "math/errorfunction.hpp"

namespace kestrone {

namespace {

constexpr double epsilon = 2.220446049250313e-16;
constexpr double largest = std::numeric_limits<double>::max();

void check_sigma(double sigma) {
    KS_REQUIRE(std::isfinite(sigma) && sigma > 0.0,
               "sigma ({}) must be finite and positive", sigma);
}

// Acklam's coefficients: central region a1..a6 / b1..b5, tails c1..c6 / d1..d4.
constexpr double a1 = -3.969683028665376e+01;
constexpr double a2 = 2.209460984245205e+02;
constexpr double a3 = -2.759285104469687e+02;
constexpr double a4 = 1.383577518672690e+02;
constexpr double a5 = -3.066479806614716e+01;
constexpr double a6 = 2.506628277459239e+00;

constexpr double b1 = -5.447609879822406e+01;
constexpr double b2 = 1.615858368580409e+02;
constexpr double b3 = -1.556989798598866e+02;
constexpr double b4 = 6.680131188771972e+01;
constexpr double b5 = -1.328068155288572e+01;

constexpr double c1 = -7.784894002430293e-03;
constexpr double c2 = -3.223964580411365e-01;
constexpr double c3 = -2.400758277161838e+00;
constexpr double c4 = -2.549732539343734e+00;
constexpr double c5 = 4.374664141464968e+00;
constexpr double c6 = 2.938163982698783e+00;

constexpr double d1 = 7.784695709041462e-03;
constexpr double d2 = 3.224671290700398e-01;
constexpr double d3 = 2.445134137142996e+00;
constexpr double d4 = 3.754408661907416e+00;

constexpr double x_low = 0.02425;
constexpr double x_high = 1.0 - x_low;  // 0.97575

// The lower-tail expression in q = sqrt(-2 ln p).
double tail(double q) {
    return (((((c1 * q + c2) * q + c3) * q + c4) * q + c5) * q + c6) /
           ((((d1 * q + d2) * q + d3) * q + d4) * q + 1.0);
}

}  // namespace

NormalDistribution::NormalDistribution(double average, double sigma) {
    check_sigma(sigma);
    average_ = average;
    normalization_ = 0.3989422804014327 / sigma;
    denominator_ = 2.0 * sigma * sigma;
    variance_ = sigma * sigma;
}

CumulativeNormalDistribution::CumulativeNormalDistribution(double average, double sigma)
    : average_(average), sigma_(sigma) {
    check_sigma(sigma);
}

double CumulativeNormalDistribution::value(double x) const noexcept {
    const double z = (x - average_) / sigma_;
    const double result = 0.5 * (1.0 + erf(z * 0.7071067811865476));
    if (!(result <= 1e-8)) return result;  // NaN included

    // Far lower tail: 1 + erf loses every digit there, so use the asymptotic
    // series of the Mills ratio, stopped at its smallest term.
    const double z2 = z * z;
    double sum = 1.0;
    double g = 1.0;
    double last = largest;
    for (int i = 1;; ++i) {
        const double x1 = (4 * i - 3) / z2;
        const double y = x1 * (4 * i - 1) / z2;
        const double a = g * (x1 - y);
        sum -= a;
        if (std::fabs(a) >= last) break;  // the series has begun to diverge
        g *= y;
        if (std::fabs(a) < std::fabs(sum) * epsilon) break;
        last = std::fabs(a);
    }
    return -standard_.density(z) / z * sum;
}

namespace {

// Acklam's central rational function, used for x_low <= x <= x_high.
inline double acklam_central(double x) noexcept {
    const double q = x - 0.5;
    const double r = q * q;
    return q * (((((a1 * r + a2) * r + a3) * r + a4) * r + a5) * r + a6) /
           (((((b1 * r + b2) * r + b3) * r + b4) * r + b5) * r + 1.0);
}

// Acklam's approximation; NaN marks an argument outside its domain.
inline double acklam_inverse(double x) noexcept {
    if (x >= x_low && x <= x_high) return acklam_central(x);
    if (!(x > 0.0) || !std::isfinite(x) || x >= 1.0) {
        // Arguments that rounding can push just past the ends of (0, 1).
        if (std::fabs(x - 1.0) <= 42.0 * epsilon) return largest;
        if (std::fabs(x) < epsilon) return -largest;
        return std::numeric_limits<double>::quiet_NaN();
    }
    if (x < x_low) return tail(std::sqrt(-2.0 * std::log(x)));
    return -tail(std::sqrt(-2.0 * std::log(1.0 - x)));
}

}  // namespace

double inverse_cumulative_normal(double x) {
    const double z = acklam_inverse(x);
    if (std::isnan(z)) [[unlikely]]
        KS_FAIL("InverseCumulativeNormal({}) undefined: must be 0 < x < 1", x);
    return z;
}

double detail::inverse_cumulative_normal_or_nan(double x) noexcept { return acklam_inverse(x); }

void detail::inverse_cumulative_normal_or_nan(double* x, std::size_t n) noexcept {
    // Blocks of a fixed width, so that an -O2 build computes the central
    // function of a whole block in the vector units (the same operations in
    // the same order, lane by lane); the values outside the central region
    // (about one in twenty for uniform deviates) then go through the full
    // inverse.
    constexpr std::size_t block = 8;
    std::size_t k = 0;
    for (; k + block <= n; k += block) {
        double u[block];
        double z[block];
        for (std::size_t j = 0; j < block; ++j) u[j] = x[k + j];
        for (std::size_t j = 0; j < block; ++j) z[j] = acklam_central(u[j]);
        for (std::size_t j = 0; j < block; ++j)
            x[k + j] = u[j] >= x_low && u[j] <= x_high ? z[j] : acklam_inverse(u[j]);
    }
    for (; k < n; ++k) x[k] = acklam_inverse(x[k]);
}

void detail::stop_inverse_cumulative_normal_domain() {
    KS_STOP("inverse cumulative normal is finite for a uniform deviate in (0, 1)");
}

}  // namespace kestrone
