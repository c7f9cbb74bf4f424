// Bootstrapped curves that cannot meet their quotes fail instead of
// answering, and the same quotes always give the same curve.
//
// The market: evaluation date Mon 15 Jan 2024; Euribor deposits of 1M, 3M
// and 6M from spot (Wed 17 Jan) at 3.6%, 3.7%, 3.8%; annual 30/360 swaps
// against 6M Euribor of 1, 2, 3, 5, 7 and 10 years at 3.5, 3.2, 3.0, 2.9,
// 2.9 and 2.95%. Quote 7 is the 7-year swap (pillar Fri 17 Jan 2031).

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "indexes/ibor/euribor.hpp"
#include "quotes/simplequote.hpp"
#include "termstructures/bootstrap/testhelpers.hpp"
#include "termstructures/localbootstrap.hpp"
#include "termstructures/yields/piecewiseyieldcurve.hpp"
#include "termstructures/yields/ratehelpers.hpp"
#include "testing/error_text.hpp"
#include "time/calendars/target.hpp"

namespace kestrone {
namespace {

using testing::error_text;

const Date today(15, 1, 2024);
const DayCounter act365 = DayCounter::actual365_fixed();
const Date seven_years(17, 1, 2031);
const Date ten_years(17, 1, 2034);

struct Market {
    std::shared_ptr<Settings> settings = std::make_shared<Settings>();
    std::vector<std::shared_ptr<SimpleQuote>> quotes;
    std::vector<std::shared_ptr<RateHelper>> helpers;

    static constexpr double rates[] = {0.036, 0.037, 0.038, 0.035, 0.032, 0.030, 0.029, 0.029, 0.0295};

    Market() {
        settings->set_evaluation_date(today);
        for (const double rate : rates) quotes.push_back(std::make_shared<SimpleQuote>(rate));
        std::size_t k = 0;
        for (const int months : {1, 3, 6})
            helpers.push_back(DepositRateHelper::make(
                QuoteHandle(quotes[k++]), *Euribor::make(Period(months, TimeUnit::Months), {}, settings)));
        const auto euribor6m = Euribor::six_months({}, settings);
        for (const int years : {1, 2, 3, 5, 7, 10})
            helpers.push_back(SwapRateHelper::make(QuoteHandle(quotes[k++]), Period(years, TimeUnit::Years),
                                                   calendars::target(), Frequency::Annual,
                                                   BusinessDayConvention::ModifiedFollowing,
                                                   DayCounter::thirty360(Thirty360Convention::BondBasis),
                                                   *euribor6m));
    }

