/*
 * Checks a volatility structure that answers one stored volatility for every time and strike, with
 * variance equal to that volatility squared times t. Public queries pass through the inherited
 * range, strike and volatility checks before answering. black_vol_impl returns the stored value
 * unchecked, while black_variance_impl does run the volatility check. The maximum date is a fixed
 * far date, option dates from tenors need a calendar, and the value is held behind a handle.
 */
#include "termstructures/volatility/equityfx/blackconstantvol.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "errors.hpp"
#include "testing/error_text.hpp"
#include "testing/volatility.hpp"
#include "time/calendars/target.hpp"

namespace kestrone {
namespace {

using namespace testing;

const Date reference(15, 1, 2025);

TEST(BlackConstantVol, FlatEverywhereUpToTheLargestDate) {
    const BlackConstantVol vol(reference, std::nullopt, 0.2, act365);
    // No maximum date is passed to the constructor, yet it is 31 December 2199.
    EXPECT_EQ(vol.max_date(), Date(31, 12, 2199));
    const double max_t = vol.max_time();
    EXPECT_EQ(max_t, act365.year_fraction(reference, Date(31, 12, 2199)));
    for (double t : {0.0, 0.5, 2.0, max_t}) {
        // Even strikes of ±1e300 give the same volatility, because the strike only has to be
        // finite.
        for (double k : {-1e300, 0.0, 100.0, 1e300}) {
            EXPECT_EQ(vol.black_vol(t, k), 0.2) << t << " " << k;
            // The tolerance grows with t because the variance grows with it, up to max_t.
            EXPECT_NEAR(vol.black_variance(t, k), 0.04 * t, 1e-15 * (1 + t)) << t << " " << k;
        }
    }
    EXPECT_NEAR(vol.black_variance(2.0, 1.0), 0.08, 1e-16);
    // Variances of 0.04 at time 1 and 0.08 at time 2 give a forward variance of 0.04 and a forward
    // volatility of 0.2.
    EXPECT_NEAR(vol.black_forward_vol(1.0, 2.0, 1.0), 0.2, 1e-15);
    EXPECT_NEAR(vol.black_forward_variance(1.0, 2.0, 1.0), 0.04, 1e-16);
    EXPECT_EQ(vol.black_vol_date(reference, 1.0), 0.2);
    EXPECT_EQ(vol.black_vol_date(Date(31, 12, 2199), 1.0), 0.2);
    // 730 days is time 2, so the variance is 0.04 * 2.
    EXPECT_NEAR(vol.black_variance_date(reference + 730, 1.0), 0.08, 1e-16);
    EXPECT_NEAR(vol.black_forward_vol_date(reference + 365, reference + 730, 1.0), 0.2, 1e-15);
}

TEST(BlackConstantVol, RangeChecksAndPermissions) {
    const BlackConstantVol vol(reference, std::nullopt, 0.2, act365);
    const double max_t = vol.max_time();
    const double past = max_t + 1.0;
    EXPECT_EQ(error_text([&] { (void)vol.black_vol(past, 1.0); }),
              format("time ({}) is past max curve time ({})", past, max_t));
    // The per-call permission admits the time past the maximum, and the constant is answered.
    EXPECT_EQ(vol.black_vol(past, 1.0, true), 0.2);
    // No permission lifts the lower bound on time.
    EXPECT_EQ(error_text([&] { (void)vol.black_vol(-0.1, 1.0, true); }), "negative time (-0.1) given");
    // The date error comes before the strike error.
    EXPECT_EQ(error_text([&] { (void)vol.black_vol_date(reference - 1, nan, true); }),
              format("date ({}) before reference date ({})", reference - 1, reference));
    // With a valid date, it is the infinite strike that fails.
    EXPECT_EQ(error_text([&] { (void)vol.black_vol_date(reference + 1, inf, true); }), "strike (inf) must be finite");
    vol.enable_extrapolation();
    EXPECT_EQ(vol.black_vol(past, 1.0), 0.2);
    vol.disable_extrapolation();
    // Once extrapolation is disabled, the same call fails again.
    EXPECT_NE(error_text([&] { (void)vol.black_vol(past, 1.0); }), "<no error>");
}

TEST(BlackConstantVol, NegativeAndNonFiniteVolatilitiesAreStoredAsGiven) {
    // A negative volatility is answered as it is; its variance is that of
    // its absolute value.
    const BlackConstantVol negative(reference, std::nullopt, -0.2, act365);
    EXPECT_EQ(negative.black_vol(1.0, 1.0), -0.2);
    EXPECT_EQ(negative.black_vol_date(reference + 10, 1.0), -0.2);
    // (-0.2)^2 = 0.04, so the variance matches that of +0.2.
    EXPECT_NEAR(negative.black_variance(1.0, 1.0), 0.04, 1e-16);
    // The forward volatility is the root of the forward variance, so the sign is lost.
    EXPECT_NEAR(negative.black_forward_vol(1.0, 2.0, 1.0), 0.2, 1e-15);

    for (double v : {nan, inf, -inf}) {
        const BlackConstantVol bad(reference, std::nullopt, v, act365);
        const std::string expected = format("volatility ({}) must be finite", v);
        EXPECT_EQ(error_text([&] { (void)bad.black_vol(1.0, 1.0); }), expected);
        EXPECT_EQ(error_text([&] { (void)bad.black_vol_date(reference + 1, 1.0); }), expected);
        EXPECT_EQ(error_text([&] { (void)bad.black_variance(1.0, 1.0); }), expected);
        // The variance implementation checks the volatility, unlike the volatility implementation
        // below.
        EXPECT_EQ(error_text([&] { (void)bad.black_variance_impl(1.0, 1.0); }), expected);
        EXPECT_EQ(error_text([&] { (void)bad.black_forward_vol(1.0, 2.0, 1.0); }), expected);
        // The evaluation itself answers the value without a test.
        EXPECT_EQ(error_text([&] { (void)bad.black_vol_impl(1.0, 1.0); }), "<no error>");
    }
    // The unchecked implementation returns the stored NaN.
    EXPECT_TRUE(std::isnan(BlackConstantVol(reference, std::nullopt, nan, act365).black_vol_impl(1.0, 1.0)));
}

TEST(BlackConstantVol, ANegativeEarlierTimeFailsInTheVariance) {
    const BlackConstantVol vol(reference, std::nullopt, 0.2, act365);
    // The earlier time -1 is not refused as a time. Its variance, 0.2 * 0.2 * -1, is computed and
    // fails the variance check, and the printed digits show the rounding of 0.2 * 0.2.
    EXPECT_EQ(error_text([&] { (void)vol.black_forward_vol(-1.0, 1.0, 1.0); }),
              "variance (-0.04000000000000001) must be finite and non-negative");
}

TEST(BlackConstantVol, CalendarAndConcreteType) {
    const BlackConstantVol with(reference, calendars::target(), 0.2, act365);
    // With the TARGET calendar, one year from 15 January 2025 lands on the same day a year on.
    EXPECT_EQ(with.option_date_from_tenor(Period(1, TimeUnit::Years)), Date(15, 1, 2026));
    const BlackConstantVol without(reference, std::nullopt, 0.2, act365);
    EXPECT_EQ(error_text([&] { (void)without.option_date_from_tenor(Period(1, TimeUnit::Years)); }),
              "no calendar provided for this volatility term structure");
    const BlackVolTermStructure& as_base = with;
    // as_any hands back the same object, so a downcast through the base recovers its address.
    EXPECT_EQ(dynamic_cast<const BlackConstantVol*>(as_base.as_any()), &with);
    // The volatility is held behind a handle whose current link yields the constructed value.
    EXPECT_EQ(with.volatility().current_link()->value(), 0.2);
}

}  // namespace
}  // namespace kestrone
