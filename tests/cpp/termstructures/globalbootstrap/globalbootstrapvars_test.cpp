// Quotes solved together with the nodes of a global fit: their starting
// values, the change of variable that keeps a bounded quote above its
// bound, and a fit that solves one.

#include "termstructures/globalbootstrapvars.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "termstructures/bootstrap/testhelpers.hpp"
#include "termstructures/yields/piecewiseyieldcurve.hpp"
#include "testing/counting_observer.hpp"
#include "testing/error_text.hpp"

namespace kestrone {
namespace {

using testing::error_text;

std::vector<std::shared_ptr<SimpleQuote>> quotes(std::vector<std::optional<double>> values) {
    std::vector<std::shared_ptr<SimpleQuote>> q;
    for (const auto& v : values) q.push_back(std::make_shared<SimpleQuote>(v));
    return q;
}

std::vector<double> values_of(const std::vector<std::shared_ptr<SimpleQuote>>& q) {
    std::vector<double> v;
    for (const auto& quote : q) v.push_back(quote->value());
    return v;
}

TEST(SimpleQuoteVariables, ColdStartsSetTheGuessesAndWarmStartsReadTheQuotes) {
    {
        // One guess for two quotes: the second starts at 0.
        const auto q = quotes({std::nullopt, 7.0});
        SimpleQuoteVariables variables(q, {0.02});
        EXPECT_EQ(variables.initialize(false), (std::vector<double>{0.02, 0.0}));
        EXPECT_EQ(values_of(q), (std::vector<double>{0.02, 0.0}));
    }
    {
        // A lower bound of 1 with a guess of 1.5 starts at ln(0.5); a trial
        // value of 0 puts the quote at e^0 + 1.
        const auto q = quotes({std::nullopt, std::nullopt});
        SimpleQuoteVariables variables(q, {1.5, 0.3}, {1.0});
        EXPECT_EQ(variables.initialize(false), (std::vector<double>{std::log(0.5), 0.3}));
        variables.update(std::vector<double>{0.0, -0.25});
        EXPECT_EQ(values_of(q), (std::vector<double>{2.0, -0.25}));
        // Fewer values than quotes leave the rest alone.
        variables.update(std::vector<double>{std::log(2.0)});
        EXPECT_EQ(values_of(q), (std::vector<double>{3.0, -0.25}));
    }
    {
        // Warm: the quotes' values, and nobody is told.
        const auto q = quotes({1.25, 0.04});
        auto recorder = std::make_shared<testing::CountingObserver>();
        for (const auto& quote : q) quote->observable().register_observer(recorder);
        SimpleQuoteVariables variables(q, {9.0, 9.0}, {1.0});
        EXPECT_EQ(variables.initialize(true), (std::vector<double>{std::log(0.25), 0.04}));
        EXPECT_EQ(values_of(q), (std::vector<double>{1.25, 0.04}));
        EXPECT_EQ(recorder->updates, 0);
        // Writing the value a quote holds tells nobody either.
        variables.update(std::vector<double>{std::log(0.25), 0.04});
        EXPECT_EQ(recorder->updates, 0);
    }
}

TEST(SimpleQuoteVariables, RefusesWhatItCannotTransform) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        std::string name;
        std::function<void()> run;
        std::string error;
    };
    const auto two = quotes({0.5, 2.0});
    const std::vector<Case> cases = {
        {"three guesses for two quotes", [&] { SimpleQuoteVariables(two, {1.0, 2.0, 3.0}); },
         "too many initialGuesses (3) for 2 quotes"},
        {"three bounds for two quotes", [&] { SimpleQuoteVariables(two, {}, {1.0, 2.0, 3.0}); },
         "too many lowerBounds (3) for 2 quotes"},
        {"a trial point longer than the quotes", [&] { SimpleQuoteVariables(two).update(std::vector<double>(3)); },
         "trial point of size 3 for 2 quotes"},
        {"a warm start on a quote without a value",
         [&] { SimpleQuoteVariables(quotes({0.5, std::nullopt})).initialize(true); }, "invalid SimpleQuote"},
        // Starting points whose optimiser value would not be finite.
        {"a warm start on a quote at its bound", [&] { SimpleQuoteVariables(two, {}, {0.0, 2.0}).initialize(true); },
         "additional variable 1 cannot start the fit: its value 2 must be finite and above its lower bound 2"},
        {"a warm start on a quote below its bound",
         [&] { SimpleQuoteVariables(two, {}, {0.75}).initialize(true); },
         "additional variable 0 cannot start the fit: its value 0.5 must be finite and above its lower bound 0.75"},
        {"a warm start on a quote that is not a number",
         [&] { SimpleQuoteVariables(quotes({0.5, nan})).initialize(true); },
         "additional variable 1 cannot start the fit: its value NaN must be finite"},
        {"a cold start from a guess below its bound",
         [&] { SimpleQuoteVariables(two, {0.1, 0.0}, {0.0, 0.5}).initialize(false); },
         "additional variable 1 cannot start the fit: its value 0 must be finite and above its lower bound 0.5"},
        {"a bound that is not finite",
         [&] { SimpleQuoteVariables(two, {}, {-std::numeric_limits<double>::infinity()}).initialize(true); },
         "additional variable 0 cannot start the fit: its value 0.5 must be finite and above its lower bound -inf"},
    };
    for (const Case& c : cases) EXPECT_EQ(error_text(c.run), c.error) << c.name;
    // A refused cold start sets no quote.
    EXPECT_EQ(values_of(two), (std::vector<double>{0.5, 2.0}));
}

