#include "termstructures/localbootstrap.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "termstructures/bootstrap/testhelpers.hpp"
#include "termstructures/yields/piecewiseyieldcurve.hpp"
#include "testing/error_text.hpp"

namespace kestrone {
namespace {

using testing::DepositLikeHelper;
using testing::error_text;
using testing::Quotes;

const DayCounter act365 = DayCounter::actual365_fixed();
const Date today(2, 1, 2025);

using Curve = PiecewiseLocalConvexMonotoneForward;

struct Deposits {
    Quotes quotes;
    std::vector<std::shared_ptr<DepositLikeHelper>> helpers;

    // Spot deposits to the given days, with the given quotes.
    Deposits(std::vector<int> days, std::vector<double> rates) {
        for (std::size_t i = 0; i < days.size(); ++i)
            helpers.push_back(
                DepositLikeHelper::make(quotes.add(rates[i]), today, today + days[i], Date(), int(i) + 1));
    }
    std::vector<std::shared_ptr<RateHelper>> list() const { return {helpers.begin(), helpers.end()}; }
};

std::shared_ptr<Curve> make_curve(const Deposits& deposits, std::size_t localisation = 2) {
    LocalBootstrap settings;
    settings.localisation = localisation;
    return Curve::make(today, deposits.list(), act365, ConvexMonotone{}, settings);
}

TEST(LocalBootstrap, CountsInstrumentsAgainstTheWindow) {
    EXPECT_EQ(error_text([] { make_curve(Deposits({365}, {0.03}))->discount(0.5); }),
              "not enough instruments: 1 provided, 2 required");
    EXPECT_EQ(error_text([] { make_curve(Deposits({182, 365}, {0.03, 0.031}))->discount(0.5); }),
              "not enough instruments: 2 provided, 2 required.");
    EXPECT_EQ(error_text([] { make_curve(Deposits({182, 365, 730}, {0.03, 0.031, 0.032}), 3)->discount(0.5); }),
              "not enough instruments: 3 provided, 3 required.");
    // Three helpers, two windows.
    const Deposits three({182, 365, 730}, {0.03, 0.031, 0.032});
    const auto curve = make_curve(three);
    curve->discount(0.5);
    for (const auto& h : three.helpers) EXPECT_NEAR(h->quote_error(), 0.0, 1e-12);
}

TEST(LocalBootstrap, ChecksPillarsThenQuotesBeforeTouchingAnything) {
    // Duplicate pillars are refused before any quote is read (the third
    // helper has none).
    Deposits deposits({91, 182, 365, 730}, {0.03, 0.031, 0.032, 0.033});
    deposits.helpers[1]->mutable_base().set_pillar_date(today + 91);
    deposits.quotes.handles[2].link_to(std::make_shared<SimpleQuote>());
    auto curve = make_curve(deposits);
    EXPECT_EQ(error_text([&] { curve->discount(0.1); }), "two instruments have the same pillar date (2025-04-03)");
    EXPECT_EQ(curve->max_date(), today);

    // The invalid quote is named by its position in pillar order, whatever
    // the order of construction.
    deposits.helpers[1]->mutable_base().set_pillar_date(today + 182);
    std::vector<std::shared_ptr<RateHelper>> shuffled{deposits.helpers[3], deposits.helpers[2], deposits.helpers[0],
                                                      deposits.helpers[1]};
    auto reordered = Curve::make(today, shuffled, act365, ConvexMonotone{});
    EXPECT_EQ(error_text([&] { reordered->discount(0.1); }),
              "instrument 3 (maturity: 2026-01-02, pillar: 2026-01-02) has an invalid quote");
    // Nothing linked, no grid.
    EXPECT_EQ(error_text([&] { deposits.helpers[0]->term_structure(); }),
              "term structure not set to this instance of bootstrap helper");
    EXPECT_EQ(reordered->max_date(), today);
}

TEST(LocalBootstrap, FitsInPillarOrderWithNodeZeroRepeatingNodeOne) {
    Deposits deposits({91, 182, 365, 730, 1095}, {0.02, 0.024, 0.027, 0.03, 0.029});
    // The maximum date is the latest relevant date of any helper, here not
    // the last in pillar order.
    deposits.helpers[3]->mutable_base().set_pillar_date(today + 500);
    deposits.helpers[3]->mutable_base().set_latest_relevant_date(today + 1200);
    std::vector<std::shared_ptr<RateHelper>> shuffled{deposits.helpers[4], deposits.helpers[0], deposits.helpers[2],
                                                      deposits.helpers[1], deposits.helpers[3]};
    auto curve = Curve::make(today, shuffled, act365, ConvexMonotone{});
    const std::vector<double> data = curve->data();
    EXPECT_EQ(data[0], data[1]);
    EXPECT_EQ(curve->dates(),
              (std::vector<Date>{today, today + 91, today + 182, today + 365, today + 500, today + 1095}));
    EXPECT_EQ(curve->max_date(), today + 1200);
    for (double x : data) EXPECT_GT(x, 0.0);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(deposits.helpers[i]->quote_error(), 0.0, 1e-12) << i;
    EXPECT_NEAR(deposits.helpers[4]->quote_error(), 0.0, 1e-12);
}

// The value each helper finds at its own node when it is first asked, that
// is at the start of the window that brings its node in, and the values of
// the earlier nodes at that moment.
struct WindowStarts {
    std::vector<std::vector<double>> seen;  // by helper position in pillar order

