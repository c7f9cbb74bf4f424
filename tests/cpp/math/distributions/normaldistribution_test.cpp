#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <vector>
#include <cstring>
#include <limits>
#include <numbers>
#include <string>

#include "errors.hpp"
#include "math/distributions/normaldistribution.hpp"
#include "math/errorfunction.hpp"

namespace {

using kestrone::CumulativeNormalDistribution;
using kestrone::inverse_cumulative_normal;
using kestrone::KestroneError;
using kestrone::NormalDistribution;

const double largest = std::numeric_limits<double>::max();

std::string error_text(double x) {
    try {
        inverse_cumulative_normal(x);
    } catch (const KestroneError& e) {
        return e.message();
    }
    return "<no error>";
}

TEST(InverseCumulativeNormal, AgainstAnIndependentInverse) {
    // Reference: Python's statistics.NormalDist().inv_cdf (Wichura's AS241,
    // accurate to about 1e-16), for the same double arguments. The
    // approximation's relative error is below 1.15e-9.
    struct Case {
        double p, z;
    } cases[] = {
        {1e-300, -37.0470962993612},
        {1e-10, -6.361340902404056},
        {0.001, -3.090232306167813},
        {0.01, -2.3263478740408408},
        {0.02425, -1.9729610513118845},
        {0.025, -1.9599639845400538},
        {0.1, -1.2815515655446008},
        {0.25, -0.6744897501960817},
        {0.75, 0.6744897501960817},
        {0.9, 1.2815515655446008},
        {0.975, 1.9599639845400536},
        {0.99, 2.3263478740408408},
        {0.999, 3.090232306167813},
        {0.9999999999, 6.361340889697421},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(inverse_cumulative_normal(c.p), c.z, 1.15e-9 * std::fabs(c.z)) << c.p;
    EXPECT_EQ(inverse_cumulative_normal(0.5), 0.0);
    // The function object is the same function.
    EXPECT_EQ(kestrone::InverseCumulativeNormal{}(0.1), inverse_cumulative_normal(0.1));
}

TEST(InverseCumulativeNormal, BreakPointsAndSymmetry) {
    // 0.02425 itself takes the central formula; the double below it the tail
    // formula, and the two formulas differ there by about 4.4e-9.
    const double below = std::nextafter(0.02425, 0.0);
    const double jump = inverse_cumulative_normal(0.02425) - inverse_cumulative_normal(below);
    EXPECT_GT(jump, 4.0e-9);
    EXPECT_LT(jump, 4.8e-9);
    const double above = std::nextafter(0.97575, 1.0);
    const double upper_jump = inverse_cumulative_normal(above) - inverse_cumulative_normal(0.97575);
    EXPECT_GT(upper_jump, 4.0e-9);
    EXPECT_LT(upper_jump, 4.8e-9);
    // Odd about 1/2 where 1 - p is exact.
    for (double p : {0.001, 0.0125, 0.125, 0.375})
        EXPECT_NEAR(inverse_cumulative_normal(1 - p), -inverse_cumulative_normal(p), 1e-14) << p;
}

TEST(InverseCumulativeNormal, BatchIsTheSingleInverseBitForBit) {
    // Both break points and their neighbours, both ends, values past them and
    // NaN, in the vector blocks of the batch and in its scalar remainder.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<double> x = {0.5, 0.02425, std::nextafter(0.02425, 0.0), std::nextafter(0.02425, 1.0),
                                   0.97575, std::nextafter(0.97575, 1.0), std::nextafter(0.97575, 0.0), 1e-300,
                                   1.0 - 0x1p-53, 0.0, 1.0, -0.5, 1.5, nan, HUGE_VAL, 0.3, 0.7, 1e-5, 0.99999};
    for (std::size_t n = 0; n <= x.size(); ++n) {
        std::vector<double> batch(x.begin(), x.begin() + static_cast<std::ptrdiff_t>(n));
        kestrone::detail::inverse_cumulative_normal_or_nan(batch.data(), n);
        for (std::size_t i = 0; i < n; ++i) {
            const double single = kestrone::detail::inverse_cumulative_normal_or_nan(x[i]);
            EXPECT_EQ(std::memcmp(&batch[i], &single, sizeof(double)), 0) << "x = " << x[i] << " of " << n;
        }
    }
}

TEST(InverseCumulativeNormal, EndsAndErrors) {
    EXPECT_EQ(inverse_cumulative_normal(1.0), largest);
    EXPECT_EQ(inverse_cumulative_normal(1 + 5e-15), largest);
    EXPECT_EQ(inverse_cumulative_normal(0.0), -largest);
    EXPECT_EQ(inverse_cumulative_normal(-0.0), -largest);
    EXPECT_EQ(inverse_cumulative_normal(-1e-20), -largest);
    // Positive subnormals are ordinary tail arguments.
    EXPECT_TRUE(std::isfinite(inverse_cumulative_normal(std::numeric_limits<double>::denorm_min())));
    EXPECT_LT(inverse_cumulative_normal(std::numeric_limits<double>::denorm_min()), -37.0);

    struct Case {
        double x;
        const char* message;
    } cases[] = {
        {-0.1, "InverseCumulativeNormal(-0.1) undefined: must be 0 < x < 1"},
        {1.5, "InverseCumulativeNormal(1.5) undefined: must be 0 < x < 1"},
        {1 + 1e-14, "InverseCumulativeNormal(1.00000000000001) undefined: must be 0 < x < 1"},
        {-2.220446049250313e-16,
         "InverseCumulativeNormal(-0.0000000000000002220446049250313) undefined: must be 0 < x < 1"},
        {std::nan(""), "InverseCumulativeNormal(NaN) undefined: must be 0 < x < 1"},
        {HUGE_VAL, "InverseCumulativeNormal(inf) undefined: must be 0 < x < 1"},
        {-HUGE_VAL, "InverseCumulativeNormal(-inf) undefined: must be 0 < x < 1"},
    };
    for (const auto& c : cases) EXPECT_EQ(error_text(c.x), c.message);
}

TEST(CumulativeNormalDistribution, ValuesAndTheFarTail) {
    const CumulativeNormalDistribution phi;
    EXPECT_EQ(phi(0.0), 0.5);
    // Published values of the standard normal distribution function.
    EXPECT_NEAR(phi(1.0), 0.841344746068542948585232545632, 2e-16);
    EXPECT_NEAR(phi(-1.96), 0.0249978951482204, 1e-16);
    // At -5 the error-function value is kept as it is (about 2.9e-7).
    EXPECT_EQ(phi(-5.0), 0.5 * (1.0 + kestrone::erf(-5.0 * 0.7071067811865476)));
    EXPECT_NEAR(phi(-5.0), 2.86651571879193911674e-7, 1e-9 * 2.87e-7);
    // From 1e-8 down the asymptotic series takes over; 1 + erf has lost all
    // its digits by -8 and is 0 by -10, where the series is exact to 1e-13.
    struct Case {
        double z, phi, relative;
    } tail[] = {
        {-6.0, 9.86587645037698140e-10, 2e-8},  // the series' own error at its first use
        {-8.0, 6.22096057427178412e-16, 1e-13},
        {-10.0, 7.61985302416052607e-24, 1e-13},
        {-20.0, 2.75362411860623370e-89, 1e-13},
    };
    for (const auto& c : tail) EXPECT_NEAR(phi(c.z), c.phi, c.relative * c.phi) << c.z;
    // Monotone through the switch at 1e-8.
    double previous = phi(-6.0);
    for (double z = -6.0; z < -5.0; z += 1e-3) {
        const double value = phi(z);
        EXPECT_LE(previous, value * (1 + 1e-7)) << z;
        previous = value;
    }
    EXPECT_TRUE(std::isnan(phi(std::nan(""))));
    EXPECT_EQ(phi(-HUGE_VAL), 0.0);
    EXPECT_EQ(phi(HUGE_VAL), 1.0);

    // A shifted and scaled distribution standardises its argument.
    EXPECT_EQ(CumulativeNormalDistribution(1.0, 2.0)(3.0), phi(1.0));
    EXPECT_EQ(CumulativeNormalDistribution(1.0, 2.0)(-19.0), phi(-10.0));
}

TEST(NormalDistribution, Density) {
    const NormalDistribution density;
    EXPECT_DOUBLE_EQ(density(0.0), 1.0 / std::sqrt(2.0 * std::numbers::pi));
    EXPECT_NEAR(density(1.0), 0.241970724519143349797830, 1e-16);
    EXPECT_EQ(density(-1.0), density(1.0));
    // exp(-800) is taken as 0; exp(-648) (x = 36) is not.
    EXPECT_EQ(density(40.0), 0.0);
    EXPECT_GT(density(36.0), 0.0);
    EXPECT_TRUE(std::isnan(density(std::nan(""))));
    EXPECT_DOUBLE_EQ(NormalDistribution(1.0, 2.0)(1.0), 0.5 / std::sqrt(2.0 * std::numbers::pi));

    try {
        NormalDistribution(0.0, 0.0);
        FAIL() << "no error";
    } catch (const KestroneError& e) {
        EXPECT_EQ(e.message(), "sigma (0) must be finite and positive");
    }
}

}  // namespace