TEST(SimpleQuoteVariables, AreSolvedWithTheNodesAndAWarmStartOnAQuoteMovedBelowItsBoundIsRefused) {
    const Date today(2, 1, 2025);
    const DayCounter act365 = DayCounter::actual365_fixed();
    testing::Quotes q;
    std::vector<std::shared_ptr<RateHelper>> helpers;
    std::vector<std::shared_ptr<testing::DepositLikeHelper>> deposits;
    for (int end : {91, 365, 730}) {
        deposits.push_back(testing::DepositLikeHelper::make(q.add(0.03 + end * 1e-5), today, today + end));
        helpers.push_back(deposits.back());
    }
    auto spread = std::make_shared<SimpleQuote>();
    // The penalty pins the variable; nothing else reads it.
    auto penalty = [spread](std::span<const double>, std::span<const double>) {
        return std::vector<double>{spread->value() - 0.0123};
    };
    const auto curve = PiecewiseGlobalLogLinearDiscount::make(
        today, helpers, act365,
        GlobalBootstrap({}, {}, std::nullopt, std::nullopt, {}, penalty)
            .with_additional_variables(std::make_unique<SimpleQuoteVariables>(
                std::vector<std::shared_ptr<SimpleQuote>>{spread}, std::vector<double>{0.02},
                std::vector<double>{0.0})));
    curve->discount(1.0);
    EXPECT_NEAR(spread->value(), 0.0123, 1e-12);
    for (const auto& d : deposits) EXPECT_NEAR(d->quote_error(), 0.0, 1e-12);

    // Its owner moves it onto its bound; the next fit starts warm from it
    // and refuses, leaving the owner's value in place.
    spread->set_value(0.0);
    q.quotes[1]->set_value(0.0336);
    EXPECT_EQ(error_text([&] { curve->discount(1.0); }),
              "additional variable 0 cannot start the fit: its value 0 must be finite and above its lower bound 0");
    EXPECT_EQ(spread->value(), 0.0);
    spread->set_value(0.01);
    curve->discount(1.0);
    EXPECT_NEAR(spread->value(), 0.0123, 1e-12);
    EXPECT_NEAR(deposits[1]->quote_error(), 0.0, 1e-12);
}

