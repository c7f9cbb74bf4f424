/*
 * Tests the bootstrapped credit curves: PiecewiseDefaultCurve, which fits hazard rates, and
 * PiecewiseDefaultDensityCurve, which fits default densities, both driven by
 * DefaultProbabilityHelper quotes. AverageHazardHelper reads back the curve it is linked to and
 * returns an average hazard or a default probability to its pillar, so the fitted node values can
 * be worked out by hand. Strip owns the quotes and helpers and sums how often the helpers were
 * asked, which shows whether a fit ran. The tests follow a curve's life: no fit until the first
 * query, notification and refitting after a quote changes, freezing, stored failures, and helpers
 * that only hold the curve weakly.
 */
#include "termstructures/credit/piecewisedefaultcurve.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pricingengines/credit/isdanodegrid.hpp"
#include "quotes/simplequote.hpp"
#include "termstructures/yields/flatforward.hpp"
#include "testing/counting_observer.hpp"
#include "testing/error_text.hpp"

namespace kestrone {
namespace {

using testing::error_text;

const DayCounter act365 = DayCounter::actual365_fixed();
const Date reference(1, 1, 2025);
// Times 1, 2 and 3 under Actual/365 (Fixed).
const Date year1 = reference + 365;
const Date year2 = reference + 730;
const Date year3 = reference + 1095;

// A stand-in helper with fixed dates quoting, off the curve it is linked
// to, the average hazard rate to its pillar, -ln S(T) / T, or the default
// probability to it, 1 - S(T).
class AverageHazardHelper final : public DefaultProbabilityHelper {
  public:
    // The constructor is private, so std::make_shared cannot reach it; make builds through new and
    // wraps the result.
    static std::shared_ptr<AverageHazardHelper> make(QuoteHandle quote, Date pillar, bool default_probability) {
        return std::shared_ptr<AverageHazardHelper>(
            new AverageHazardHelper(std::move(quote), pillar, default_probability));
    }

    // Counts each call and lets a test's probe inspect the curve. It then turns the survival S at
    // pillar time t into 1 - S, or into -ln S / t; for example, S = exp(-0.03) at t = 2 quotes
    // 0.015.
    double implied_quote() const override {
        ++calls;
        const std::shared_ptr<DefaultProbabilityTermStructure> curve = term_structure();
        if (probe) probe(*curve);
        const double t = curve->time_from_reference(pillar_date());
        const double survival = curve->survival_probability(t);
        return default_probability_ ? 1.0 - survival : -std::log(survival) / t;
    }

    // This is mutable because implied_quote is const; tests compare the totals before and after a
    // query to see whether the helpers were asked again.
    mutable int calls = 0;
    // An optional hook that stays empty unless a test sets it; it runs on every quote request.
    std::function<void(const DefaultProbabilityTermStructure&)> probe;

  private:
    AverageHazardHelper(QuoteHandle quote, Date pillar, bool default_probability)
        : DefaultProbabilityHelper(BootstrapHelperBase::with_fixed_dates(std::move(quote))),
          default_probability_(default_probability) {
        // The latest date is the pillar, and the fitted curve's dates turn out to be the reference
        // followed by these pillars.
        mutable_base().set_earliest_date(reference);
        mutable_base().set_latest_date(pillar);
    }

    bool default_probability_;
};

struct Strip {
    std::vector<std::shared_ptr<SimpleQuote>> quotes;
    std::vector<std::shared_ptr<AverageHazardHelper>> helpers;

