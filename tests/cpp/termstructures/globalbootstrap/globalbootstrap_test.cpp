// The global least-squares fit of a discount curve: agreement with the
// node-by-node bootstrap, the set-up of the nodes and the residuals, the
// starting points, and how failures are reported.

#include "termstructures/globalbootstrap.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "indexes/ibor/overnight.hpp"
#include "termstructures/bootstrap/testhelpers.hpp"
#include "termstructures/globalbootstrap/globalbootstrap_testing.hpp"
#include "termstructures/yields/piecewiseyieldcurve.hpp"
#include "testing/error_text.hpp"

namespace kestrone {
namespace {

using testing::DepositLikeHelper;
using testing::error_text;
using testing::PenaltyRecorder;

const DayCounter act365 = DayCounter::actual365_fixed();
const Date today(2, 1, 2025);

// The global curves against the iterative one over the same helpers (each
// curve with its own copies): the same nodes, the same discount factors at
// every node, and every helper repriced.
template <class Strip>
void expect_agreement() {
    const testing::MoneyMarket market;
    const Strip iterative_strip(market), loglinear_strip(market), linear_strip(market);
    const auto iterative = PiecewiseLogLinearDiscount::make(testing::jan15, iterative_strip.helpers, act365);
    const auto loglinear =
        PiecewiseGlobalLogLinearDiscount::make(testing::jan15, loglinear_strip.helpers, act365, GlobalBootstrap{});
    const auto linear =
        PiecewiseGlobalLinearDiscount::make(testing::jan15, linear_strip.helpers, act365, GlobalBootstrap{});

    const std::vector<Date> dates = loglinear->dates();
    EXPECT_EQ(dates, iterative->dates());
    ASSERT_EQ(dates.size(), loglinear_strip.helpers.size() + 1);
    EXPECT_EQ(loglinear->data()[0], 1.0);
    for (const Date date : dates)
        EXPECT_NEAR(loglinear->discount_date(date), iterative->discount_date(date), 1e-11) << date;
    EXPECT_EQ(linear->dates(), dates);
    for (const auto* strip : {&loglinear_strip, &linear_strip})
        for (const auto& helper : strip->helpers) EXPECT_LT(std::abs(helper->quote_error()), 1e-10);
    EXPECT_EQ(loglinear->max_date(), iterative->max_date());
    EXPECT_TRUE(loglinear->is_calculated());
}

TEST(GlobalBootstrap, AgreesWithTheIterativeCurveOnDepositsAndFras) { expect_agreement<testing::MoneyMarketStrip>(); }

TEST(GlobalBootstrap, AgreesWithTheIterativeCurveOnDepositsAndSwaps) { expect_agreement<testing::DepositSwapStrip>(); }

// Deposits from `start` to `end` days after today, the node at `pillar`
// (the end when 0); a quote of NaN stands for an unset quote, and `empty`
// for an empty quote handle.
struct Deposit {
    int start;
    int end;
    double quote;
    int pillar = 0;
    bool empty = false;