// Variables that count the trial points they are given. Every evaluation
// of the fit hands them its point once, as it calls the penalty once; the
// solution is handed over twice more at the end, to be checked and kept.
class CountingVariables final : public AdditionalBootstrapVariables {
  public:
    explicit CountingVariables(std::shared_ptr<SimpleQuote> quote) : quote_(std::move(quote)) {}
    std::vector<double> initialize(bool) override { return {quote_->value()}; }
    void update(std::span<const double> values) override {
        ++updates;
        quote_->set_value(values[0]);
    }
    int updates = 0;

  private:
    std::shared_ptr<SimpleQuote> quote_;
};

TEST(SimpleQuoteVariables, EachEvaluationOfTheFitWritesTheVariablesOnce) {
    const Date today(2, 1, 2025);
    testing::Quotes q;
    std::vector<std::shared_ptr<RateHelper>> helpers;
    for (int end : {91, 365, 730})
        helpers.push_back(testing::DepositLikeHelper::make(q.add(0.03 + end * 1e-5), today, today + end));
    auto level = std::make_shared<SimpleQuote>(0.02);
    int penalty_calls = 0;
    auto penalty = [level, &penalty_calls](std::span<const double>, std::span<const double>) {
        ++penalty_calls;
        return std::vector<double>{level->value() - 0.0123};
    };
    auto variables = std::make_unique<CountingVariables>(level);
    const CountingVariables& counting = *variables;
    const auto curve = PiecewiseGlobalLogLinearDiscount::make(
        today, helpers, DayCounter::actual365_fixed(),
        GlobalBootstrap({}, {}, std::nullopt, std::nullopt, {}, penalty).with_additional_variables(std::move(variables)));
    curve->discount(1.0);
    EXPECT_NEAR(level->value(), 0.0123, 1e-12);
    EXPECT_GT(penalty_calls, 4);  // the Jacobian's steps are among them
    EXPECT_EQ(counting.updates, penalty_calls + 2);
}

TEST(SimpleQuoteVariables, AVariableThatAHelperObservesFailsTheFit) {
    // The middle deposit's quote is solved as a variable, pinned by the
    // penalty. Behind a registered handle the fit's writes into it reach
    // the curve being fitted; behind an unregistered one they reach nobody.
    const Date today(2, 1, 2025);
    for (const bool registered : {true, false}) {
        const auto level = std::make_shared<SimpleQuote>(0.031);
        const QuoteHandle handle = registered ? QuoteHandle(level) : QuoteHandle::new_unregistered(level);
        testing::Quotes q;
        const std::vector<std::shared_ptr<RateHelper>> helpers = {
            testing::DepositLikeHelper::make(q.add(0.03), today, today + 91),
            testing::DepositLikeHelper::make(handle, today, today + 365),
            testing::DepositLikeHelper::make(q.add(0.032), today, today + 730)};
        auto penalty = [level](std::span<const double>, std::span<const double>) {
            return std::vector<double>{level->value() - 0.0315};
        };
        const auto curve = PiecewiseGlobalLogLinearDiscount::make(
            today, helpers, DayCounter::actual365_fixed(),
            GlobalBootstrap({}, {}, std::nullopt, std::nullopt, {}, penalty)
                .with_additional_variables(std::make_unique<SimpleQuoteVariables>(
                    std::vector<std::shared_ptr<SimpleQuote>>{level}, std::vector<double>{0.02})));
        if (registered) {
            EXPECT_EQ(error_text([&] { curve->discount(1.0); }),
                      "global bootstrap re-entered during calculation; additional-variable helpers must use "
                      "unregistered quote handles");
            EXPECT_TRUE(curve->has_failed());
            continue;
        }
        curve->discount(1.0);
        EXPECT_NEAR(level->value(), 0.0315, 1e-12);
        for (const auto& helper : helpers) EXPECT_NEAR(helper->quote_error(), 0.0, 1e-12);
        EXPECT_TRUE(curve->is_calculated());
    }
}

}  // namespace
}  // namespace kestrone