    void watch(const Deposits& deposits, const std::shared_ptr<Curve>& curve) {
        seen.assign(deposits.helpers.size(), {});
        // The curve is not held: it holds the helpers.
        const Curve* watched = curve.get();
        for (std::size_t k = 0; k < deposits.helpers.size(); ++k) {
            const Date start = deposits.helpers[k]->start(), end = deposits.helpers[k]->end();
            deposits.helpers[k]->pricer = [this, k, watched, start, end](const YieldTermStructure& c) {
                if (seen[k].empty()) seen[k] = watched->data();
                return testing::deposit_rate(c, start, end);
            };
        }
    }
};

TEST(LocalBootstrap, ANewNodeStartsFromTheNodeTwoPlacesBefore) {
    const Deposits deposits({91, 182, 365, 730}, {0.02, 0.026, 0.023, 0.031});
    auto curve = make_curve(deposits, 2);
    WindowStarts starts;
    starts.watch(deposits, curve);
    curve->discount(1.0);
    // Window j = 1 brings in node 2 from node 0 (still 0.05); window j
    // brings in node j + 1 from node j - 1 as the earlier windows left it.
    EXPECT_EQ(starts.seen[1][2], 0.05);
    EXPECT_EQ(starts.seen[2][3], starts.seen[2][1]);
    EXPECT_EQ(starts.seen[3][4], starts.seen[3][2]);
    EXPECT_NE(starts.seen[2][3], starts.seen[2][2]);
    EXPECT_NE(starts.seen[3][4], starts.seen[3][3]);
}

TEST(LocalBootstrap, WithSingleNodeWindowsTheSecondStartsFromTheResetValue) {
    const Deposits deposits({91, 182, 365, 730}, {0.02, 0.026, 0.023, 0.031});
    auto curve = make_curve(deposits, 1);
    WindowStarts starts;
    starts.watch(deposits, curve);
    curve->discount(1.0);
    EXPECT_EQ(starts.seen[0][1], 0.05);  // node 0, still 0.05
    EXPECT_EQ(starts.seen[1][2], 0.05);  // not node 0, which now repeats node 1
    EXPECT_NE(starts.seen[1][0], 0.05);
    EXPECT_EQ(starts.seen[2][3], starts.seen[2][1]);
    EXPECT_EQ(starts.seen[3][4], starts.seen[3][2]);
    for (const auto& h : deposits.helpers) EXPECT_NEAR(h->quote_error(), 0.0, 1e-12);
}

TEST(LocalBootstrap, FailuresOfTheFit) {
    // A helper's error beats the minimiser's complaint about the non-finite
    // residuals it caused.
    Deposits broken({91, 182, 365}, {0.02, 0.024, 0.027});
    broken.helpers[2]->pricer = [](const YieldTermStructure&) -> double { KS_FAIL("no fixing for the helper"); };
    auto curve = make_curve(broken);
    EXPECT_EQ(error_text([&] { curve->discount(0.1); }), "no fixing for the helper");
    EXPECT_EQ(curve->max_date(), today + 365);
    EXPECT_TRUE(curve->has_failed());

    // Residuals 1/x of each helper's own node x (quotes of zero, so that
    // nothing cancels), which halve at every Gauss-Newton step as x doubles:
    // they never settle and exhaust the minimiser's evaluations.
    Deposits endless({91, 182, 365}, {0.0, 0.0, 0.0});
    auto stalled = make_curve(endless);
    const Curve* watched = stalled.get();
    for (std::size_t k = 0; k < endless.helpers.size(); ++k)
        endless.helpers[k]->pricer = [k, watched](const YieldTermStructure&) { return -1.0 / watched->data()[k + 1]; };
    EXPECT_EQ(error_text([&] { stalled->discount(0.1); }),
              "Unable to strip yieldcurve to required accuracy: MaxIterations");

    // The curve's accuracy feeds the stopping rule, which checks it.
    Deposits plain({91, 182, 365}, {0.02, 0.024, 0.027});
    LocalBootstrap settings;
    settings.accuracy = -1.0;
    auto refused = Curve::make(today, plain.list(), act365, ConvexMonotone{}, settings);
    EXPECT_EQ(error_text([&] { refused->discount(0.1); }), "functionEpsilon (-1) must be finite and non-negative");
}

TEST(LocalBootstrap, EveryRunStartsColdAndLeavesTheNodesNotValid) {
    Deposits deposits({91, 182, 365, 730}, {0.02, 0.024, 0.027, 0.03});
    auto curve = make_curve(deposits);
    WindowStarts starts;
    starts.watch(deposits, curve);
    curve->discount(1.0);
    deposits.quotes.quotes[3]->set_value(0.0301);
    starts.seen.assign(4, {});
    curve->discount(1.0);
    EXPECT_EQ(starts.seen[1][2], 0.05);
    EXPECT_EQ(starts.seen[0][1], 0.05);
    EXPECT_NEAR(deposits.helpers[3]->quote_error(), 0.0, 1e-12);
}

}  // namespace
}  // namespace kestrone