    // values and pillars are read in parallel, so pillars needs at least values.size() entries.
    Strip(std::vector<double> values, std::vector<Date> pillars, bool default_probability = false) {
        for (std::size_t i = 0; i < values.size(); ++i) {
            quotes.push_back(std::make_shared<SimpleQuote>(values[i]));
            helpers.push_back(
                AverageHazardHelper::make(QuoteHandle(quotes.back()), pillars[i], default_probability));
        }
    }
    // Upcasts to the base helper pointers that the curve factories take.
    std::vector<std::shared_ptr<DefaultProbabilityHelper>> list() const {
        return {helpers.begin(), helpers.end()};
    }
    int calls() const {
        int n = 0;
        for (const auto& h : helpers) n += h->calls;
        return n;
    }
};

// Average hazards 0.01, 0.015 and 0.02 to years 1, 2 and 3 are the rates
// 0.01, 2 x 0.015 - 0.01 = 0.02 and 3 x 0.02 - 2 x 0.015 = 0.03 on the
// three years.
Strip hand_strip() { return Strip({0.02, 0.01, 0.015}, {year3, year1, year2}); }

TEST(PiecewiseDefaultCurve, FitsHazardRatesLazily) {
    // hand_strip lists its pillars out of order, yet the curve dates checked below come out
    // ascending.
    const Strip strip = hand_strip();
    // make only stores the helpers: nothing is calculated, no helper is asked and none is linked
    // yet.
    const auto curve = PiecewiseDefaultCurve::make(reference, strip.list(), act365);
    EXPECT_FALSE(curve->is_calculated());
    EXPECT_EQ(strip.calls(), 0);
    for (const auto& helper : strip.helpers) EXPECT_FALSE(helper->has_term_structure());

    // The first query bootstraps; the helpers read the curve being built,
    // which counts as calculated, without starting a second run.
    bool seen_calculated = true;
    strip.helpers[0]->probe = [&](const DefaultProbabilityTermStructure& c) {
        seen_calculated = seen_calculated && dynamic_cast<const PiecewiseDefaultCurve&>(c).is_calculated();
    };
    // The survival at 2.5 is exp(-(0.01 + 0.02 + 0.5 x 0.03)) = exp(-0.045).
    EXPECT_NEAR(curve->survival_probability(2.5), std::exp(-(0.01 + 0.02 + 0.5 * 0.03)), 1e-12);
    EXPECT_TRUE(seen_calculated);
    const int cold_calls = strip.calls();
    EXPECT_GT(cold_calls, 0);
    // These queries reuse the stored fit, so the call count must not move.
    EXPECT_NEAR(curve->hazard_rate(1.5), 0.02, 1e-10);
    EXPECT_NEAR(curve->default_density(2.5), 0.03 * std::exp(-0.045), 1e-10);
    EXPECT_EQ(strip.calls(), cold_calls);

    // data holds one entry more than there are helpers: the reference node, which repeats the
    // first year's rate.
    const std::vector<double> data = curve->data();
    const std::vector<double> expected{0.01, 0.01, 0.02, 0.03};
    ASSERT_EQ(data.size(), 4u);
    EXPECT_EQ(data[0], data[1]);
    for (std::size_t i = 0; i < data.size(); ++i) EXPECT_NEAR(data[i], expected[i], 1e-10) << i;
    EXPECT_EQ(curve->dates(), (std::vector<Date>{reference, year1, year2, year3}));
    EXPECT_EQ(curve->times(), (std::vector<double>{0.0, 1.0, 2.0, 3.0}));
    // node_dates returns a reference to stored dates, so both calls yield the same address.
    EXPECT_EQ(&curve->node_dates(), &curve->node_dates());
    const auto nodes = curve->nodes();
    ASSERT_EQ(nodes.size(), 4u);
    EXPECT_EQ(nodes[2], std::make_pair(year2, data[2]));
    // The accessors copy.
    std::vector<double> copy = curve->data();
    copy[1] = 1.0;
    EXPECT_EQ(curve->data(), data);

    EXPECT_EQ(curve->max_date(), year3);
    EXPECT_EQ(curve->max_time(), 3.0);
    EXPECT_EQ(error_text([&] { curve->survival_probability(3.5); }), "time (3.5) is past max curve time (3)");
    // Held past the last node when extrapolating.
    EXPECT_NEAR(curve->survival_probability(4.0, true), std::exp(-(0.06 + 0.03)), 1e-10);
    EXPECT_NEAR(curve->hazard_rate(4.0, true), 0.03, 1e-10);
    EXPECT_EQ(dynamic_cast<const PiecewiseDefaultCurve*>(curve->as_any()), curve.get());
    EXPECT_TRUE(curve->jump_times().empty());
}

TEST(PiecewiseDefaultCurve, NotifiesAndRefitsAfterAChange) {
    const Strip strip = hand_strip();
    const auto curve = PiecewiseDefaultCurve::make(reference, strip.list(), act365);
    const auto observer = std::make_shared<testing::CountingObserver>();
    curve->observable().register_observer(observer);
    // Passed on although nothing was calculated yet.
    strip.quotes[0]->set_value(0.021);
    EXPECT_EQ(observer->updates, 1);

    // calculate runs the fit at once instead of waiting for a query.
    curve->calculate();
    const int cold_calls = strip.calls();
    // A calculated curve is marked stale again and notifies its observers.
    strip.quotes[0]->set_value(0.0205);
    EXPECT_EQ(observer->updates, 2);
    EXPECT_FALSE(curve->is_calculated());
    // 3 x 0.0205 - 0.03 = 0.0315 on the third year, from the previous nodes:
    // the warm run asks fewer times than the cold one.
    EXPECT_NEAR(curve->hazard_rate(2.5), 0.0315, 1e-10);
    EXPECT_LT(strip.calls() - cold_calls, cold_calls);

    // Frozen: marked stale, nobody told, nothing refitted.
    curve->set_frozen(true);
    // While frozen, the change is not passed on and the old fit still answers.
    strip.quotes[0]->set_value(0.03);
    EXPECT_EQ(observer->updates, 2);
    EXPECT_FALSE(curve->is_calculated());
    EXPECT_NEAR(curve->hazard_rate(2.5), 0.0315, 1e-10);
}

TEST(PiecewiseDefaultCurve, FailuresAreReportedUntilTheInputsChange) {
    // A negative average hazard cannot be met within the bracket.
    Strip strip({0.01, -0.5}, {year1, year2});
    const auto curve = PiecewiseDefaultCurve::make(reference, strip.list(), act365);
    // The failure is raised once here and kept, so later queries can repeat it.
    const std::string failure = error_text([&] { curve->calculate(); });
    // rfind at position 0 checks only the prefix, because the rest of the message comes from the
    // solver.
    EXPECT_EQ(failure.rfind("bootstrap failed at pillar 2027-01-01 (maturity 2027-01-01): ", 0), 0u) << failure;
    EXPECT_TRUE(curve->has_failed());
    // The grid of the failed run gives the range.
    EXPECT_EQ(curve->max_date(), year2);
    // Each listed query rethrows the stored failure text unchanged instead of trying a new fit.
    for (const auto& query : std::vector<std::function<void()>>{
             [&] { curve->survival_probability(0.5); }, [&] { curve->data(); }, [&] { curve->dates(); },
             [&] { curve->nodes(); }, [&] { curve->hazard_rate(1.0); }})
        EXPECT_EQ(error_text(query), failure);
    // A quote change clears the failure; the second-year rate is now 2 x 0.02 - 0.01 = 0.03.
    strip.quotes[1]->set_value(0.02);
    EXPECT_NEAR(curve->hazard_rate(1.5), 0.03, 1e-10);
    EXPECT_FALSE(curve->has_failed());

    // Before any grid: the reference date is the maximum, which masks the
    // failure from the range-checked queries.
    Strip expired({0.01}, {reference});
    const auto stale = PiecewiseDefaultCurve::make(reference, expired.list(), act365);
    // Before any fit, the range check sees max time 0 and throws first.
    EXPECT_EQ(error_text([&] { stale->survival_probability(0.5); }), "time (0.5) is past max curve time (0)");
    EXPECT_EQ(stale->max_date(), reference);
    // Extrapolating passes the range check, so the fit runs and reports that no helper has a
    // pillar after the reference.
    EXPECT_EQ(error_text([&] { stale->survival_probability(0.5, true); }), "all instruments expired");
    EXPECT_EQ(error_text([&] { stale->node_dates(); }), "all instruments expired");

    // An empty helper list is refused when the curve is built.
    EXPECT_EQ(error_text([] { PiecewiseDefaultCurve::make(reference, {}, act365); }), "no bootstrap helpers given");
    std::vector<std::shared_ptr<DefaultProbabilityHelper>> with_null = strip.list();
    with_null.push_back(nullptr);
    // The appended null sits at zero-based index 2, after the strip's two helpers; the density
    // factory makes the same check.
    EXPECT_EQ(error_text([&] { PiecewiseDefaultDensityCurve<Linear>::make(reference, with_null, act365); }),
              "bootstrap helper 2 is null");
}

TEST(PiecewiseDefaultCurve, DensityCurvesFitDensities) {
    // Default probabilities 0.1, 0.2 and 0.3 to years 1, 2 and 3: a
    // constant default density of 0.1, which both interpolations reproduce.
    const Strip flat({0.1, 0.2, 0.3}, {year1, year2, year3}, true);
    const Strip linear({0.1, 0.2, 0.3}, {year1, year2, year3}, true);
    const auto backward_flat = PiecewiseDefaultDensityCurve<BackwardFlat>::make(reference, flat.list(), act365);
    const auto linear_curve = PiecewiseDefaultDensityCurve<Linear>::make(reference, linear.list(), act365);
    for (const double d : backward_flat->data()) EXPECT_NEAR(d, 0.1, 1e-10);
    for (const double d : linear_curve->data()) EXPECT_NEAR(d, 0.1, 1e-10);
    // With a constant density of 0.1, survival at 2.5 is 1 - 0.25 = 0.75.
    EXPECT_NEAR(linear_curve->survival_probability(2.5), 0.75, 1e-10);
    EXPECT_NEAR(backward_flat->default_density(2.5), 0.1, 1e-10);
    // The hazard is 0.1 / 0.75, and the looser tolerance covers the division.
    EXPECT_NEAR(backward_flat->hazard_rate(2.5), 0.1 / 0.75, 1e-9);
    // Held past the last node, the survival stops at 0 and so does the
    // hazard rate.
    EXPECT_EQ(linear_curve->survival_probability(12.0, true), 0.0);
    EXPECT_EQ(linear_curve->hazard_rate(12.0, true), 0.0);
    // The density stays at 0.1 although the survival it integrates to is floored at 0.
    EXPECT_NEAR(linear_curve->default_density(12.0, true), 0.1, 1e-10);
}

TEST(PiecewiseDefaultCurve, TheIsdaGridReadsHazardNodesOnly) {
    const Strip strip = hand_strip();
    const auto curve = PiecewiseDefaultCurve::make(reference, strip.list(), act365);
    // A flat 3% discount curve, which IsdaNodeGrid::make requires next to the credit curve.
    const Handle<YieldTermStructure> discount(std::make_shared<FlatForward>(reference, 0.03, act365));
    // Reading the grid bootstraps the curve.
    EXPECT_EQ(IsdaNodeGrid::make(discount, Handle<DefaultProbabilityTermStructure>(curve), year3).dates(),
              (std::vector<Date>{reference, year1, year2, year3}));
    EXPECT_TRUE(curve->is_calculated());
    const Strip density({0.1, 0.2, 0.3}, {year1, year2, year3}, true);
    const auto density_curve = PiecewiseDefaultDensityCurve<BackwardFlat>::make(reference, density.list(), act365);
    // A density curve is refused by IsdaNodeGrid.
    EXPECT_EQ(error_text([&] {
                  IsdaNodeGrid::make(discount, Handle<DefaultProbabilityTermStructure>(density_curve), year3);
              }),
              "Credit curve must be flat forward interpolated");
}

TEST(PiecewiseDefaultCurve, HelpersHoldTheCurveWeakly) {
    const Strip strip = hand_strip();
    std::weak_ptr<PiecewiseDefaultCurve> weak;
    {
        const auto curve = PiecewiseDefaultCurve::make(reference, strip.list(), act365);
        curve->calculate();
        // Only the weak pointer and the scoped shared pointer refer to the curve here.
        weak = curve;
        EXPECT_TRUE(strip.helpers[0]->has_term_structure());
    }
    // The helper's link did not keep the curve alive once the scope ended.
    EXPECT_TRUE(weak.expired());
    // The helper reports no curve once its target is gone.
    EXPECT_FALSE(strip.helpers[0]->has_term_structure());
}

}  // namespace
}  // namespace kestrone
