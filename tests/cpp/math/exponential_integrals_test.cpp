/*
 * Checks the exponential integral Ei and the sine and cosine integrals Si and Ci on complex
 * arguments against tabulated reference values. Real-axis cases check that the imaginary part is
 * exactly zero, or exactly the offset passed as a second argument to Ei. Special points and
 * failures are checked through the text of the thrown error. error_message turns a thrown
 * KestroneError into its message, and expect_close compares complex results by the modulus of
 * their difference, taken relative to the modulus of the expected value.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>

#include "errors.hpp"
#include "math/integrals/exponential_integrals.hpp"

namespace {

using complex = std::complex<double>;
using kestrone::cosine_integral_ci;
using kestrone::exponential_integral_ei;
using kestrone::sine_integral_si;

const double pi = std::acos(-1.0);

// Returns "no error" when the call returns normally; only KestroneError is caught, so any other
// exception escapes and fails the test.
template <class F>
std::string error_message(F&& f) {
    try {
        f();
    } catch (const kestrone::KestroneError& error) {
        return error.message();
    }
    return "no error";
}

void expect_close(complex actual, complex expected, double relative, const char* what) {
    // The 1e-300 floor keeps the bound above zero when the expected value is 0; otherwise only an
    // exact match would pass.
    const double scale = std::max(std::abs(expected), 1e-300);
    EXPECT_LE(std::abs(actual - expected), relative * scale)
        << what << ": got " << actual << ", expected " << expected;
}

// Reference values: Abramowitz & Stegun tables 5.1 and 5.2 to the digits
// they give, extended to 17 digits by an independent arbitrary-precision
// evaluation of the defining integrals.
TEST(ExponentialIntegral, RealArguments) {
    struct Case {
        double x, expected;
    } cases[] = {
        {1.0, 1.8951178163559368},      // Ramanujan's series
        {-1.0, -0.21938393439552027},   // Ramanujan's series
        {5.0, 40.185275355803177},      // Ramanujan's series (x >= 0, |y| <= 4.5)
        {-5.0, -0.0011482955912753258}, // continued fraction
        {50.0, 1.0585636897131691e20},  // asymptotic series
        {-50.0, -3.7832640295504591e-24},
    };
    for (const auto& c : cases) {
        const complex ei = exponential_integral_ei(complex(c.x, 0.0));
        // The bound scales with the value, so at x = 50 it is about 1.06e20 * 4e-15, roughly 4.2e5
        // in absolute terms.
        EXPECT_NEAR(ei.real(), c.expected, 4e-15 * std::fabs(c.expected)) << c.x;
        // With no offset given, a real argument must give an imaginary part of exactly zero, not
        // just a small one.
        EXPECT_EQ(ei.imag(), 0.0) << c.x;
    }
    // On the real axis the imaginary part is the offset alone.
    EXPECT_EQ(exponential_integral_ei(complex(1.0, 0.0), 2.5).imag(), 2.5);
}

TEST(ExponentialIntegral, ComplexArguments) {
    struct Case {
        complex z, expected;
    } cases[] = {
        {{3, 4}, {-4.1540916516426898, 4.2944186200243575}},
        {{-2, 0.5}, {-0.037011661013361031, 3.1111064370159958}},
        {{0.5, -30}, {-0.054365328273193075, -3.1340248841676572}},
        {{-20, -30}, {-5.0543742431809255e-11, -3.1415926536145317}},
    };
    for (const auto& c : cases) expect_close(exponential_integral_ei(c.z), c.expected, 1e-14, "Ei");
}

TEST(ExponentialIntegral, SpecialPointsAndErrors) {
    // At the origin the real part is minus infinity and the imaginary part stays 0, even though an
    // offset of 3 is passed.
    const complex zero = exponential_integral_ei(complex(0.0, 0.0), 3.0);
    EXPECT_EQ(zero.real(), -std::numeric_limits<double>::infinity());
    EXPECT_EQ(zero.imag(), 0.0);
    const complex minus_infinity =
        exponential_integral_ei(complex(-std::numeric_limits<double>::infinity(), 0.0));
    EXPECT_EQ(minus_infinity, complex(0.0, 0.0));
    // Both signs of a zero imaginary part give the same message; -0 is printed as +0.
    EXPECT_EQ(error_message([] { exponential_integral_ei(complex(710.0, 0.0)); }),
              "argument error 710+0i");
    EXPECT_EQ(error_message([] { exponential_integral_ei(complex(710.0, -0.0)); }),
              "argument error 710+0i");
    EXPECT_EQ(error_message([] { exponential_integral_ei(complex(800.0, -2.5)); }),
              "argument error 800-2.5i");
    // A NaN never converges; the series gives up instead of looping.
    EXPECT_EQ(error_message([] { exponential_integral_ei(complex(std::nan(""), 1.0)); }),
              "series conversion issue for Ei(NaN+1i)");
}

TEST(SineAndCosineIntegrals, RealArguments) {
    // Si(0) must be exactly zero in both parts.
    EXPECT_EQ(sine_integral_si(complex(0.0, 0.0)), complex(0.0, 0.0));
    struct Case {
        double x, si;
    } sines[] = {{0.1, 0.099944461108276956}, {1.0, 0.94608307036718301}, {-2.0, -1.6054129768026948}};
    for (const auto& c : sines) {
        const complex si = sine_integral_si(complex(c.x, 0.0));
        // The max with 1 turns the bound into an absolute 4e-16 for small values such as Si(0.1)
        // of about 0.0999.
        EXPECT_NEAR(si.real(), c.si, 4e-16 * std::max(1.0, std::fabs(c.si))) << c.x;
        EXPECT_EQ(si.imag(), 0.0) << c.x;
    }
    const complex ci1 = cosine_integral_ci(complex(1.0, 0.0));
    EXPECT_NEAR(ci1.real(), 0.33740392290096813, 1e-15);
    // Unlike Si, the imaginary part of Ci(1) is only required to be within 1e-15 of zero.
    EXPECT_NEAR(ci1.imag(), 0.0, 1e-15);
    // Ci(-x) = Ci(x) + i pi
    const complex ci_minus2 = cosine_integral_ci(complex(-2.0, 0.0));
    EXPECT_NEAR(ci_minus2.real(), 0.42298082877486500, 1e-15);
    EXPECT_NEAR(ci_minus2.imag(), pi, 1e-15);
}

TEST(SineAndCosineIntegrals, ComplexArguments) {
    expect_close(sine_integral_si(complex(1, 1)), {1.1042226582355817, 0.88245380500791774}, 1e-15, "Si");
    expect_close(sine_integral_si(complex(-3, -2)), {-2.6454325553623696, 0.19318907627191983}, 1e-15,
                 "Si");
    expect_close(sine_integral_si(complex(0.05, 0.1)), {0.050076410242412657, 0.10001386909106569},
                 1e-15, "Si");
    expect_close(cosine_integral_ci(complex(1, 1)), {0.88217218055593633, 0.28724913351995594}, 1e-15,
                 "Ci");
    // The expected values at -3-2i and -3+2i are complex conjugates of each other, so this pair
    // also checks conjugate symmetry.
    expect_close(cosine_integral_ci(complex(-3, -2)), {-0.16836286832772047, -4.1959122072462216},
                 1e-15, "Ci");
    expect_close(cosine_integral_ci(complex(-3, 2)), {-0.16836286832772047, 4.1959122072462216}, 1e-15,
                 "Ci");
    // Through Ei(iz): the message names that argument.
    EXPECT_EQ(error_message([] { sine_integral_si(complex(1.0, -720.0)); }), "argument error 720+1i");
}

}  // namespace
