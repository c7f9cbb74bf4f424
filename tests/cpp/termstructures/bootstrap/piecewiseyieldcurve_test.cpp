/*
 * Checks piecewise yield curves bootstrapped from a strip of deposit-like helpers. Typed tests run
 * every curve instance, checking that it reprices its helpers and reproduces a flat curve, and
 * that a warm rerun after a bump matches a fresh cold one. The other tests cover lazy
 * construction, errors that surface from queries and are retried, observer forwarding, a
 * notification sent during a run, moving evaluation dates, helper lifetimes and settings passing.
 * Tests change the Quotes objects to trigger notifications, and they sum each helper's calls
 * counter to tell whether a query ran the bootstrap.
 */
#include "termstructures/yields/piecewiseyieldcurve.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "termstructures/bootstrap/testhelpers.hpp"
#include "testing/counting_observer.hpp"
#include "testing/error_text.hpp"

namespace kestrone {
namespace {

using testing::DepositLikeHelper;
using testing::error_text;
using testing::flat_deposit_quote;
using testing::Quotes;
using testing::RelativeDepositHelper;

const DayCounter act365 = DayCounter::actual365_fixed();
const Date today(2, 1, 2025);

using Recorder = testing::CountingObserver;

// Deposits from today to 1, 3, 6 and 12 months, then forward deposits
// chained to 2, 3, 5 and 10 years; the latest date is the last end.
struct Strip {
    Quotes quotes;
    std::vector<std::shared_ptr<DepositLikeHelper>> helpers;

    // The last four entries chain: each forward deposit starts where the one before ends, from 365
    // to 3652 days, so today + 3652 is the latest date of the strip.
    static constexpr int starts[] = {0, 0, 0, 0, 365, 730, 1095, 1826};
    static constexpr int ends[] = {30, 91, 182, 365, 730, 1095, 1826, 3652};

