#include "termstructures/interpolatedcurve.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "math/interpolations/linear.hpp"
#include "math/interpolations/loglinear.hpp"
#include "testing/error_text.hpp"

namespace kestrone {
namespace {

using testing::error_text;

const DayCounter act365 = DayCounter::actual365_fixed();

TEST(InterpolatedCurve, TimesFromDatesAreYearFractionsOfStrictlyIncreasingDates) {
    const Date d(2, 1, 2025);
    EXPECT_EQ(InterpolatedCurve<Linear>::times_from_dates(std::vector<Date>{d}, d, act365),
              std::vector<double>{0.0});
    EXPECT_EQ(InterpolatedCurve<Linear>::times_from_dates(std::vector<Date>{d + 73, d + 365}, d, act365),
              (std::vector<double>{0.2, 1.0}));
    // Nothing is checked about the reference date.
    EXPECT_EQ(InterpolatedCurve<Linear>::times_from_dates(std::vector<Date>{d}, d + 365, act365),
              std::vector<double>{-1.0});

    EXPECT_EQ(error_text([&] { InterpolatedCurve<Linear>::times_from_dates({}, d, act365); }), "no dates given");
    EXPECT_EQ(error_text([&] { InterpolatedCurve<Linear>::times_from_dates(std::vector<Date>{d, d}, d, act365); }),
              "dates not sorted: 2025-01-02 passed after 2025-01-02");
    EXPECT_EQ(error_text([&] {
                  InterpolatedCurve<Linear>::times_from_dates(std::vector<Date>{d, d + 10, d + 5, d + 1}, d, act365);
              }),
              "dates not sorted: 2025-01-07 passed after 2025-01-12");

    // Eurobond 30/360 counts 30 and 31 January as the same day.
    const DayCounter thirty = DayCounter::thirty360(Thirty360Convention::European);
    EXPECT_EQ(error_text([&] {
                  InterpolatedCurve<Linear>::times_from_dates(
                      std::vector<Date>{d, Date(30, 1, 2025), Date(31, 1, 2025)}, d, thirty);
              }),
              format("two passed dates (2025-01-30 and 2025-01-31) correspond to the same time under this curve's "
                     "day count convention ({})",
                     thirty.name()));
}

TEST(InterpolatedCurve, InterpolationIsBuiltFromCopiesAndKeptWhenARebuildFails) {
    InterpolatedCurve<LogLinear> curve({0.0, 1.0, 2.0}, {1.0, 0.5, 0.25});
    EXPECT_FALSE(curve.has_interpolation());
    EXPECT_EQ(error_text([&] { curve.interpolation(); }), "interpolation not set up: call setup_interpolation first");
    curve.setup_interpolation();
    EXPECT_DOUBLE_EQ(curve.interpolation().value(1.5), std::sqrt(0.5) * 0.5);

    // Changed nodes are seen only after a rebuild.
    curve.data()[1] = 0.8;
    EXPECT_DOUBLE_EQ(curve.interpolation().value(1.0), 0.5);
    curve.setup_interpolation();
    EXPECT_DOUBLE_EQ(curve.interpolation().value(1.0), 0.8);

    // Log-linear refuses a non-positive value; the built interpolation stays.
    curve.data()[2] = 0.0;
    EXPECT_THROW(curve.setup_interpolation(), KestroneError);
    EXPECT_DOUBLE_EQ(curve.interpolation().value(1.0), 0.8);

    curve.drop_interpolation();
    EXPECT_THROW(curve.interpolation(), KestroneError);
    EXPECT_FALSE(curve.explicit_max_date().has_value());
}

}  // namespace
}  // namespace kestrone
