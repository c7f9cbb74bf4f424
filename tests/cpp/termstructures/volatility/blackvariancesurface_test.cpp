#include "termstructures/volatility/equityfx/blackvariancesurface.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "errors.hpp"
#include "testing/error_text.hpp"
#include "testing/volatility.hpp"
#include "time/calendars/target.hpp"

namespace kestrone {
namespace {

using namespace testing;

const Date reference(15, 1, 2025);
// Under Actual/365 (Fixed) these are exactly times 1 and 2.
const Date year1 = reference + 365;
const Date year2 = reference + 730;

// Strikes 0.9 and 1.1 (rows), dates at times 1 and 2 (columns).
BlackVarianceSurface two_by_two(std::optional<Calendar> calendar = std::nullopt) {
    return BlackVarianceSurface(reference, std::move(calendar), {year1, year2}, {0.9, 1.1},
                                Matrix::from_rows({{0.2, 0.25}, {0.3, 0.35}}), act365);
}

TEST(BlackVarianceSurface, InterpolatesVarianceBilinearly) {
    const BlackVarianceSurface s = two_by_two();
    // Halfway between the strikes at time 1: (0.04 + 0.09) / 2.
    EXPECT_NEAR(s.black_variance(1.0, 1.0), 0.065, 1e-16);
    // Before the first date the variance grows linearly from zero.
    EXPECT_NEAR(s.black_vol(0.5, 0.9), 0.2, 1e-15);
    EXPECT_NEAR(s.black_vol(1.5, 0.9), std::sqrt((0.5 * 0.04 + 0.5 * 0.125) / 1.5), 1e-15);
    EXPECT_NEAR(s.black_vol(2.0, 1.1), 0.35, 1e-15);
    for (double k : {0.9, 1.0, 1.1}) {
        EXPECT_EQ(s.black_variance(0.0, k), 0.0) << k;
        // At time zero the first date's volatility, its variance interpolated
        // between the strikes.
        const double first = std::sqrt(0.04 + (k - 0.9) / 0.2 * 0.05);
        EXPECT_NEAR(s.black_vol(0.0, k), first, 1e-12) << k;
        EXPECT_NEAR(s.black_vol_date(reference, k), first, 1e-12) << k;
    }
    EXPECT_EQ(s.times(), (std::vector<double>{0.0, 1.0, 2.0}));
    EXPECT_EQ(s.max_date(), year2);
    EXPECT_EQ(s.max_time(), 2.0);
}

TEST(BlackVarianceSurface, StrikeGridIsTheDomainAndIsNeverLeft) {
    const BlackVarianceSurface s = two_by_two();
    EXPECT_EQ(s.min_strike(), 0.9);
    EXPECT_EQ(s.max_strike(), 1.1);
    EXPECT_NEAR(s.black_vol(1.0, 0.9), 0.2, 1e-15);
    EXPECT_NEAR(s.black_vol(1.0, 1.1), 0.3, 1e-15);
    EXPECT_EQ(error_text([&] { (void)s.black_vol(1.0, 0.8); }), "strike (0.8) is outside the curve domain [0.9,1.1]");
    // With permission the strike check passes and the interpolation refuses.
    const std::string refused = "interpolation range is [0, 2] x [0.9, 1.1]: extrapolation at (0.5, 0.8) not allowed";
    EXPECT_EQ(error_text([&] { (void)s.black_variance(0.5, 0.8, true); }), refused);
    s.enable_extrapolation();
    EXPECT_EQ(error_text([&] { (void)s.black_variance(0.5, 0.8); }), refused);
    EXPECT_EQ(error_text([&] { (void)s.black_vol_date(reference - 1, nan); }),
              format("date ({}) before reference date ({})", reference - 1, reference));
    EXPECT_EQ(error_text([&] { (void)s.black_vol_date(year1, nan, true); }), "strike (NaN) must be finite");
}

TEST(BlackVarianceSurface, LinearStrikeExtrapolationContinuesTheEndCells) {
    const BlackVarianceSurface s(reference, std::nullopt, {year1, year2}, {0.9, 1.1},
                                 Matrix::from_rows({{0.2, 0.25}, {0.3, 0.35}}), act365,
                                 BlackVarianceSurface::StrikeExtrapolation::Linear);
    EXPECT_EQ(s.strike_extrapolation(), BlackVarianceSurface::StrikeExtrapolation::Linear);
    EXPECT_EQ(two_by_two().strike_extrapolation(), BlackVarianceSurface::StrikeExtrapolation::Refused);
    // The domain is still the grid: without permission the strike check refuses.
    EXPECT_EQ(error_text([&] { (void)s.black_vol(1.0, 0.8); }), "strike (0.8) is outside the curve domain [0.9,1.1]");
    // Variances at time 1 are 0.04 and 0.09 at 0.9 and 1.1: the line through
    // them continues with slope 0.25 per unit of strike.
    struct Case {
        double t, strike, variance;
    };
    const Case cases[] = {
        {1.0, 0.8, 0.04 - 0.1 * 0.25},
        {1.0, 1.3, 0.09 + 0.2 * 0.25},
        // Halfway to the first date: half the time-1 variance.
        {0.5, 1.3, 0.5 * (0.09 + 0.2 * 0.25)},
        // Time 2 variances 0.125 and 0.245, slope 0.6; past the last date the
        // volatility at each strike is held, so the variance scales with t.
        {2.0, 0.7, 0.125 - 0.2 * 0.6},
        {4.0, 0.7, 2.0 * (0.125 - 0.2 * 0.6)},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(s.black_variance(c.t, c.strike, true), c.variance, 1e-15) << c.t << " " << c.strike;
        EXPECT_NEAR(s.black_vol(c.t, c.strike, true), std::sqrt(c.variance / c.t), 1e-14) << c.t << " " << c.strike;
    }
    // Far enough below the grid the line crosses zero: the variance test
    // refuses what the extrapolation gives.
    // (0.04 - 0.4 * 0.25 = -0.06, up to rounding.)
    const std::string negative = error_text([&] { (void)s.black_variance(1.0, 0.5, true); });
    EXPECT_TRUE(negative.starts_with("variance (-0.0") && negative.ends_with(") must be finite and non-negative"))
        << negative;
    // Times stay inside the grid even though the interpolation extrapolates.
    EXPECT_EQ(error_text([&] { (void)s.black_variance_impl(-0.5, 1.0); }),
              "interpolation range is [0, 2] x [0.9, 1.1]: extrapolation at (-0.5, 1) not allowed");
    EXPECT_EQ(error_text([&] { (void)s.black_variance_impl(nan, 1.0); }),
              error_text([&] { (void)two_by_two().black_variance_impl(nan, 1.0); }));
}

TEST(BlackVarianceSurface, VolatilityHeldFlatPastTheLastDate) {
    const BlackVarianceSurface s = two_by_two();
    EXPECT_EQ(error_text([&] { (void)s.black_vol(4.0, 1.0); }), "time (4) is past max curve time (2)");
    for (double k : {0.9, 0.95, 1.1}) {
        EXPECT_NEAR(s.black_vol(4.0, k, true), s.black_vol(2.0, k), 1e-15) << k;
        EXPECT_NEAR(s.black_variance(4.0, k, true), 2.0 * s.black_variance(2.0, k), 1e-15) << k;
    }
    // Past the last date the out-of-grid message names the last time.
    EXPECT_EQ(error_text([&] { (void)s.black_vol(4.0, 1.2, true); }),
              "interpolation range is [0, 2] x [0.9, 1.1]: extrapolation at (2, 1.2) not allowed");
}

TEST(BlackVarianceSurface, OptionDatesNeedACalendar) {
    EXPECT_EQ(two_by_two(calendars::target()).option_date_from_tenor(Period(6, TimeUnit::Months)),
              Date(15, 7, 2025));
    EXPECT_EQ(error_text([] { (void)two_by_two().option_date_from_tenor(Period(6, TimeUnit::Months)); }),
              "no calendar provided for this volatility term structure");
}

TEST(BlackVarianceSurface, ConstructionMessagesInOrder) {
    struct Case {
        std::vector<Date> dates;
        std::vector<double> strikes;
        Matrix vols;
        std::string expected;
    };
    const Matrix two = Matrix::from_rows({{0.2, 0.25}, {0.3, 0.35}});
    const Case cases[] = {
        {{year1}, {0.9}, two, "mismatch between date vector and vol matrix columns"},
        {{year1, year2}, {0.9}, two, "mismatch between money-strike vector and vol matrix rows"},
        {{}, {0.9, 1.1}, Matrix::zeros(2, 0), "no dates given"},
        {{reference - 1, year2}, {0.9, 1.1}, two, "cannot have dates[0] < referenceDate"},
        // The reference date itself passes that test and then fails as a
        // time not after the pinned column.
        {{reference, year2}, {0.9, 1.1}, two, "dates must be sorted unique!"},
        {{year2, year1}, {0.9, 1.1}, two, "dates must be sorted unique!"},
        {{year1, year2}, {1.0}, Matrix::from_rows({{0.2, 0.25}}),
         "bilinear interpolation needs at least 2 y points, got 1"},
        {{year1, year2}, {1.1, 0.9}, two, "y values must be strictly increasing"},
        {{year1, year2}, {0.9, nan}, two, "y values must be finite, got NaN"},
        {{year1, year2}, {0.9, 1.1}, Matrix::from_rows({{0.2, nan}, {0.3, 0.35}}),
         "z values must be finite, got z[0][2] = NaN"},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        EXPECT_EQ(error_text([&] {
                      (void)BlackVarianceSurface(reference, std::nullopt, c.dates, c.strikes, c.vols, act365);
                  }),
                  c.expected)
            << "case " << i;
    }
}

}  // namespace
}  // namespace kestrone