    // Quotes off a flat continuously compounded rate.
    static Strip flat(double rate) {
        // flat_deposit_quote sets each quote from the flat continuous rate, so an exact fit gives
        // discount exp(-r t) at every node.
        Strip strip;
        for (std::size_t i = 0; i < std::size(ends); ++i)
            strip.add(flat_deposit_quote(rate, today + starts[i], today + ends[i]), i);
        return strip;
    }
    // A humped, non-flat set of quotes.
    static Strip humped() {
        const double q[] = {0.021, 0.0225, 0.024, 0.027, 0.031, 0.034, 0.033, 0.036};
        Strip strip;
        for (std::size_t i = 0; i < std::size(ends); ++i) strip.add(q[i], i);
        return strip;
    }
    // Helper ids are i + 1, one-based in construction order.
    void add(double quote, std::size_t i) {
        helpers.push_back(
            DepositLikeHelper::make(quotes.add(quote), today + starts[i], today + ends[i], Date(), int(i) + 1));
    }
    std::vector<std::shared_ptr<RateHelper>> list() const { return {helpers.begin(), helpers.end()}; }
    // A change in this total between two queries shows that the bootstrap ran in between.
    int calls() const {
        int n = 0;
        for (const auto& h : helpers) n += h->calls;
        return n;
    }
};

// Each instance, with whether it reproduces a flat curve between its nodes
// too (interpolating discount factors linearly, or by a cubic, does not).
template <class Curve, bool ExactBetweenNodes>
struct Instance {
    using curve_type = Curve;
    // When this is false, the off-node check in the flat-curve test is skipped.
    static constexpr bool exact_between_nodes = ExactBetweenNodes;
};

template <class I>
class PiecewiseInstances : public ::testing::Test {};

using Instances = ::testing::Types<
    Instance<PiecewiseLogLinearDiscount, true>, Instance<PiecewiseLinearDiscount, false>,
    Instance<PiecewiseCubicDiscount, false>, Instance<PiecewiseLinearZero, true>, Instance<PiecewiseCubicZero, true>,
    Instance<PiecewiseLinearForward, true>, Instance<PiecewiseFlatForward, true>,
    Instance<PiecewiseConvexMonotoneForward, true>, Instance<PiecewiseLocalConvexMonotoneForward, true>>;
TYPED_TEST_SUITE(PiecewiseInstances, Instances);

TYPED_TEST(PiecewiseInstances, RepriceItsHelpersAndReproduceAFlatCurve) {
    using Curve = typename TypeParam::curve_type;
    const double r = 0.03;
    Strip strip = Strip::flat(r);
    const auto curve = Curve::make(today, strip.list(), act365);
    // Making the curve must not price any helper; the bootstrap waits for the first query.
    EXPECT_EQ(strip.calls(), 0);  // nothing runs before the first query

    EXPECT_EQ(curve->discount(0.0), 1.0);
    for (const auto& h : strip.helpers) EXPECT_NEAR(h->quote_error(), 0.0, 1e-12);
    // The last node time is 3652/365, about 10.005 years, which is both max_time and the limit in
    // the range error.
    const double last = 3652.0 / 365.0;
    EXPECT_EQ(curve->max_date(), today + 3652);
    EXPECT_DOUBLE_EQ(curve->max_time(), last);
    const std::vector<Date> dates = curve->dates();
    // Nine dates: the reference date plus one node at each of the eight helper ends.
    ASSERT_EQ(dates.size(), 9u);
    EXPECT_EQ(dates[0], today);
    for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(dates[i + 1], today + Strip::ends[i]);

    const std::vector<double> data = curve->data();
    // Discount-based curves pin node 0 at 1.0; the other traits copy node 1's value into node 0.
    if constexpr (std::is_same_v<typename Curve::traits_type, Discount>)
        EXPECT_EQ(data[0], 1.0);
    else
        EXPECT_EQ(data[0], data[1]);

    for (std::size_t i = 1; i < dates.size(); ++i) {
        const double t = act365.year_fraction(today, dates[i]);
        EXPECT_NEAR(curve->discount(t), std::exp(-r * t), 1e-12) << t;
    }
    if constexpr (TypeParam::exact_between_nodes) {
        // Times run past last with extrapolation turned on, so the flat rate must also hold beyond
        // the final node.
        for (double t = 0.01; t < last + 5.0; t += 0.37)
            EXPECT_NEAR(curve->discount(t, true), std::exp(-r * t), 1e-12) << t;
    }
    EXPECT_EQ(error_text([&] { curve->discount(-0.1); }), "negative time (-0.1) given");
    EXPECT_EQ(error_text([&] { curve->discount(last + 1.0); }),
              format("time ({}) is past max curve time ({})", last + 1.0, last));
    // as_any must point at the same object, and upgrade_self must return the same owning pointer.
    EXPECT_EQ(dynamic_cast<const Curve*>(curve->as_any()), curve.get());
    EXPECT_EQ(curve->upgrade_self(), curve);
}

TYPED_TEST(PiecewiseInstances, AWarmRunAfterABumpEqualsAColdRunOnAFreshCurve) {
    using Curve = typename TypeParam::curve_type;
    Strip strip = Strip::humped();
    const auto curve = Curve::make(today, strip.list(), act365);
    curve->discount(1.0);
    // Quote 4 is the first forward deposit (days 365 to 730); the bump only marks the curve stale.
    strip.quotes.quotes[4]->set_value(0.0312);
    EXPECT_FALSE(curve->is_calculated());

    // The fresh curve shares the same helpers, so both curves are registered with them.
    const auto fresh = Curve::make(today, strip.list(), act365);
    for (double t = 0.0; t < 12.0; t += 0.25)
        EXPECT_NEAR(curve->discount(t, true), fresh->discount(t, true), 1e-11) << t;
    for (const auto& h : strip.helpers) EXPECT_NEAR(h->quote_error(), 0.0, 1e-11);
}

TEST(PiecewiseYieldCurve, FlatForwardsAndLogLinearDiscountsAreTheSameCurve) {
    // Both are piecewise flat in the instantaneous forward; only their node
    // values tell them apart.
    Strip strip = Strip::humped();
    const auto forwards = PiecewiseFlatForward::make(today, strip.list(), act365);
    const auto discounts = PiecewiseLogLinearDiscount::make(today, strip.list(), act365);
    for (double t = 0.0; t < 14.0; t += 0.1) {
        EXPECT_NEAR(forwards->discount(t, true), discounts->discount(t, true), 1e-12) << t;
        EXPECT_NEAR(forwards->forward_rate(t, t + 0.3, Compounding::Continuous, Frequency::Annual, true).rate(),
                    discounts->forward_rate(t, t + 0.3, Compounding::Continuous, Frequency::Annual, true).rate(),
                    1e-11)
            << t;
    }
    // The forward over a node's segment is the node value of the forward
    // curve and the log-ratio of the discount curve's nodes.
    const std::vector<double> f = forwards->data();
    const std::vector<double> d = discounts->data();
    const std::vector<Date> dates = forwards->dates();
    EXPECT_EQ(dates, discounts->dates());
    for (std::size_t i = 1; i < d.size(); ++i) {
        const double dt = act365.year_fraction(dates[i - 1], dates[i]);
        EXPECT_NEAR(f[i], std::log(d[i - 1] / d[i]) / dt, 1e-11) << i;
    }
}

TEST(PiecewiseYieldCurve, ConstructionRunsNothingAndFailuresSurfaceFromQueries) {
    // An empty helper list is refused when the curve is made, unlike the faults below, which
    // appear only when the curve is queried.
    EXPECT_EQ(error_text([] { PiecewiseLogLinearDiscount::make(today, {}, act365); }), "no bootstrap helpers given");

    // All expired: constructs; every query but max_date fails, and each
    // one tries again.
    Strip strip = Strip::flat(0.03);
    // This helper ends today, so it counts as expired and the curve has no live instruments.
    auto stale = DepositLikeHelper::make(strip.quotes.add(0.03), today - 30, today);
    auto curve = PiecewiseLinearZero::make(today, {stale}, act365);
    EXPECT_EQ(error_text([&] { curve->discount(0.5); }), "all instruments expired");
    EXPECT_EQ(error_text([&] { curve->data(); }), "all instruments expired");
    EXPECT_EQ(error_text([&] { curve->dates(); }), "all instruments expired");
    EXPECT_EQ(error_text([&] { curve->zero_rate(0.5, Compounding::Continuous, Frequency::Annual); }),
              "all instruments expired");
    EXPECT_TRUE(curve->has_failed());
    // With no grid installed, max_date falls back to the reference date, which gives max_time 0.
    EXPECT_EQ(curve->max_date(), today);
    EXPECT_EQ(curve->max_time(), 0.0);
    // discount_impl does not start a run and has no interpolation to read from.
    EXPECT_EQ(error_text([&] { curve->discount_impl(0.0); }), "curve not bootstrapped: no interpolation available");

    // Failing after the grid is installed: max_date answers the grid's.
    strip.helpers[5]->pricer = [](const YieldTermStructure&) -> double { KS_FAIL("no fixing"); };
    auto failing = PiecewiseLogLinearDiscount::make(today, strip.list(), act365);
    EXPECT_EQ(error_text([&] { failing->discount(1.0); }),
              "bootstrap failed at pillar 2028-01-02 (maturity 2028-01-02): no fixing");
    const int calls = strip.helpers[5]->calls;
    EXPECT_EQ(error_text([&] { failing->discount(1.0); }),
              "bootstrap failed at pillar 2028-01-02 (maturity 2028-01-02): no fixing");
    // The failure is not cached: the second query prices helper 5 again.
    EXPECT_GT(strip.helpers[5]->calls, calls);
    // The grid was installed before the helper failed, so max_date gives its last node.
    EXPECT_EQ(failing->max_date(), today + 3652);

    // The helper mends: the next query succeeds after a notification.
    strip.helpers[5]->pricer = nullptr;
    // The 1e-9 nudge sends a notification through the quote before the next query.
    strip.quotes.quotes[5]->set_value(strip.quotes.quotes[5]->value() + 1e-9);
    EXPECT_NO_THROW(failing->discount(1.0));
    EXPECT_FALSE(failing->has_failed());

    // A helper given twice is accepted, and refused at the first query.
    auto twice = PiecewiseFlatForward::make(today, {strip.helpers[0], strip.helpers[0]}, act365);
    // Both entries share the 30-day pillar, and the duplicate is refused only when the bootstrap
    // runs.
    EXPECT_EQ(error_text([&] { twice->discount(0.01); }), "more than one instrument with pillar 2025-02-01");
}

TEST(PiecewiseYieldCurve, QueriesBeforeAndAfterTheFirstRun) {
    Strip strip = Strip::flat(0.02);
    auto curve = PiecewiseCubicZero::make(today, strip.list(), act365);
    // Before the first run, discount_impl fails; after discount runs, it agrees with discount.
    EXPECT_EQ(error_text([&] { curve->discount_impl(0.5); }), "curve not bootstrapped: no interpolation available");
    const double d = curve->discount(0.5);
    EXPECT_EQ(curve->discount_impl(0.5), d);
    const int calls = strip.calls();
    // Calculated: queries price nothing.
    curve->discount(2.0);
    curve->max_date();
    curve->data();
    curve->zero_rate_date(today + 400, act365, Compounding::Continuous, Frequency::Annual);
    // Queries on a calculated curve, including max_date, data and zero_rate_date, leave the summed
    // call count unchanged.
    EXPECT_EQ(strip.calls(), calls);
    // A flat 2% strip gives a continuous zero rate of 0.02 at any node-free time.
    EXPECT_NEAR(curve->zero_rate(3.0, Compounding::Continuous, Frequency::Annual).rate(), 0.02, 1e-12);
}

TEST(PiecewiseYieldCurve, HelperChangesReachTheCurvesObserversAtOnce) {
    Strip strip = Strip::flat(0.03);
    auto curve = PiecewiseLogLinearDiscount::make(today, strip.list(), act365);
    auto recorder = std::make_shared<Recorder>();
    curve->observable().register_observer(recorder);

    // Not calculated yet: forwarded all the same.
    strip.quotes.quotes[2]->set_value(0.031);
    // The curve forwards the quote change to its observers even though it has never been
    // calculated.
    EXPECT_EQ(recorder->updates, 1);
    curve->discount(1.0);
    const int calls = strip.calls();
    strip.quotes.quotes[2]->set_value(0.032);
    EXPECT_EQ(recorder->updates, 2);
    EXPECT_FALSE(curve->is_calculated());
    curve->discount(1.0);
    EXPECT_GT(strip.calls(), calls);

    // Relinking a quote handle counts as a change.
    strip.quotes.handles[0].link_to(std::make_shared<SimpleQuote>(0.029));
    EXPECT_EQ(recorder->updates, 3);

    // An observer registered through the curve's dependencies hears the
    // helpers directly.
    auto direct = std::make_shared<Recorder>();
    curve->register_with_dependencies(direct);
    strip.quotes.quotes[7]->set_value(0.04);
    // A single quote change reaches the direct observer and the curve's observer once each.
    EXPECT_EQ(direct->updates, 1);
    EXPECT_EQ(recorder->updates, 4);
}

TEST(PiecewiseYieldCurve, ANotificationDuringTheRunLeavesTheCurveStale) {
    Strip strip = Strip::flat(0.03);
    bool moved = false;
    // On its first call, helper 3's pricer moves quote 6, so a notification arrives in the middle
    // of a run.
    strip.helpers[3]->pricer = [&](const YieldTermStructure& c) {
        if (!moved) {
            moved = true;
            strip.quotes.quotes[6]->set_value(strip.quotes.quotes[6]->value() + 1e-6);
        }
        return testing::deposit_rate(c, today, today + 365);
    };
    auto curve = PiecewiseLinearForward::make(today, strip.list(), act365);
    auto recorder = std::make_shared<Recorder>();
    curve->observable().register_observer(recorder);
    curve->discount(1.0);
    EXPECT_EQ(recorder->updates, 1);
    // The run finishes without error, but the notification it received leaves the curve stale.
    EXPECT_FALSE(curve->is_calculated());
    EXPECT_FALSE(curve->has_failed());
    // The next query runs again and fits the moved quote.
    curve->discount(1.0);
    EXPECT_TRUE(curve->is_calculated());
    EXPECT_NEAR(strip.helpers[6]->quote_error(), 0.0, 1e-12);
}

TEST(PiecewiseYieldCurve, HelpersSeeThePartialCurveWhileItIsBuilt) {
    Strip strip = Strip::flat(0.03);
    std::vector<std::size_t> nodes_seen;
    std::shared_ptr<PiecewiseLinearZero> curve;
    strip.helpers[2]->pricer = [&](const YieldTermStructure& c) {
        // The curve counts as calculated and answers from what is solved.
        nodes_seen.push_back(curve->data().size());
        EXPECT_EQ(curve->max_date(), today + 3652);
        return testing::deposit_rate(c, today, today + 182);
    };
    curve = PiecewiseLinearZero::make(today, strip.list(), act365);
    curve->discount(1.0);
    ASSERT_FALSE(nodes_seen.empty());
    // The first pricing already sees all nine nodes, so the full grid is in place before any node
    // is solved.
    EXPECT_EQ(nodes_seen.front(), 9u);
}

TEST(PiecewiseYieldCurve, TheReferenceDateStaysWhenTheHelpersMoveWithTheEvaluationDate) {
    auto settings = std::make_shared<Settings>();
    settings->set_evaluation_date(today);
    Quotes quotes;
    std::vector<std::shared_ptr<RateHelper>> helpers;
    for (int tenor : {30, 91, 182, 365}) {
        const QuoteHandle quote = quotes.add(flat_deposit_quote(0.03, today + 2, today + 2 + tenor));
        // Each helper settles two days after the evaluation date and runs for tenor days, so the
        // last one ends at today + 367.
        helpers.push_back(RelativeDepositHelper::make(quote, settings, 2, tenor));
    }
    auto curve = PiecewiseFlatForward::make(today, helpers, act365);
    EXPECT_EQ(curve->max_date(), today + 367);
    auto recorder = std::make_shared<Recorder>();
    curve->observable().register_observer(recorder);

    // Moving the evaluation date by 10 days shifts every helper by 10 days, but the curve keeps
    // its own reference date.
    settings->set_evaluation_date(today + 10);
    EXPECT_GE(recorder->updates, 1);
    EXPECT_FALSE(curve->is_calculated());
    EXPECT_EQ(curve->reference_date(), today);
    EXPECT_EQ(curve->max_date(), today + 377);
    // The first node is today + 10 + 2 + 30 = today + 42.
    EXPECT_EQ(curve->dates()[1], today + 42);
}

TEST(PiecewiseYieldCurve, HelpersKeepNoCurveAlive) {
    Strip strip = Strip::flat(0.03);
    std::weak_ptr<PiecewiseLogLinearDiscount> weak;
    {
        auto curve = PiecewiseLogLinearDiscount::make(today, strip.list(), act365);
        curve->discount(1.0);
        weak = curve;
        // The helper records a live curve while this one exists.
        EXPECT_TRUE(strip.helpers[0]->base().any_curve_alive());
    }
    // Helpers hold the curve without owning it, so it dies when its last owner goes.
    EXPECT_TRUE(weak.expired());
    EXPECT_FALSE(strip.helpers[0]->base().any_curve_alive());
    // With no live curve, the helper has nothing to price against.
    EXPECT_EQ(error_text([&] { strip.helpers[0]->implied_quote(); }),
              "term structure not set to this instance of bootstrap helper");
    // Quote changes reach no dead curve.
    strip.quotes.quotes[0]->set_value(0.05);
    // The next curve's registration prunes the dead entry.
    auto next = PiecewiseLogLinearDiscount::make(today, strip.list(), act365);
    // Only the new curve remains registered; the entry for the dead one is gone.
    EXPECT_EQ(strip.helpers[0]->base().registered_curve_count(), 1u);
}

TEST(PiecewiseYieldCurve, ConvexMonotoneSettingsAndIterativeOptionsAreTheCurves) {
    Strip strip = Strip::humped();
    IterativeBootstrapOptions options;
    options.accuracy = 1e-10;
    const ConvexMonotone settings{0.5, 0.6, false};
    auto curve = PiecewiseConvexMonotoneForward::make(today, strip.list(), act365, settings, options);
    // The ConvexMonotone fields reach the interpolator as given, and the options' accuracy reaches
    // the bootstrap settings.
    EXPECT_EQ(curve->interpolator().quadraticity, 0.5);
    EXPECT_EQ(curve->interpolator().monotonicity, 0.6);
    EXPECT_FALSE(curve->interpolator().force_positive);
    EXPECT_EQ(curve->bootstrap().accuracy, 1e-10);
    curve->discount(1.0);
    for (const auto& h : strip.helpers) EXPECT_NEAR(h->quote_error(), 0.0, 1e-9);

    // An accuracy the options should have refused is refused by the run.
    options.accuracy = 0.0;
    auto refused = PiecewiseLinearZero::make(today, strip.list(), act365, options);
    EXPECT_EQ(error_text([&] { refused->discount(1.0); }), "invalid bootstrap accuracy");
}

}  // namespace
}  // namespace kestrone
