/*
 * Checks that a constant local volatility gives its one level at every time, date and underlying
 * level, and which inputs it still refuses. It refuses non-finite levels, negative times, times
 * past the maximum without extrapolation, dates before the reference and a tenor without a
 * calendar. A non-finite volatility is accepted at construction and refused when a value is read.
 */
#include "termstructures/volatility/equityfx/localconstantvol.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "errors.hpp"
#include "testing/error_text.hpp"
#include "testing/volatility.hpp"

namespace kestrone {
namespace {

using namespace testing;

const Date reference(15, 1, 2025);

TEST(LocalConstantVol, ConstantByDateAndByTime) {
    const LocalConstantVol vol(reference, 0.2, act365);
    const double max_t = vol.max_time();
    EXPECT_EQ(vol.max_date(), Date(31, 12, 2199));
    for (double t : {0.0, 1.0, max_t})
        for (double level : {-1e300, 0.0, 100.0, 1e300}) EXPECT_EQ(vol.local_vol(t, level), 0.2) << t << " " << level;
    for (Date d : {reference, reference + 1000, Date(31, 12, 2199)}) EXPECT_EQ(vol.local_vol_date(d, 100.0), 0.2);
    // The evaluation ignores both arguments, NaN included.
    EXPECT_EQ(vol.local_vol_impl(nan, nan), 0.2);
    // A negative volatility passes the test.
    EXPECT_EQ(LocalConstantVol(reference, -0.2, act365).local_vol(1.0, 100.0), -0.2);
}

TEST(LocalConstantVol, ChecksLevelAsAStrikeAndTheVolatility) {
    const LocalConstantVol vol(reference, 0.2, act365);
    const double past = vol.max_time() + 1.0;
    // The third argument allows extrapolation, but the level must still be finite.
    EXPECT_EQ(error_text([&] { (void)vol.local_vol(1.0, nan, true); }), "strike (NaN) must be finite");
    EXPECT_EQ(error_text([&] { (void)vol.local_vol_date(reference + 1, -inf); }), "strike (-inf) must be finite");
    // Allowing extrapolation does not let a negative time through.
    EXPECT_EQ(error_text([&] { (void)vol.local_vol(-0.5, 100.0, true); }), "negative time (-0.5) given");
    EXPECT_EQ(error_text([&] { (void)vol.local_vol(past, 100.0); }),
              format("time ({}) is past max curve time ({})", past, vol.max_time()));
    // With extrapolation allowed, a time past the maximum gives the constant instead of the error
    // above.
    EXPECT_EQ(vol.local_vol(past, 100.0, true), 0.2);
    EXPECT_EQ(error_text([&] { (void)vol.local_vol_date(reference - 1, nan); }),
              format("date ({}) before reference date ({})", reference - 1, reference));
    EXPECT_EQ(error_text([&] { (void)vol.option_date_from_tenor(Period(1, TimeUnit::Years)); }),
              "no calendar provided for this volatility term structure");

    for (double v : {nan, inf}) {
        // Construction succeeds with NaN or infinity; the error comes from each read, by time or
        // by date.
        const LocalConstantVol bad(reference, v, act365);
        const std::string expected = format("volatility ({}) must be finite", v);
        EXPECT_EQ(error_text([&] { (void)bad.local_vol(1.0, 100.0); }), expected);
        EXPECT_EQ(error_text([&] { (void)bad.local_vol_date(reference + 1, 100.0, true); }), expected);
    }
}

}  // namespace
}  // namespace kestrone
