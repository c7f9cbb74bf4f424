#include "termstructures/interpolatedcurve.hpp"

#include <gtest/gtest.h>

#include <limits>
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
    EXPECT_FALSE(curve.max_date().has_value());
}

TEST(InterpolatedCurve, BootstrapNodeOperations) {
    const Date d(2, 1, 2025);
    InterpolatedCurve<Linear> curve;
    EXPECT_TRUE(curve.dates().empty());
    EXPECT_FALSE(curve.valid());
    EXPECT_FALSE(curve.has_interpolation());

    // reset_data: n copies, valid cleared, nothing else touched.
    curve.set_valid(true);
    curve.set_max_date(d + 400);
    curve.reset_data(0.05, 3);
    EXPECT_EQ(curve.data(), (std::vector<double>{0.05, 0.05, 0.05}));
    EXPECT_FALSE(curve.valid());
    EXPECT_EQ(curve.max_date(), d + 400);
    curve.set_valid(true);
    curve.reset_data(1.0, 0);
    EXPECT_TRUE(curve.data().empty());
    EXPECT_FALSE(curve.valid());

    // set_nodes installs the lists as given and drops the interpolation; the
    // values (even of another length), the maximum date and valid stay.
    curve.reset_data(0.01, 2);
    curve.set_nodes({d, d + 365}, {0.0, 1.0});
    curve.extend_interpolation(1);
    ASSERT_TRUE(curve.has_interpolation());
    curve.set_valid(true);
    curve.set_nodes({d, d + 365, d + 730}, {0.0, 1.0, 2.0});
    EXPECT_FALSE(curve.has_interpolation());
    EXPECT_EQ(error_text([&] { curve.interpolation(); }), "interpolation not set up: call setup_interpolation first");
    EXPECT_EQ(curve.data(), (std::vector<double>{0.01, 0.01}));
    EXPECT_EQ(curve.dates(), (std::vector<Date>{d, d + 365, d + 730}));
    EXPECT_TRUE(curve.valid());
    EXPECT_EQ(curve.max_date(), d + 400);

    // extend_interpolation(1) of three nodes builds over nodes 0 and 1 only,
    // from copies: node 2 is not seen, before or after the build.
    curve.reset_data(0.0, 3);
    curve.data() = {0.01, 0.03, 0.5};
    curve.extend_interpolation(1);
    EXPECT_EQ(curve.interpolation().x(), (std::vector<double>{0.0, 1.0}));
    EXPECT_DOUBLE_EQ(curve.interpolation().value(0.5), 0.02);
    curve.data()[2] = 0.9;
    curve.data()[1] = 0.9;
    EXPECT_DOUBLE_EQ(curve.interpolation().value(0.5), 0.02);

    // A refused build keeps the previous interpolation whole.
    curve.data()[1] = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(error_text([&] { curve.extend_interpolation(2); }), "y values must be finite, got NaN");
    EXPECT_EQ(curve.interpolation().x(), (std::vector<double>{0.0, 1.0}));
    EXPECT_DOUBLE_EQ(curve.interpolation().value(0.5), 0.02);
    // A dropped interpolation stays dropped after a refused build.
    curve.drop_interpolation();
    EXPECT_THROW(curve.extend_interpolation(2), KestroneError);
    EXPECT_FALSE(curve.has_interpolation());

    // A node past either list is a broken invariant.
    curve.data() = {0.01, 0.02};
    EXPECT_EQ(error_text([&] { curve.extend_interpolation(2); }),
              "<stop: interpolation asked up to node 2 of 3 times and 2 values>");
}

}  // namespace
}  // namespace kestrone