    void set(std::vector<double> values) {
        for (std::size_t k = 0; k < values.size(); ++k) quotes[k]->set_value(values[k]);
    }
    // The largest |quote error| off the curve the helpers were last linked to.
    double worst_quote_error() const {
        double worst = 0.0;
        for (const auto& helper : helpers) worst = std::max(worst, std::fabs(helper->quote_error()));
        return worst;
    }
};

// Every quote implies a positive forward except the 3M deposit's, which
// needs a negative one between 1M and 3M.
const std::vector<double> negative_forward = {0.005, -0.005, 0.003, 0.003, 0.003, 0.003, 0.003, 0.003, 0.003};

// One kind of bootstrapped curve, type-erased: its nodes, and its fit.
struct Kind {
    std::string name;
    std::function<std::shared_ptr<YieldTermStructure>(const std::vector<std::shared_ptr<RateHelper>>&)> make;
    std::function<std::vector<double>(const YieldTermStructure&)> nodes;
};

template <class Curve>
Kind kind(std::string name) {
    return {std::move(name),
            [](const std::vector<std::shared_ptr<RateHelper>>& helpers) -> std::shared_ptr<YieldTermStructure> {
                return Curve::make(today, helpers, act365);
            },
            [](const YieldTermStructure& curve) { return static_cast<const Curve&>(curve).data(); }};
}

std::vector<Kind> every_kind() {
    return {kind<PiecewiseLogLinearDiscount>("Discount LogLinear"),
            kind<PiecewiseLinearDiscount>("Discount Linear"),
            kind<PiecewiseCubicDiscount>("Discount Cubic"),
            kind<PiecewiseLinearZero>("ZeroYield Linear"),
            kind<PiecewiseCubicZero>("ZeroYield Cubic"),
            kind<PiecewiseLinearForward>("ForwardRate Linear"),
            kind<PiecewiseFlatForward>("ForwardRate BackwardFlat"),
            kind<PiecewiseConvexMonotoneForward>("ConvexMonotone iterative"),
            kind<PiecewiseLocalConvexMonotoneForward>("ConvexMonotone local"),
            kind<PiecewiseGlobalLogLinearDiscount>("global LogLinear"),
            kind<PiecewiseGlobalLinearDiscount>("global Linear")};
}

// The nodes of a fitted curve, or none when its fit fails.
std::optional<std::vector<double>> fitted_nodes(const Kind& k, const YieldTermStructure& curve) {
    try {
        return k.nodes(curve);
    } catch (const KestroneError&) {
        return std::nullopt;
    }
}

TEST(FailedFits, EveryCurveKindGivesTheFreshCurveOrAnErrorAfterItsQuotesMove) {
    // The 7-year quote goes far away and back, then below zero and back.
    const std::vector<double> steps = {0.20, 0.029, 0.50, 0.029, -0.05, 0.029};
    for (const Kind& k : every_kind()) {
        Market market;
        const auto curve = k.make(market.helpers);
        ASSERT_TRUE(fitted_nodes(k, *curve)) << k.name;
        for (std::size_t s = 0; s < steps.size(); ++s) {
            market.quotes[7]->set_value(steps[s]);
            const std::optional<std::vector<double>> nodes = fitted_nodes(k, *curve);
            if (nodes) {
                EXPECT_LT(market.worst_quote_error(), 1e-10) << k.name << " step " << s;
            }
            // A fresh curve on the same helpers relinks them: it goes last.
            Market other;
            other.set(std::vector<double>(Market::rates, Market::rates + 9));
            other.quotes[7]->set_value(steps[s]);
            const auto fresh = k.make(other.helpers);
            const std::optional<std::vector<double>> expected = fitted_nodes(k, *fresh);
            ASSERT_EQ(nodes.has_value(), expected.has_value()) << k.name << " step " << s;
            if (!nodes) continue;
            ASSERT_EQ(nodes->size(), expected->size());
            for (std::size_t i = 0; i < nodes->size(); ++i)
                EXPECT_NEAR((*nodes)[i], (*expected)[i], 1e-14) << k.name << " step " << s << " node " << i;
        }
        // Back where it started, every kind fits.
        EXPECT_TRUE(fitted_nodes(k, *curve)) << k.name;
    }
}

TEST(FailedFits, AWarmRefitAfterASmallMoveSavesWorkAndEndsOnTheColdNodes) {
    // Twelve chained quarterly deposits, each priced off the nodes of the
    // ones before; the sixth quote moves by one basis point.
    const Date start(2, 1, 2025);
    testing::Quotes quotes;
    std::vector<std::shared_ptr<testing::DepositLikeHelper>> helpers;
    for (int k = 0; k < 12; ++k) {
        const Date from = start + 91 * k, to = start + 91 * (k + 1);
        helpers.push_back(testing::DepositLikeHelper::make(
            quotes.add(testing::flat_deposit_quote(0.02 + 0.001 * k, from, to)), from, to));
    }
    const std::vector<std::shared_ptr<RateHelper>> list(helpers.begin(), helpers.end());
    const auto pricings = [&] {
        int calls = 0;
        for (const auto& helper : helpers) calls += std::exchange(helper->calls, 0);
        return calls;
    };
    const auto curve = PiecewiseLogLinearDiscount::make(start, list, act365);
    curve->discount(1.0);
    pricings();
    quotes.quotes[5]->set_value(quotes.quotes[5]->value() + 1e-4);
    const std::vector<double> warm = curve->data();
    // The warm run before nodes were checked against their quotes priced
    // the helpers 57 times here; the check must not cost more than it
    // saves on the nodes that did not move.
    EXPECT_LE(pricings(), 57);
    const std::vector<double> cold = PiecewiseLogLinearDiscount::make(start, list, act365)->data();
    ASSERT_EQ(warm.size(), cold.size());
    for (std::size_t i = 0; i < warm.size(); ++i) EXPECT_NEAR(warm[i], cold[i], 1e-14) << i;
}

TEST(FailedFits, TheGlobalFitNamesTheWorstHelperAndStaysUncalculated) {
    Market market;
    const auto curve = PiecewiseGlobalLinearDiscount::make(today, market.helpers, act365);
    const double fresh_2031 = PiecewiseGlobalLinearDiscount::make(today, Market().helpers, act365)
                                  ->discount_date(Date(15, 1, 2031));
    curve->discount(5.0);

    // No curve meets a 7-year swap at 20% between the 5- and 10-year ones
    // at 2.9% and 2.95%: the stationary point misses it by about 4.4e-4.
    market.quotes[7]->set_value(0.20);
    const std::string text = error_text([&] { curve->discount(5.0); });
    const std::string head = "global bootstrap missed the quote of the helper with pillar 2031-01-17 by ";
    ASSERT_TRUE(text.starts_with(head)) << text;
    EXPECT_TRUE(text.ends_with(" (accuracy 0.000000000001)")) << text;
    const double missed = std::stod(text.substr(head.size()));
    EXPECT_GT(std::fabs(missed), 4e-4);
    EXPECT_FALSE(curve->is_calculated());
    EXPECT_TRUE(curve->has_failed());
    // The next query fits again, and fails again.
    EXPECT_EQ(error_text([&] { curve->discount(5.0); }), text);

    // Back to 2.9%: the fit starts cold, not from the failed fit's nodes.
    market.quotes[7]->set_value(0.029);
    EXPECT_NEAR(curve->discount_date(Date(15, 1, 2031)), fresh_2031, 1e-14);
    EXPECT_LT(market.worst_quote_error(), 1e-12);

    // With log-linear discount factors a 7-year quote at 50% misses too.
    const auto loglinear = PiecewiseGlobalLogLinearDiscount::make(today, market.helpers, act365);
    market.quotes[7]->set_value(0.50);
    EXPECT_TRUE(error_text([&] { loglinear->discount(5.0); })
                    .starts_with("global bootstrap missed the quote of the helper with pillar 2031-01-17 by "));
}

TEST(FailedFits, AGlobalFitWithADiscountFactorThatIsNotPositiveFails) {
    // A node on an extra date whose only residual is its discount factor to
    // the power 0.001 (the one helper has expired): a Gauss-Newton step
    // lowers the log of the node by 1000, past where exp underflows to zero
    // and the residual vanishes.
    testing::Quotes quotes;
    const Date extra = today + 730;
    const auto curve = PiecewiseGlobalLinearDiscount::make(
        today, {testing::DepositLikeHelper::make(quotes.add(0.03), today - 30, today)}, act365,
        GlobalBootstrap({}, [extra] { return std::vector<Date>{extra}; }, std::nullopt, std::nullopt, {},
                        [](std::span<const double>, std::span<const double> d) {
                            return std::vector<double>{std::pow(d.back(), 0.001)};
                        }));
    EXPECT_EQ(error_text([&] { curve->discount(0.5); }),
              "global bootstrap gave the discount factor 0 at 2026-01-14, not finite and positive");
    EXPECT_TRUE(curve->has_failed());
}

TEST(FailedFits, TheIterativeFitRefusesARootThatMissesItsQuote) {
    // Held positive, the convex-monotone forwards cannot give the 3M
    // deposit below the 1M one; log-linear discount factors fit the same
    // quotes.
    Market market;
    market.set(negative_forward);
    const auto loglinear = PiecewiseLogLinearDiscount::make(today, market.helpers, act365);
    loglinear->discount(1.0);
    EXPECT_LT(market.worst_quote_error(), 1e-14);

    const auto convex = PiecewiseConvexMonotoneForward::make(today, market.helpers, act365);
    const std::string text = error_text([&] { convex->discount(1.0); });
    EXPECT_TRUE(text.starts_with("bootstrap failed at pillar ")) << text;
    EXPECT_NE(text.find(": quote error "), std::string::npos) << text;
    EXPECT_NE(text.find(" does not vanish within 0.00000000000"), std::string::npos) << text;
    EXPECT_TRUE(convex->has_failed());

    // The local fit of the same curve fails on the same quotes.
    const auto local = PiecewiseLocalConvexMonotoneForward::make(today, market.helpers, act365);
    EXPECT_TRUE(error_text([&] { local->discount(1.0); }).starts_with("bootstrap failed at pillar ")) << text;
}

// Eight deposits from 2 January 2025 to every 182 days, each with its node
// 90 days before its end: each prices off the curve past its own node, so
// the fit repeats its passes, and the passes after the first solve each
// node with the warm solver, which stops on its step.
struct LaggedDeposits {
    testing::Quotes quotes;
    std::vector<std::shared_ptr<testing::DepositLikeHelper>> helpers;

