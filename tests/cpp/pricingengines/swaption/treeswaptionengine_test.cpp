#include "pricingengines/swaption/treeswaptionengine.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "exercise.hpp"
#include "indexes/ibor/euribor.hpp"
#include "instruments/swaption.hpp"
#include "instruments/vanillaswap.hpp"
#include "pricingengines/swaption/jamshidianswaptionengine.hpp"
#include "termstructures/yields/flatforward.hpp"
#include "testing/error_text.hpp"
#include "time/schedule.hpp"

namespace {

using namespace kestrone;
using kestrone::testing::error_text;
using Dates = std::vector<Date>;

const Date today(15, 1, 2024);
const DayCounter act365 = DayCounter::actual365_fixed();

// On P(t) = exp(-0.05 t) with a = 0.1 and sigma = 0.01: swaptions into a
// swap paying fixed coupons of 0.05 (accrual 1.0 on Actual/365 (Fixed)) on
// a nominal of 1 against Euribor 1Y, its dates 365 days apart, by default
// from a year from today to five years.
class TreeSwaptionEngineTest : public ::testing::Test {
  protected:
    TreeSwaptionEngineTest() { settings->set_evaluation_date(today); }

    std::shared_ptr<FixedVsFloatingSwap> swap(SwapType type, Dates dates) const {
        return VanillaSwap(type, 1.0, Schedule(dates), 0.05, act365, Schedule(dates), euribor, 0.0,
                           DayCounter::actual360(), std::nullopt, settings)
            .into_fixed_vs_floating();
    }
    std::shared_ptr<FixedVsFloatingSwap> swap(SwapType type) const {
        Dates dates;
        for (int k = 1; k <= 5; ++k) dates.push_back(today + 365 * k);
        return swap(type, dates);
    }
    std::shared_ptr<Swaption> swaption(std::shared_ptr<FixedVsFloatingSwap> underlying,
                                       std::shared_ptr<const Exercise> exercise, std::size_t steps = 100) const {
        auto option = std::make_shared<Swaption>(std::move(underlying), std::move(exercise), SettlementType::Physical,
                                                 SettlementMethod::PhysicalOTC, settings);
        option->set_pricing_engine(std::make_shared<TreeSwaptionEngine>(model, steps, settings));
        return option;
    }
    double price(SwapType type, std::shared_ptr<const Exercise> exercise, std::size_t steps = 100) const {
        return swaption(swap(type), std::move(exercise), steps)->npv();
    }
    static std::shared_ptr<const Exercise> european(int days) {
        return std::make_shared<EuropeanExercise>(today + days);
    }
    static std::shared_ptr<const Exercise> bermudan(Dates dates) {
        return std::make_shared<BermudanExercise>(std::move(dates));
    }