    std::shared_ptr<DepositLikeHelper> make() const {
        QuoteHandle handle = empty ? QuoteHandle()
                                   : QuoteHandle(std::make_shared<SimpleQuote>(
                                         std::isnan(quote) ? std::nullopt : std::optional<double>(quote)));
        return DepositLikeHelper::make(handle, today + start, today + end, pillar ? today + pillar : Date());
    }
};

std::vector<std::shared_ptr<RateHelper>> make_all(const std::vector<Deposit>& deposits) {
    std::vector<std::shared_ptr<RateHelper>> helpers;
    for (const Deposit& d : deposits) helpers.push_back(d.make());
    return helpers;
}

const double unset = std::nan("");

// Each step of the fit's finite-difference Jacobian moves one node, and only
// the helpers that node reaches are priced again; the fit must be bit for
// bit the one that prices every helper at every step, which an empty
// penalty function forces. Helpers whose node comes before their end reach
// the next node as well.
template <class Curve>
void expect_same_fit_as_full_repricing(Date reference,
                                       const std::function<std::vector<std::shared_ptr<RateHelper>>()>& helpers,
                                       const std::vector<double>& weights) {
    const auto fitted = [&](GlobalBootstrap::AdditionalPenalties penalties) {
        const auto curve = Curve::make(reference, helpers(), act365,
                                       GlobalBootstrap({}, {}, std::nullopt, std::nullopt, weights, penalties));
        curve->discount(1.0);
        return curve->data();
    };
    const std::vector<double> partial = fitted({});
    const std::vector<double> full = fitted([](std::span<const double>, std::span<const double>) {
        return std::vector<double>{};
    });
    ASSERT_EQ(partial.size(), full.size());
    for (std::size_t i = 0; i < full.size(); ++i) EXPECT_EQ(partial[i], full[i]) << i;
}

TEST(GlobalBootstrap, PricingOnlyWhatAMovedNodeReachesLeavesTheFitUnchanged) {
    const testing::MoneyMarket market;
    const auto swaps = [&] { return testing::DepositSwapStrip(market).helpers; };
    // Pillars before the ends: each deposit reaches one or two later nodes.
    const auto overlapping = [] {
        return make_all({{0, 91, 0.030, 80}, {0, 182, 0.031, 170}, {0, 365, 0.032, 300}, {0, 548, 0.033, 500},
                         {0, 730, 0.034}});
    };
    expect_same_fit_as_full_repricing<PiecewiseGlobalLogLinearDiscount>(testing::jan15, swaps, {});
    expect_same_fit_as_full_repricing<PiecewiseGlobalLinearDiscount>(testing::jan15, swaps,
                                                                     {1, 2, 1, 3, 1, 1, 2, 1, 1});
    expect_same_fit_as_full_repricing<PiecewiseGlobalLogLinearDiscount>(today, overlapping, {});
    expect_same_fit_as_full_repricing<PiecewiseGlobalLinearDiscount>(today, overlapping, {1, 0.5, 2, 1, 1});
    // Chained FRAs, and OIS whose payments come two days after the node at
    // their maturity: each reads the curve past its own node.
    const auto fras = [&] { return testing::MoneyMarketStrip(market).helpers; };
    expect_same_fit_as_full_repricing<PiecewiseGlobalLogLinearDiscount>(testing::jan15, fras, {});
    const auto estr = Estr::make({}, market.settings);
    const auto lagged_ois = [&] {
        std::vector<std::shared_ptr<RateHelper>> helpers;
        double rate = 0.031;
        for (const Period tenor : {Period(1, TimeUnit::Months), Period(6, TimeUnit::Months),
                                   Period(1, TimeUnit::Years), Period(2, TimeUnit::Years),
                                   Period(5, TimeUnit::Years)})
            helpers.push_back(OISRateHelper::make(2, tenor, quote_handle_from_value(rate += 0.001), *estr, {}, 2,
                                                  BusinessDayConvention::Following, Frequency::Annual,
                                                  Period(0, TimeUnit::Days), {}, Pillar::MaturityDate, Date(),
                                                  RateAveraging::Compound, market.settings));
        return helpers;
    };
    expect_same_fit_as_full_repricing<PiecewiseGlobalLogLinearDiscount>(testing::jan15, lagged_ois, {});
    expect_same_fit_as_full_repricing<PiecewiseGlobalLinearDiscount>(testing::jan15, lagged_ois, {});
}

TEST(GlobalBootstrap, SetsUpItsNodesAndWeightsOrRefusesWithTheDatesFilledIn) {
    // Two helpers over 0 to 182 days share one node, so the fit cannot
    // reprice both: with weights w the common implied rate is the mean of
    // their quotes weighted by w^2 (the residuals are quote minus rate).
    const Deposit expired{-30, 0, 0.02};
    const Deposit three_months{0, 91, 0.030};
    const Deposit six_months{0, 182, 0.031};
    const Deposit six_months_high{0, 182, 0.035};
    struct Case {
        std::string name;
        std::vector<Deposit> helpers;
        std::vector<double> weights;
        std::vector<Date> extra_dates;
        std::vector<Deposit> additional;
        std::string error;
        std::size_t nodes = 0;
        double six_month_rate = 0.0;
    };
    const std::vector<Case> cases = {
        {"no weights: every weight is 1", {three_months, six_months, six_months_high}, {}, {}, {}, "", 3, 0.033},
        {"weights by position", {three_months, six_months, six_months_high}, {1.0, 1.0, 2.0}, {}, {}, "", 3,
         (0.031 + 4.0 * 0.035) / 5.0},
        {"an expired helper's weight goes with it",
         {expired, three_months, six_months, six_months_high},
         {100.0, 1.0, 1.0, 2.0},
         {},
         {},
         "",
         3,
         (0.031 + 4.0 * 0.035) / 5.0},
        {"three weights for four helpers",
         {expired, three_months, six_months, six_months_high},
         {1.0, 1.0, 2.0},
         {},
         {},
         "GlobalBootstrap: number of instrument weights (3) must match number of instruments (4)"},
        {"all helpers expired", {expired, {-60, -10, 0.02}}, {}, {}, {},
         "GlobalBootstrap: not enough curve points (1) for interpolation requiring at least 2"},
        {"extra dates on a pillar, on the reference date or before add no node",
         {three_months, six_months},
         {},
         {today + 91, today, today - 5},
         {},
         "",
         3,
         0.031},
        {"an unset quote", {three_months, {0, 182, unset}}, {}, {}, {},
         "instrument (maturity: 2025-07-03, pillar: 2025-07-03) has an invalid quote"},
        {"an empty quote handle", {{0, 182, 0.0, 120, true}, three_months}, {}, {}, {},
         "instrument (maturity: 2025-07-03, pillar: 2025-05-02) has an invalid quote"},
        {"an additional helper without a quote", {three_months, six_months}, {}, {}, {{0, 365, 0.0, 0, true}},
         "additional instrument (maturity: 2026-01-02) has an invalid quote"},
        {"an expired additional helper is not asked", {three_months, six_months}, {}, {}, {{-30, 0, 0.0, 0, true}},
         "", 3, 0.031},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Date> extra = c.extra_dates;
        GlobalBootstrap bootstrap(make_all(c.additional), [extra] { return extra; }, std::nullopt, std::nullopt,
                                  c.weights);
        const auto curve = PiecewiseGlobalLogLinearDiscount::make(today, make_all(c.helpers), act365,
                                                                  std::move(bootstrap));
        if (!c.error.empty()) {
            EXPECT_EQ(error_text([&] { curve->discount(0.1); }), c.error);
            EXPECT_TRUE(curve->has_failed());
            continue;
        }
        EXPECT_EQ(curve->dates().size(), c.nodes);
        EXPECT_NEAR(testing::deposit_rate(*curve, today, today + 182), c.six_month_rate, 1e-10);
        EXPECT_NEAR(testing::deposit_rate(*curve, today, today + 91), 0.030, 1e-10);
    }
}

// A helper list whose node grid changes when `extra` is set: the extra node
// at 3 years is then pinned by a penalty at a 3% zero rate.
struct GridFixture {
    std::vector<std::shared_ptr<SimpleQuote>> quotes;
    std::vector<std::shared_ptr<RateHelper>> helpers;
    PenaltyRecorder penalties;
    std::shared_ptr<std::vector<Date>> extra = std::make_shared<std::vector<Date>>();
    std::shared_ptr<PiecewiseGlobalLogLinearDiscount> curve;

