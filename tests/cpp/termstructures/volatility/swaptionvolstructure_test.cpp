/*
 * Tests the checks and conversions shared by swaption volatility structures, using
 * ConstantSwaptionVolatility, whose swap range ends at 100 years. A swap tenor becomes a length
 * only from years or months, and a pair of dates becomes a length in whole months. Length and
 * tenor checks are lifted either by a per-call permission or by the structure's extrapolation
 * flag. Arguments are checked in a fixed order: swap length, then date or time, then strike.
 * Variance is the squared volatility times the option time.
 */
#include "termstructures/volatility/swaption/swaptionvolstructure.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "termstructures/volatility/swaption/swaptionconstantvol.hpp"
#include "testing/error_text.hpp"
#include "testing/volatility.hpp"
#include "time/calendars/target.hpp"

namespace kestrone {
namespace {

using namespace testing;

// A Wednesday.
const Date reference(15, 1, 2025);
constexpr auto following = BusinessDayConvention::Following;

// The sign of the tenor is checked before its unit, and only years and months convert. For example
// 18 months gives 1.5.
TEST(SwaptionVolatilityStructure, SwapLengthOfATenor) {
    struct Case {
        Period tenor;
        double length;
        std::string error;
    };
    const std::vector<Case> cases{
        {Period(1, TimeUnit::Years), 1.0, ""},
        {Period(18, TimeUnit::Months), 1.5, ""},
        {Period(120, TimeUnit::Months), 10.0, ""},
        {Period(1, TimeUnit::Months), 1.0 / 12.0, ""},
        {Period(0, TimeUnit::Years), 0.0, "non-positive swap tenor (0Y) given"},
        {Period(2, TimeUnit::Weeks), 0.0, "invalid time unit (Weeks) for swap length"},
        {Period(30, TimeUnit::Days), 0.0, "invalid time unit (Days) for swap length"},
        // The length is tested before the unit.
        {Period(-1, TimeUnit::Weeks), 0.0, "non-positive swap tenor (-1W) given"},
    };
    for (const Case& c : cases) {
        if (c.error.empty())
            EXPECT_EQ(SwaptionVolatilityStructure::swap_length(c.tenor), c.length) << c.tenor;
        else
            EXPECT_EQ(error_text([&] { (void)SwaptionVolatilityStructure::swap_length(c.tenor); }), c.error);
    }
}

// A 15-day swap rounds to a length of 0, and this conversion does not reject that. The end date
// must be strictly after the start.
TEST(SwaptionVolatilityStructure, SwapLengthBetweenDatesInWholeMonths) {
    struct Case {
        int days;
        double length;
    };
    // days / 365.25 * 12 rounded to whole months: 15 days are 0.49 months,
    // 16 days 0.53, 46 days 1.51, 365 days 11.99, 3652 days 119.98.
    const std::vector<Case> cases{{15, 0.0}, {16, 1.0 / 12.0}, {46, 2.0 / 12.0}, {3652, 10.0}, {365, 1.0}};
    for (const Case& c : cases)
        EXPECT_EQ(SwaptionVolatilityStructure::swap_length(reference, reference + c.days), c.length) << c.days;
    EXPECT_EQ(error_text([] { (void)SwaptionVolatilityStructure::swap_length(reference, reference); }),
              format("swap end date ({}) must be greater than start ({})", reference, reference));
    // With the dates reversed, the message still names the end date first.
    EXPECT_EQ(error_text([] { (void)SwaptionVolatilityStructure::swap_length(reference + 1, reference); }),
              format("swap end date ({}) must be greater than start ({})", reference, reference + 1));
}

// Zero, negative and non-finite lengths fail even with permission. Only a length past 100 can be
// lifted.
TEST(SwaptionVolatilityStructure, SwapLengthCheckAndItsPermissions) {
    const ConstantSwaptionVolatility vol(reference, calendars::target(), following, 0.2, act365);
    EXPECT_EQ(vol.max_swap_tenor(), Period(100, TimeUnit::Years));
    EXPECT_EQ(vol.max_swap_length(), 100.0);
    struct Case {
        double length;
        std::string without_permission;
        std::string with_permission;
    };
    // -inf is caught by the sign check, while NaN gets past it and fails on finiteness instead.
    const std::vector<Case> cases{
        {100.0, "", ""},
        {1e-9, "", ""},
        {100.5, "swap length (100.5) is past max length (100)", ""},
        {0.0, "non-positive swap length (0) given", "non-positive swap length (0) given"},
        {-1.0, "non-positive swap length (-1) given", "non-positive swap length (-1) given"},
        {-inf, "non-positive swap length (-inf) given", "non-positive swap length (-inf) given"},
        {nan, "swap length (NaN) must be finite", "swap length (NaN) must be finite"},
        {inf, "swap length (inf) must be finite", "swap length (inf) must be finite"},
    };
    for (const Case& c : cases) {
        const auto check = [&](bool extrapolate) {
            return error_text([&] { vol.check_swap_length(c.length, extrapolate); });
        };
        const auto expected = [](const std::string& e) { return e.empty() ? std::string("<no error>") : e; };
        EXPECT_EQ(check(false), expected(c.without_permission)) << c.length;
        EXPECT_EQ(check(true), expected(c.with_permission)) << c.length;
        // The structure's own flag permits like the call's.
        vol.enable_extrapolation();
        EXPECT_EQ(check(false), expected(c.with_permission)) << c.length;
        vol.disable_extrapolation();
    }
}

// A tenor passes only when it is provably within 100 years. 5200 weeks are 36400 days, fewer than
// the least 100 years can be (36500), but 36500 days cannot be shown to be within the range.
TEST(SwaptionVolatilityStructure, SwapTenorCheckUsesThePartialOrderOfPeriods) {
    const ConstantSwaptionVolatility vol(reference, calendars::target(), following, 0.2, act365);
    struct Case {
        Period tenor;
        bool passes_without_permission;
    };
    const std::vector<Case> cases{
        {Period(100, TimeUnit::Years), true},
        {Period(1200, TimeUnit::Months), true},
        {Period(5200, TimeUnit::Weeks), true},  // 36400 days are fewer than 100 years of 365 days
        {Period(101, TimeUnit::Years), false},
        {Period(1201, TimeUnit::Months), false},
        {Period(36500, TimeUnit::Days), false},  // 100 years run from 36500 to 36600 days: undecided
    };
    for (const Case& c : cases) {
        const std::string text = error_text([&] { vol.check_swap_tenor(c.tenor, false); });
        if (c.passes_without_permission)
            EXPECT_EQ(text, "<no error>") << c.tenor;
        else
            EXPECT_EQ(text, format("swap tenor ({}) is past max tenor (100Y)", c.tenor));
        EXPECT_EQ(error_text([&] { vol.check_swap_tenor(c.tenor, true); }), "<no error>") << c.tenor;
    }
    // Permission does not lift the sign check on a tenor.
    EXPECT_EQ(error_text([&] { vol.check_swap_tenor(Period(0, TimeUnit::Months), true); }),
              "non-positive swap tenor (0M) given");
}

// Each call is wrong in several ways, and only the first in the check order is reported.
TEST(SwaptionVolatilityStructure, ChecksRunLengthThenDateOrTimeThenStrike) {
    const ConstantSwaptionVolatility vol(reference, calendars::target(), following, 0.2, act365);
    const Date before = reference - 1;
    const std::string date_error = format("date ({}) before reference date ({})", before, reference);
    // Wrong in all three ways, then in the last two, then in the last.
    EXPECT_EQ(error_text([&] { (void)vol.volatility_date(before, 0.0, nan, true); }),
              "non-positive swap length (0) given");
    EXPECT_EQ(error_text([&] { (void)vol.volatility_date(before, 1.0, nan, true); }), date_error);
    EXPECT_EQ(error_text([&] { (void)vol.volatility_date(reference, 1.0, nan, true); }),
              "strike (NaN) must be finite");
    EXPECT_EQ(error_text([&] { (void)vol.volatility_time(-1.0, nan, inf, true); }),
              "swap length (NaN) must be finite");
    EXPECT_EQ(error_text([&] { (void)vol.volatility_time(-1.0, 1.0, inf, true); }), "negative time (-1) given");
    // A NaN time is reported as a negative time.
    EXPECT_EQ(error_text([&] { (void)vol.volatility_time(nan, 1.0, inf, true); }), "negative time (NaN) given");
    EXPECT_EQ(error_text([&] { (void)vol.volatility_time(1.0, 1.0, -inf, true); }), "strike (-inf) must be finite");
    // The strike is NaN, but the length past 100 is reported first.
    EXPECT_EQ(error_text([&] { (void)vol.black_variance_time(1.0, 101.0, nan); }),
              "swap length (101) is past max length (100)");
    EXPECT_EQ(error_text([&] { (void)vol.black_variance_date(before, 1.0, 0.01, true); }), date_error);
    EXPECT_EQ(error_text([&] { (void)vol.shift_date(before, 0.0, true); }), "non-positive swap length (0) given");
    EXPECT_EQ(error_text([&] { (void)vol.shift_time(-0.5, 1.0, true); }), "negative time (-0.5) given");
    // The tenor form converts the swap tenor before it checks anything.
    EXPECT_EQ(error_text([&] {
                  (void)vol.volatility(Period(1, TimeUnit::Years), Period(2, TimeUnit::Weeks), nan, true);
              }),
              "invalid time unit (Weeks) for swap length");
    EXPECT_EQ(error_text([&] {
                  (void)vol.black_variance(Period(1, TimeUnit::Years), Period(1, TimeUnit::Years), nan, true);
              }),
              "strike (NaN) must be finite");
    // Every finite strike is inside the domain.
    EXPECT_EQ(vol.volatility_time(1.0, 1.0, -1e300), 0.2);
    EXPECT_EQ(vol.volatility_time(1.0, 1.0, 1e300), 0.2);
}

// 0.25^2 = 0.0625 per year. Four years give 0.25, and 730 days under act365 are two years, giving
// 0.125.
TEST(SwaptionVolatilityStructure, VarianceIsTheSquaredVolatilityTimesTheOptionTime) {
    const ConstantSwaptionVolatility vol(reference, calendars::target(), following, 0.25, act365);
    EXPECT_EQ(vol.black_variance_time(0.0, 10.0, 0.03), 0.0);
    EXPECT_EQ(vol.black_variance_time(4.0, 10.0, 0.03), 0.25);
    EXPECT_EQ(vol.black_variance_date(reference, 10.0, 0.03), 0.0);
    EXPECT_EQ(vol.black_variance_date(reference + 730, 10.0, 0.03), 0.125);
    // One year on from Wednesday 15 January 2025 is Thursday 15 January 2026.
    EXPECT_EQ(vol.black_variance(Period(1, TimeUnit::Years), Period(10, TimeUnit::Years), 0.03), 0.0625);
    EXPECT_EQ(vol.volatility(Period(1, TimeUnit::Years), Period(10, TimeUnit::Years), 0.03), 0.25);
}

}  // namespace
}  // namespace kestrone