    std::shared_ptr<Settings> settings = std::make_shared<Settings>();
    Handle<YieldTermStructure> curve{std::make_shared<FlatForward>(today, 0.05, act365)};
    std::shared_ptr<IborIndex> euribor = Euribor::make(Period(1, TimeUnit::Years), curve, settings);
    std::shared_ptr<HullWhite> model = HullWhite::make(curve, 0.1, 0.01);
};

TEST_F(TreeSwaptionEngineTest, EuropeanConvergesToJamshidian) {
    // The closed forms of the Jamshidian decomposition: 0.0133952614 (payer)
    // and 0.0091204665 (receiver). The tree's error oscillates as the steps
    // grow; it is about 1% at 100 steps and 0.05% from 400 on.
    struct Case {
        SwapType type;
        double jamshidian;
    } cases[] = {{SwapType::Payer, 0.0133952614}, {SwapType::Receiver, 0.0091204665}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_NEAR(price(c.type, european(365), 100), c.jamshidian, 0.012 * c.jamshidian);
        for (std::size_t steps : {400u, 800u})
            EXPECT_NEAR(price(c.type, european(365), steps), c.jamshidian, 0.0005 * c.jamshidian) << steps;
        // A Bermudan of one date is the European.
        EXPECT_EQ(price(c.type, bermudan({today + 365}), 100), price(c.type, european(365), 100));
    }
    // The engine agrees with the closed-form engine it converges to.
    auto closed = swaption(swap(SwapType::Payer), european(365));
    closed->set_pricing_engine(std::make_shared<JamshidianSwaptionEngine>(model));
    EXPECT_NEAR(closed->npv(), 0.0133952614, 2e-9);
}

TEST_F(TreeSwaptionEngineTest, ReceiverLessPayerIsTheForwardSwapExactly) {
    // Receiver - payer = sum c_i P(t_i) - N P(t_v), c_i the fixed amounts
    // with the nominal added to the last: the tree reprices discount bonds at
    // its grid times, which hold every coupon time.
    for (int exercise : {365, 300}) {
        for (std::size_t steps : {7u, 100u}) {
            const double t_v = 1.0;
            double bond = -std::exp(-0.05 * t_v);
            for (int k = 1; k <= 4; ++k) bond += 0.05 * std::exp(-0.05 * (t_v + k));
            bond += std::exp(-0.05 * (t_v + 4));
            const double receiver = price(SwapType::Receiver, european(exercise), steps);
            const double payer = price(SwapType::Payer, european(exercise), steps);
            EXPECT_NEAR(receiver - payer, bond, 1e-15) << exercise << " " << steps;
        }
    }
}

TEST_F(TreeSwaptionEngineTest, MoreExerciseRightsAreWorthMore) {
    for (SwapType type : {SwapType::Payer, SwapType::Receiver}) {
        SCOPED_TRACE(type);
        const Dates dates{today + 365, today + 730, today + 1095, today + 1460};
        const double bermudan_value = price(type, bermudan(dates));
        for (Date d : dates) EXPECT_GE(bermudan_value, price(type, std::make_shared<EuropeanExercise>(d)));
        const double american = price(type, std::make_shared<AmericanExercise>(dates.front(), dates.back()));
        EXPECT_GE(american, bermudan_value);
        // Only at its one date, an American is the European.
        EXPECT_EQ(price(type, std::make_shared<AmericanExercise>(today + 730, today + 730)),
                  price(type, european(730)));
    }
}

TEST_F(TreeSwaptionEngineTest, PastExerciseDatesTakeNoPart) {
    const SwapType type = SwapType::Payer;
    // Rolled back to the first exercise time that is not negative.
    EXPECT_EQ(price(type, bermudan({today - 30, today + 365, today + 730})),
              price(type, bermudan({today + 365, today + 730})));

    // With every exercise in the past there is nothing to roll back to. (The
    // instrument has expired and would not ask its engine: ask it directly.)
    const auto past = swaption(swap(type), bermudan({today - 60, today - 30}));
    TreeSwaptionEngine engine(model, 100, settings);
    past->setup_arguments(engine.arguments());
    EXPECT_EQ(error_text([&] { engine.calculate(); }), "swaption has no non-negative exercise time");

    // An American whose earliest date has passed may be exercised from today
    // on: rolled back to 0, it is the American from today, worth more than
    // the European on its latest date.
    const double american = price(type, std::make_shared<AmericanExercise>(today - 30, today + 1460));
    EXPECT_EQ(american, price(type, std::make_shared<AmericanExercise>(today, today + 1460)));
    EXPECT_GT(american, price(type, european(1460)) + 1e-4);
}

TEST_F(TreeSwaptionEngineTest, CouponsSnappedOntoAnExercise) {
    const SwapType type = SwapType::Payer;
    Dates dates;
    for (int k = 1; k <= 5; ++k) dates.push_back(today + 365 * k);
    // Exercised three days into the swap's first period: the first period
    // moves onto the exercise but had started before it, so the exercise
    // enters the swap from its second period on.
    const Dates later(dates.begin() + 1, dates.end());
    EXPECT_NEAR(swaption(swap(type, dates), european(368))->npv(),
                swaption(swap(type, later), european(368))->npv(), 1e-16);
    // Exercised three days before the swap starts: the first period starts
    // at the exercise and is part of it.
    Dates earlier = dates;
    earlier.front() = today + 362;
    EXPECT_NEAR(swaption(swap(type, dates), european(362))->npv(),
                swaption(swap(type, earlier), european(362))->npv(), 1e-16);
    // Neither is the swaption on the unmoved swap exercised at its start.
    EXPECT_GT(std::fabs(swaption(swap(type, dates), european(368))->npv() -
                        swaption(swap(type, dates), european(365))->npv()),
              1e-3);
}

TEST_F(TreeSwaptionEngineTest, FailuresAndResults) {
    EXPECT_EQ(error_text([&] { TreeSwaptionEngine(model, 0, settings); }),
              "timeSteps must be positive, 0 not allowed");

    auto cash = std::make_shared<Swaption>(swap(SwapType::Payer), european(365), SettlementType::Cash,
                                           SettlementMethod::ParYieldCurve, settings);
    cash->set_pricing_engine(std::make_shared<TreeSwaptionEngine>(model, 10, settings));
    EXPECT_EQ(error_text([&] { cash->npv(); }),
              "cash settled (ParYieldCurve) swaptions not priced with TreeSwaptionEngine");

    TreeSwaptionEngine engine(model, 10, settings);
    swaption(swap(SwapType::Payer), european(365))->setup_arguments(engine.arguments());
    static_cast<SwaptionArguments&>(engine.arguments()).exercise = nullptr;
    EXPECT_EQ(error_text([&] { engine.calculate(); }), "exercise not set");

    // Only the value is set.
    const auto option = swaption(swap(SwapType::Payer), european(365));
    EXPECT_GT(option->npv(), 0.0);
    EXPECT_FALSE(option->results().error_estimate.has_value());
    EXPECT_FALSE(option->results().valuation_date.has_value());
    EXPECT_TRUE(option->additional_results().empty());
}

TEST_F(TreeSwaptionEngineTest, ANewVolatilityReachesTheSwaption) {
    const auto option = swaption(swap(SwapType::Payer), european(365));
    const double before = option->npv();
    model->try_set_params(Array{0.1, 0.02});
    EXPECT_GT(option->npv(), 1.5 * before);
}

}  // namespace