    GridFixture() {
        const int ends[] = {91, 182, 365, 730};
        const double rates[] = {0.030, 0.032, 0.035, 0.037};
        for (std::size_t i = 0; i < 4; ++i) {
            quotes.push_back(std::make_shared<SimpleQuote>(rates[i]));
            helpers.push_back(DepositLikeHelper::make(QuoteHandle(quotes.back()), today, today + ends[i]));
        }
        penalties.residuals = [](std::span<const double> times, std::span<const double> data) {
            if (times.size() == 5) return std::vector<double>{};
            return std::vector<double>{std::log(data.back()) + 0.03 * times.back()};
        };
        auto dates = extra;
        curve = PiecewiseGlobalLogLinearDiscount::make(
            today, helpers, act365,
            GlobalBootstrap({}, [dates] { return *dates; }, std::nullopt, std::nullopt, {}, penalties.function()));
    }
};

TEST(GlobalBootstrap, StartsColdFromFlatZeroRatesAndWarmFromThePreviousSolution) {
    GridFixture f;
    f.curve->discount(1.0);
    // The first trial point is the start: node 0 at time 0 and value 1, node
    // 1 at 1/(1 + 0.05 t1), each later node at the zero rate of the node
    // before it; the fit moves logarithms, so each arrives as exp(ln(value)).
    const std::vector<double>& t = f.penalties.first_times;
    const std::vector<double>& d = f.penalties.first_data;
    ASSERT_EQ(t.size(), 5u);
    EXPECT_EQ(t[0], 0.0);
    EXPECT_EQ(d[0], 1.0);
    EXPECT_EQ(t[1], 91.0 / 365.0);
    std::vector<double> guess(5, 1.0);
    guess[1] = 1.0 / (1.0 + 0.05 * t[1]);
    for (std::size_t i = 2; i < 5; ++i) guess[i] = std::exp(std::log(guess[i - 1]) / t[i - 1] * t[i]);
    for (std::size_t i = 1; i < 5; ++i) EXPECT_EQ(d[i], std::exp(std::log(guess[i]))) << i;

    // Same node count after a quote change: the previous solution.
    const std::vector<double> solved = f.curve->data();
    f.penalties.restart();
    f.quotes[2]->set_value(0.0355);
    f.curve->discount(1.0);
    for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(f.penalties.first_data[i], std::exp(std::log(solved[i]))) << i;
    EXPECT_NEAR(f.helpers[2]->quote_error(), 0.0, 1e-12);

    // Another node count: cold again, over the new grid.
    f.extra->push_back(today + 1095);
    f.penalties.restart();
    f.quotes[2]->set_value(0.035);
    f.curve->discount(1.0);
    const std::vector<double>& t6 = f.penalties.first_times;
    ASSERT_EQ(t6.size(), 6u);
    double previous = 1.0 / (1.0 + 0.05 * t6[1]);
    EXPECT_EQ(f.penalties.first_data[1], std::exp(std::log(previous)));
    for (std::size_t i = 2; i < 6; ++i) {
        previous = std::exp(std::log(previous) / t6[i - 1] * t6[i]);
        EXPECT_EQ(f.penalties.first_data[i], std::exp(std::log(previous))) << i;
    }
    // The pinned extra node, and the helpers repriced.
    EXPECT_NEAR(f.curve->discount_date(today + 1095), std::exp(-0.03 * 1095.0 / 365.0), 1e-12);
    for (const auto& helper : f.helpers) EXPECT_NEAR(helper->quote_error(), 0.0, 1e-12);
}

TEST(GlobalBootstrap, AnErrorInOneEvaluationFailsTheFitAndTheNextQueryFitsAgain) {
    GridFixture f;
    f.penalties.residuals = [&f](std::span<const double>, std::span<const double>) {
        KS_REQUIRE(f.penalties.calls != 3, "penalty failed at call {}", f.penalties.calls);
        return std::vector<double>{};
    };
    EXPECT_EQ(error_text([&] { f.curve->discount(1.0); }), "penalty failed at call 3");
    EXPECT_TRUE(f.curve->has_failed());
    EXPECT_FALSE(f.curve->is_calculated());
    EXPECT_GT(f.penalties.calls, 3);  // the optimiser went on after the failed evaluation
    EXPECT_FALSE(f.curve->bootstrap().is_calculating());

    f.penalties.restart();
    f.penalties.calls = 10;
    EXPECT_NO_THROW(f.curve->discount(1.0));
    EXPECT_FALSE(f.curve->has_failed());
    for (const auto& helper : f.helpers) EXPECT_NEAR(helper->quote_error(), 0.0, 1e-12);
}

TEST(GlobalBootstrap, AFitStoppedByItsEndCriteriaFailsNamingTheEndType) {
    // The fewest iterations the end criteria allow (one stationary
    // iteration must be fewer than the maximum).
    GridFixture f;
    const auto curve = PiecewiseGlobalLogLinearDiscount::make(
        today, f.helpers, act365, GlobalBootstrap({}, {}, std::nullopt, EndCriteria(3, 2, 1e-12, 1e-12, 1e-12)));
    EXPECT_EQ(error_text([&] { curve->discount(1.0); }),
              "global bootstrap failed to minimize to required accuracy: MaxIterations");
    EXPECT_TRUE(curve->has_failed());
    EXPECT_EQ(curve->max_date(), today + 730);  // the grid stays
    EXPECT_FALSE(curve->is_calculated());
}

TEST(GlobalBootstrap, RefusesToBeEnteredAgainWhileItFits) {
    // A curve's own queries during its fit never get here: the curve counts
    // as calculated. Only a direct second run of the same bootstrap does.
    GridFixture f;
    f.penalties.residuals = [&f](std::span<const double>, std::span<const double>) {
        EXPECT_TRUE(f.curve->bootstrap().is_calculating());
        EXPECT_NO_THROW(f.curve->discount(0.5));  // reads the trial nodes
        GlobalBootstrap::calculate<Discount>(*f.curve, f.curve->bootstrap());
        return std::vector<double>{};
    };
    EXPECT_EQ(error_text([&] { f.curve->discount(1.0); }),
              "global bootstrap re-entered during calculation; additional-variable helpers must use unregistered "
              "quote handles");
    EXPECT_FALSE(f.curve->bootstrap().is_calculating());
}

TEST(GlobalBootstrap, AdditionalHelpersAreLinkedAndObservedButGiveNoResidual) {
    auto quote = std::make_shared<SimpleQuote>(0.05);
    const auto additional = DepositLikeHelper::make(QuoteHandle(quote), today + 365, today + 1460);
    PenaltyRecorder penalties;
    // The penalty reads the additional helper off the trial curve.
    std::vector<double> seen;
    penalties.residuals = [&](std::span<const double>, std::span<const double>) {
        seen.push_back(additional->implied_quote());
        return std::vector<double>{};
    };
    const auto curve = PiecewiseGlobalLogLinearDiscount::make(
        today, make_all({{0, 91, 0.03}, {0, 365, 0.032}}), act365,
        GlobalBootstrap({additional}, {}, std::nullopt, std::nullopt, {}, penalties.function()));
    EXPECT_EQ(additional->base().registered_curve_count(), 1u);
    EXPECT_EQ(curve->max_date(), today + 1460);  // its latest date counts
    EXPECT_EQ(curve->dates().size(), 3u);        // but it has no node
    EXPECT_FALSE(seen.empty());
    EXPECT_EQ(additional->term_structure(), curve);

    // Its quote change reaches the curve, which fits again.
    const int calls = penalties.calls;
    quote->set_value(0.06);
    EXPECT_FALSE(curve->is_calculated());
    curve->discount(1.0);
    EXPECT_GT(penalties.calls, calls);
}

TEST(GlobalBootstrap, AnExtraDateBeyondThePillarsIsANodeThatPenaltiesCanShape) {
    const Date extra = today + 1826;
    // Residual: the zero rate at the extra node minus 4%.
    const auto curve = PiecewiseGlobalLinearDiscount::make(
        today, make_all({{0, 91, 0.03}, {0, 365, 0.032}}), act365,
        GlobalBootstrap({}, [extra] { return std::vector<Date>{extra}; }, std::nullopt, std::nullopt, {},
                        [](std::span<const double> t, std::span<const double> d) {
                            return std::vector<double>{-std::log(d.back()) / t.back() - 0.04};
                        }));
    EXPECT_EQ(curve->dates().back(), extra);
    EXPECT_EQ(curve->max_date(), extra);
    EXPECT_NEAR(curve->zero_rate_date(extra, act365, Compounding::Continuous, Frequency::Annual).rate(), 0.04,
                1e-12);
    EXPECT_NEAR(testing::deposit_rate(*curve, today, today + 365), 0.032, 1e-12);
}


TEST(GlobalBootstrap, AFailedRefitOfAFittedCurveDoesNotPoisonTheNextStart) {
    // The failure happens in a warm refit: the nodes last held a trial point
    // that the optimiser derived from the failed evaluation's NaN residuals.
    // The penalty fails from its failing-th call on, so that the cold rerun
    // of the failed warm fit fails too.
    for (int failing = 1; failing < 12; ++failing) {
        GridFixture f;
        f.penalties.residuals = {};
        f.curve->discount(1.0);
        f.penalties.restart();
        f.penalties.residuals = [&f, failing](std::span<const double>, std::span<const double>) {
            KS_REQUIRE(f.penalties.calls < failing, "penalty failed");
            return std::vector<double>{};
        };
        f.quotes[2]->set_value(0.0355);
        EXPECT_EQ(error_text([&] { f.curve->discount(1.0); }), "penalty failed") << failing;

        f.penalties.restart();
        f.penalties.residuals = {};
        EXPECT_NO_THROW(f.curve->discount(1.0)) << failing;
        EXPECT_FALSE(f.curve->has_failed()) << failing;
        for (std::size_t i = 0; i < f.penalties.first_data.size(); ++i)
            EXPECT_TRUE(std::isfinite(f.penalties.first_data[i])) << failing << " " << i;
        for (const auto& helper : f.helpers) EXPECT_NEAR(helper->quote_error(), 0.0, 1e-12) << failing;
    }
}
}  // namespace
}  // namespace kestrone
