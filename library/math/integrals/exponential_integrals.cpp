#include "math/integrals/exponential_integrals.hpp"

#include <cmath>
#include <limits>

#include "errors.hpp"

namespace kestrone {

namespace {

using complex = std::complex<double>;

constexpr double pi = 3.141592653589793;
constexpr double euler_gamma = 0.5772156649015329;
// ln of the largest double: e^z overflows beyond it.
constexpr double max_real_part = 709.782712893384;
// |z| above which the asymptotic series reaches full precision.
constexpr double asymptotic_radius = 41.40335432020366;
constexpr double series_tolerance = 5 * 2.220446049250313e-16;

// Messages print negative zeros as zeros.
complex shown(complex z) { return {z.real() + 0.0, z.imag() + 0.0}; }

complex exp_of(complex z) {
    const double scale = std::exp(z.real());
    if (scale == 0.0) return {0.0, 0.0};
    return {scale * std::cos(z.imag()), scale * std::sin(z.imag())};
}

}  // namespace

complex exponential_integral_ei(complex z, double offset) {
    const double x = z.real();
    const double y = z.imag();
    if (x == 0.0 && y == 0.0) return {-std::numeric_limits<double>::infinity(), 0.0};
    KS_REQUIRE(!(x >= max_real_part), "argument error {}", shown(z));

    const double r = std::hypot(x, y);
    const double s = y > 0.0 ? pi : (y < 0.0 ? -pi : 0.0);

    if (r > asymptotic_radius) {
        // Ei(z) ~ e^z / z sum k! / z^k, truncated at its smallest term.
        complex t = exp_of(z) / z;
        complex sum(0.0, offset + s);
        const double last = std::floor(r) + 1.0;
        for (double k = 1.0; k <= last; k += 1.0) {
            const complex next = sum + t;
            if (std::fabs(next.real() - sum.real()) <= series_tolerance * std::fabs(next.real()) &&
                std::fabs(next.imag() - sum.imag()) <= series_tolerance * std::fabs(next.imag()))
                return next;
            t = t * k / z;
            sum = next;
        }
        KS_FAIL("series conversion issue for Ei({})", shown(z));
    }

    if (r > 4.5 && (x < 0.0 || std::fabs(y) > 4.5)) {
        // Continued fraction of E1, evaluated from the bottom.
        complex v(0.0, 0.0);
        for (int h = 47; h >= 1; --h) {
            const double dh = h;
            v = -dh * dh / ((2.0 * dh + 1.0) - z + v);
        }
        return -exp_of(z) / (1.0 - z + v) + complex(0.0, offset + s);
    }

    // Ramanujan's series: Ei(z) = gamma + ln z + e^(z/2) sum_n (-1)^(n-1) z^n
    // / (n! 2^(n-1)) sum_{j < (n+1)/2} 1 / (2j + 1).
    complex sum(0.0, 0.0);
    complex term = z;
    double q = 1.0;
    int k = 2;
    for (;;) {
        const complex next = sum + q * term;
        if (next == sum) break;
        if (k % 2 == 1) q += 1.0 / (2.0 * static_cast<double>(k / 2) + 1.0);
        term = term * (-z / (2.0 * static_cast<double>(k)));
        ++k;
        sum = next;
        if (k >= 1000) KS_FAIL("series conversion issue for Ei({})", shown(z));
    }
    const complex w = exp_of(z / 2.0) * sum;
    const double real = std::log(r) + euler_gamma + w.real();
    const double imag = y != 0.0 ? std::atan2(y, x) + offset + w.imag() : offset;
    return {real, imag};
}

namespace {

// Ei(iz) and Ei(-iz) with the offsets that put Si and Ci on their principal
// branches; the first call's error is reported before the second is made.
void ei_pair(complex z, complex& a, complex& b) {
    const double x = z.real();
    const double y = z.imag();
    const double a1 = x > 0.0 ? -pi : ((x < 0.0 || y < 0.0) ? pi : 0.0);
    const double b1 = x < 0.0 ? -pi : ((x > 0.0 || y > 0.0) ? pi : 0.0);
    a = exponential_integral_ei(complex(-y, x), a1);
    b = exponential_integral_ei(complex(y, -x), b1);
}

}  // namespace

complex sine_integral_si(complex z) {
    if (std::abs(z) <= 0.2) {
        complex sum(0.0, 0.0);
        complex term = z;
        const complex minus_z2 = -(z * z);
        int k = 2;
        for (;;) {
            const complex next = sum + term;
            if (next == sum) return sum;
            const double dk = k;
            term = term * (2.0 * dk - 3.0) * minus_z2 /
                   ((2.0 * dk - 2.0) * (2.0 * dk - 1.0) * (2.0 * dk - 1.0));
            ++k;
            sum = next;
            if (k >= 100) KS_FAIL("series conversion issue for Si({})", shown(z));
        }
    }
    complex a, b;
    ei_pair(z, a, b);
    const double x = z.real();
    const double y = z.imag();
    const double d = ((x >= 0.0 && y >= 0.0) || (x > 0.0 && y < 0.0)) ? pi : -pi;
    const complex diff = b - a;
    return {-(diff.imag() - d) / 2.0, diff.real() / 2.0};
}

complex cosine_integral_ci(complex z) {
    complex a, b;
    ei_pair(z, a, b);
    const double x = z.real();
    const double y = z.imag();
    const double g = (x < 0.0 && y >= 0.0) ? pi : ((x <= 0.0 && y <= 0.0) ? -pi : 0.0);
    return (a + b) / 2.0 + complex(0.0, g);
}

}  // namespace kestrone