    static constexpr double rates[] = {0.030, 0.031, 0.033, 0.032, 0.034, 0.035, 0.035, 0.036};

    LaggedDeposits() {
        const Date start(2, 1, 2025);
        for (int k = 0; k < 8; ++k) {
            const Date end = start + 182 * (k + 1);
            helpers.push_back(testing::DepositLikeHelper::make(quotes.add(rates[k]), start, end, end - 90));
        }
    }
    std::vector<std::shared_ptr<RateHelper>> list() const { return {helpers.begin(), helpers.end()}; }
    double worst_quote_error() const {
        double worst = 0.0;
        for (const auto& helper : helpers) worst = std::max(worst, std::fabs(helper->quote_error()));
        return worst;
    }
};

TEST(FailedFits, ARootTheWarmSolverLeavesAFewTolerancesOffItsZeroStillFits) {
    // The warm solver's secant slope stops the last node 1.3e-12 off the
    // zero of its quote error: the check steps onto the zero and finds it
    // met.
    const LaggedDeposits deposits;
    const auto curve = PiecewiseLogLinearDiscount::make(Date(2, 1, 2025), deposits.list(), act365);
    EXPECT_NO_THROW(curve->discount(1.0));
    EXPECT_LT(deposits.worst_quote_error(), 1e-12);
}

TEST(FailedFits, AFitThatRepeatsItsPassesGivesTheFreshCurveAfterItsQuotesMove) {
    // The passes stop on the node change, short of the root by up to the
    // accuracy, so the nodes would depend on where the passes started.
    LaggedDeposits deposits;
    const auto curve = PiecewiseLogLinearDiscount::make(Date(2, 1, 2025), deposits.list(), act365);
    curve->discount(1.0);
    for (const double value : {0.04, 0.033, 0.0331, 0.033}) {
        deposits.quotes.quotes[2]->set_value(value);
        const std::vector<double> nodes = curve->data();
        LaggedDeposits other;
        other.quotes.quotes[2]->set_value(value);
        const std::vector<double> expected =
            PiecewiseLogLinearDiscount::make(Date(2, 1, 2025), other.list(), act365)->data();
        ASSERT_EQ(nodes.size(), expected.size());
        for (std::size_t i = 0; i < nodes.size(); ++i) EXPECT_NEAR(nodes[i], expected[i], 1e-14) << value << " " << i;
    }
}

TEST(FailedFits, UnderDontThrowAMisfitAnswersAndIsNoStartForTheNextFit) {
    Market market;
    market.set(negative_forward);
    IterativeBootstrapOptions options;
    options.dont_throw = true;
    const auto convex = PiecewiseConvexMonotoneForward::make(today, market.helpers, act365, options);
    EXPECT_NO_THROW(convex->discount(1.0));
    EXPECT_GT(market.worst_quote_error(), 1e-4);

    market.set(std::vector<double>(Market::rates, Market::rates + 9));
    const std::vector<double> nodes = convex->data();
    EXPECT_LT(market.worst_quote_error(), 1e-12);
    const std::vector<double> expected = PiecewiseConvexMonotoneForward::make(today, Market().helpers, act365)->data();
    ASSERT_EQ(nodes.size(), expected.size());
    for (std::size_t i = 0; i < nodes.size(); ++i) EXPECT_NEAR(nodes[i], expected[i], 1e-14) << i;
}

TEST(FailedFits, TheLocalFitPassesOverItsWindowsUntilTheQuotesAreMet) {
    // One pass of windows ends off the 5-year quote by about 1.5e-7 here.
    Market market;
    market.set({0.08, 0.0797039, 0.0827120, 0.08, 0.08, 0.0760070, 0.0757125, 0.0799390, 0.0794585});
    const auto local = PiecewiseLocalConvexMonotoneForward::make(today, market.helpers, act365);
    const std::vector<double> nodes = local->data();
    EXPECT_LT(market.worst_quote_error(), 1e-13);

    // Both fits solve the same equations on the same interpolation.
    const auto iterative = PiecewiseConvexMonotoneForward::make(today, market.helpers, act365);
    const std::vector<double> expected = iterative->data();
    ASSERT_EQ(nodes.size(), expected.size());
    for (std::size_t i = 0; i < nodes.size(); ++i) EXPECT_NEAR(nodes[i], expected[i], 1e-12) << i;
}

TEST(FailedFits, LocalPassesThatDoNotSettleStopAtThePassLimit) {
    // One-node windows on two deposits from 2 January 2025: to day 730 with
    // its node at day 60, and to day 740. The first rate is nearly the
    // second's, so each window's fit undoes most of the other's and the
    // passes close in slowly: 99 passes are not enough.
    const Date start(2, 1, 2025);
    testing::Quotes quotes;
    const std::vector<std::shared_ptr<RateHelper>> helpers = {
        testing::DepositLikeHelper::make(quotes.add(0.03), start, start + 730, start + 60),
        testing::DepositLikeHelper::make(quotes.add(0.0299), start, start + 740)};
    LocalBootstrap settings;
    settings.localisation = 1;
    const auto curve = PiecewiseLocalConvexMonotoneForward::make(start, helpers, act365, ConvexMonotone{}, settings);
    const std::string text = error_text([&] { curve->discount(1.0); });
    const std::string head = "convergence not reached after 99 iterations; last improvement ";
    ASSERT_TRUE(text.starts_with(head)) << text;
    EXPECT_TRUE(text.ends_with(", required accuracy 0.000000000001")) << text;
    // The last pass still moved the nodes by far more than the accuracy.
    EXPECT_GT(std::stod(text.substr(head.size())), 1e-9) << text;
    EXPECT_FALSE(curve->is_calculated());
    EXPECT_TRUE(curve->has_failed());
    // The next query runs the fit again, from the start, and stops alike.
    EXPECT_EQ(error_text([&] { curve->discount(1.0); }), text);
}

TEST(FailedFits, ACurveQueriedInsideTheFitOfAnotherOnTheSameHelpersFails) {
    Market market;
    const auto other = PiecewiseLogLinearDiscount::make(today, market.helpers, act365);
    const auto curve = PiecewiseGlobalLogLinearDiscount::make(
        today, market.helpers, act365,
        GlobalBootstrap({}, {}, std::nullopt, std::nullopt, {}, [&](std::span<const double>, std::span<const double>) {
            other->discount(1.0);
            return std::vector<double>{};
        }));
    EXPECT_EQ(error_text([&] { curve->discount(5.0); }),
              "helper with pillar 2024-02-19 is being fitted by another curve; curves that share helpers cannot be "
              "calculated inside each other's fit");
    EXPECT_TRUE(curve->has_failed());

    // One after the other, the curves share the helpers as before.
    const double fresh = PiecewiseGlobalLogLinearDiscount::make(today, Market().helpers, act365)->discount(5.0);
    other->discount(1.0);
    EXPECT_NEAR(curve->discount(5.0), fresh, 1e-14);
    EXPECT_LT(market.worst_quote_error(), 1e-12);
    EXPECT_NO_THROW(other->discount(2.0));
}

TEST(FailedFits, HoldsAreTakenByOneFitAtATimeAndLetGoOnEveryWayOut) {
    Market market;
    const std::span<const std::shared_ptr<RateHelper>> helpers(market.helpers);
    const int first_fit = 0, second_fit = 0;
    {
        const HelperHold<RateHelper> hold(helpers.subspan(3), &first_fit);
        // The same fit may hold its helpers again (a restarted run).
        const HelperHold<RateHelper> again(helpers, &first_fit);
        EXPECT_EQ(market.helpers[4]->base().fit_holder(), &first_fit);
        // Another fit takes none of them, and keeps none of those it could.
        EXPECT_EQ(error_text([&] { HelperHold<RateHelper>(helpers, &second_fit); }),
                  "helper with pillar 2024-02-19 is being fitted by another curve; curves that share helpers cannot "
                  "be calculated inside each other's fit");
        EXPECT_EQ(market.helpers[0]->base().fit_holder(), &first_fit);
    }
    for (const auto& helper : market.helpers) EXPECT_EQ(helper->base().fit_holder(), nullptr);
    const HelperHold<RateHelper> hold(helpers, &second_fit);
    EXPECT_EQ(market.helpers[8]->base().fit_holder(), &second_fit);
}

}  // namespace
}  // namespace kestrone
