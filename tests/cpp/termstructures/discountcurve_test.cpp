/*
 * Tests DiscountCurve, which interpolates discount factors log-linearly, and CubicDiscountCurve,
 * both built from dated discounts under Actual/365 (Fixed). The construction test pins which input
 * check fires and its message, including the order when several inputs are wrong. The other tests
 * show that log-linear discounts give piecewise-flat continuous forwards, held past the last node,
 * and that both curves reproduce their node discounts.
 */
#include "termstructures/yields/discountcurve.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "testing/error_text.hpp"

namespace kestrone {
namespace {

using testing::error_text;

const DayCounter act365 = DayCounter::actual365_fixed();
const Date d0(2, 1, 2025);
// Node times 0, 1, 2 and 5 under Actual/365 (Fixed).
const std::vector<Date> dates{d0, d0 + 365, d0 + 730, d0 + 1825};

TEST(DiscountCurve, ConstructionChecksDiscountsBeforeDates) {
    // Two dates are the fewest accepted.
    EXPECT_NO_THROW(DiscountCurve({d0, d0 + 1}, {1.0, 0.99}, act365));
    EXPECT_EQ(error_text([] { DiscountCurve({d0}, {1.0}, act365); }), "not enough input dates given");
    EXPECT_EQ(error_text([] { DiscountCurve({d0, d0 + 1}, {1.0}, act365); }), "dates/data count mismatch");
    // The first discount must be exactly 1.0, so both 0.999999 and NaN fail.
    const std::string first = "the first discount must be == 1.0 to flag the corresponding date as reference date";
    EXPECT_EQ(error_text([] { DiscountCurve({d0, d0 + 1}, {0.999999, 0.99}, act365); }), first);
    EXPECT_EQ(error_text([] { DiscountCurve({d0, d0 + 1}, {std::nan(""), 0.99}, act365); }), first);
    // A zero discount is refused under the negative-discount message.
    EXPECT_EQ(error_text([] { DiscountCurve({d0, d0 + 1}, {1.0, 0.0}, act365); }), "negative discount");
    EXPECT_EQ(error_text([] { DiscountCurve({d0, d0 + 1}, {1.0, std::nan("")}, act365); }), "negative discount");
    // Wrong in both ways: the discount is reported.
    EXPECT_EQ(error_text([] { DiscountCurve({d0, d0}, {1.0, -0.5}, act365); }), "negative discount");
    // Equal dates count as unsorted, so dates must strictly increase.
    EXPECT_EQ(error_text([] { CubicDiscountCurve({d0, d0}, {1.0, 0.5}, act365); }),
              "dates not sorted: 2025-01-02 passed after 2025-01-02");
    // HUGE_VAL is infinity, which passes the positivity check but fails a finiteness check on the
    // y values.
    EXPECT_EQ(error_text([] { DiscountCurve({d0, d0 + 1}, {1.0, HUGE_VAL}, act365); }),
              "y values must be finite, got inf");
}

TEST(DiscountCurve, LogLinearGivesPiecewiseFlatForwardsHeldPastTheLastNode) {
    const std::vector<double> d{1.0, 0.98, 0.95, 0.85};
    const DiscountCurve curve(dates, d, act365);
    EXPECT_EQ(curve.discount(0.0), 1.0);
    for (std::size_t i = 1; i < d.size(); ++i) EXPECT_NEAR(curve.discount(curve.times()[i]), d[i], 1e-15);

    const auto forward = [&](double t1, double t2) {
        return curve.forward_rate(t1, t2, Compounding::Continuous, Frequency::Annual, true).rate();
    };
    // On each node interval the continuous forward is the log of the discount ratio over the
    // interval's length.
    const double second = std::log(0.98 / 0.95);        // over one year
    const double last = std::log(0.95 / 0.85) / 3.0;    // over three years
    // Any sub-interval inside (1, 2] has the same forward as the whole interval.
    EXPECT_NEAR(forward(1.1, 1.2), second, 1e-12);
    EXPECT_NEAR(forward(1.0, 2.0), second, 1e-12);
    EXPECT_NEAR(forward(2.5, 4.5), last, 1e-12);
    // Past the last node at 5, the forward of the last interval is held.
    EXPECT_NEAR(forward(6.0, 9.0), last, 1e-12);
    // Two years beyond node 5 at the held forward give 0.85 x exp(-2 x last).
    EXPECT_NEAR(curve.discount(7.0, true), 0.85 * std::exp(-2.0 * last), 1e-15);
    EXPECT_EQ(error_text([&] { curve.discount(5.1); }), "time (5.1) is past max curve time (5)");
    EXPECT_EQ(curve.max_date(), dates.back());
    EXPECT_EQ(dynamic_cast<const DiscountCurve*>(curve.as_any()), &curve);
}

TEST(DiscountCurve, ExponentialNodesDiscountExponentiallyEverywhere) {
    const double r = 0.035;
    std::vector<double> d;
    // The log of exp(-r t) is linear in t, so log-linear interpolation reproduces it exactly, even
    // when extrapolating.
    for (double t : {0.0, 1.0, 2.0, 5.0}) d.push_back(std::exp(-r * t));
    const DiscountCurve curve(dates, d, act365);
    for (double t : {0.1, 1.0, 1.7, 4.2, 5.0, 12.0, 30.0})
        EXPECT_NEAR(curve.discount(t, true), std::exp(-r * t), 1e-15) << t;

    const CubicDiscountCurve cubic(dates, d, act365);
    // The cubic curve is checked only at its nodes.
    for (double t : {1.0, 2.0, 5.0}) EXPECT_NEAR(cubic.discount(t), std::exp(-r * t), 1e-15) << t;
    EXPECT_EQ(dynamic_cast<const CubicDiscountCurve*>(cubic.as_any()), &cubic);
}

}  // namespace
}  // namespace kestrone
