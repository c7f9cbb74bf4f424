/*
 * Tests the Swaption instrument on the SwaptionMarket fixture, which supplies the date, Settings,
 * the discount and forwarding curves and a swap builder. The default underlying is a payer swap at
 * 4 % starting a year after today, and the swaption helper puts a European exercise on that shared
 * swap. black_engine prices on the discount curve with a flat volatility taken from a quote held
 * here. The tests cover settlement pairs checked at valuation, expiry by the last exercise date,
 * the engine's block type, how the block is filled and validated, and invalidation through the
 * shared swap and the Settings.
 */
#include "instruments/swaption.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include "exercise.hpp"
#include "pricingengines/swap/discountingswapengine.hpp"
#include "pricingengines/swaption/blackswaptionengine.hpp"
#include "quotes/simplequote.hpp"
#include "testing/error_text.hpp"
#include "testing/swaption_market.hpp"

namespace {

using namespace kestrone;
using kestrone::testing::error_text;
using enum SettlementType;
using enum SettlementMethod;

// The fixture's evaluation date.
const Date today = kestrone::testing::SwaptionMarket::today;
// 365 days on: both the default exercise date and the start of the default underlying.
const Date in_one_year = today + 365;

class SwaptionTest : public ::testing::Test, protected kestrone::testing::SwaptionMarket {
  protected:
    std::shared_ptr<Swaption> swaption(Date exercise_date, SettlementType type = Physical,
                                       SettlementMethod method = PhysicalOTC) const {
        // Every swaption from this helper wraps the same underlying object, which the last test
        // relies on.
        return std::make_shared<Swaption>(underlying, std::make_shared<EuropeanExercise>(exercise_date), type, method,
                                          settings);
    }
    std::shared_ptr<BlackSwaptionEngine> black_engine() const {
        return BlackSwaptionEngine::with_flat_vol(discount, QuoteHandle(volatility), DayCounter::actual365_fixed(),
                                                  0.0, CashAnnuityModel::SwapRate, settings);
    }

    std::shared_ptr<SimpleQuote> volatility = std::make_shared<SimpleQuote>(0.2);
    // A payer swap fixed at 4 % from in_one_year; the block test below finds 5 fixed and 10
    // floating payment dates on it.
    std::shared_ptr<FixedVsFloatingSwap> underlying = swap(SwapType::Payer, 0.04, in_one_year, 5);
};

TEST_F(SwaptionTest, TheSettlementPairIsCheckedAtEveryValuationNotAtConstruction) {
    struct Case {
        SettlementType type;
        SettlementMethod method;
        const char* refusal;
    } cases[] = {
        {Physical, PhysicalOTC, nullptr},
        {Physical, PhysicalCleared, nullptr},
        {Physical, CollateralizedCashPrice, "invalid settlement method for physical settlement"},
        {Physical, ParYieldCurve, "invalid settlement method for physical settlement"},
        {Cash, PhysicalOTC, "invalid settlement method for cash settlement"},
        {Cash, PhysicalCleared, "invalid settlement method for cash settlement"},
        {Cash, CollateralizedCashPrice, nullptr},
        {Cash, ParYieldCurve, nullptr},
    };
    // One engine serves every case, so a refusal cannot come from a spoiled engine.
    const auto engine = black_engine();
    for (const auto& c : cases) {
        const auto option = swaption(in_one_year, c.type, c.method);
        // Construction accepts any pair and reports it back unchanged.
        EXPECT_EQ(option->settlement_type(), c.type);
        EXPECT_EQ(option->settlement_method(), c.method);
        option->set_pricing_engine(engine);
        if (c.refusal == nullptr) {
            // Each valid pair prices to a positive value.
            EXPECT_GT(option->npv(), 0.0);
            continue;
        }
        // Two attempts show the refusal is not cached: each valuation checks again and fails, and
        // the swaption stays uncalculated.
        for (int attempt = 0; attempt < 2; ++attempt) {
            EXPECT_EQ(error_text([&] { option->npv(); }), c.refusal);
            EXPECT_FALSE(option->is_calculated());
        }
    }
}

TEST_F(SwaptionTest, ExpiredOnceTheLastExerciseDateHasOccurred) {
    // A last exercise date on the evaluation date has occurred: no engine is
    // asked for.
    const auto expiring = swaption(today);
    // An exercise date equal to the evaluation date has occurred by default.
    EXPECT_TRUE(expiring->is_expired());
    EXPECT_EQ(expiring->npv(), 0.0);
    EXPECT_EQ(expiring->error_estimate(), 0.0);
    // Expired, it carries no additional results.
    EXPECT_TRUE(expiring->additional_results().empty());
    EXPECT_EQ(error_text([&] { expiring->valuation_date(); }), "valuation date not provided");

    // Counting reference-date events as still to come, it is live: it needs
    // an engine, and at zero time to expiry it is worth its intrinsic value
    // A max(F - K, 0).
    settings->set_include_reference_date_events(true);
    // At the money 3 % strike on a swap starting two days on, exercised today.
    const auto live = std::make_shared<Swaption>(swap(SwapType::Payer, 0.03, today + 2, 5),
                                                 std::make_shared<EuropeanExercise>(today), Physical, PhysicalOTC,
                                                 settings);
    EXPECT_FALSE(live->is_expired());
    // Live, it needs an engine, which it does not yet have.
    EXPECT_EQ(error_text([&] { live->npv(); }), "null pricing engine");
    live->set_pricing_engine(black_engine());
    const double npv = live->npv();
    const auto& swap = *live->underlying_swap();
    // A is leg 0's BPS per basis point (1e-4), with its sign dropped.
    const double annuity = std::fabs(swap.leg_bps(0)) / 1.0e-4;
    EXPECT_GT(swap.fair_rate(), 0.03);
    // At zero time to expiry the value is A (F - 0.03), positive because F exceeds 0.03.
    EXPECT_NEAR(npv, annuity * (swap.fair_rate() - 0.03), 1e-15);
    // Restored so the checks below see the default rule.
    settings->set_include_reference_date_events(false);

    // The last date decides, not the first.
    const auto bermudan = std::make_shared<Swaption>(
        underlying, std::make_shared<BermudanExercise>(std::vector<Date>{in_one_year, today}), Physical, PhysicalOTC,
        settings);
    // The dates are listed out of order; in_one_year, the later one, keeps the option alive.
    EXPECT_FALSE(bermudan->is_expired());
    // A Bermudan schedule, even of one date, is not for the closed forms.
    const auto one_date = std::make_shared<Swaption>(
        underlying, std::make_shared<BermudanExercise>(std::vector<Date>{in_one_year}), Physical, PhysicalOTC,
        settings);
    one_date->set_pricing_engine(black_engine());
    // The Black engine refuses a Bermudan exercise even when it holds a single date.
    EXPECT_EQ(error_text([&] { one_date->npv(); }), "not a European option");

    const auto bare = std::make_shared<Settings>();
    // Settings with no evaluation date: the expiry test itself throws on npv().
    const Swaption undated(underlying, std::make_shared<EuropeanExercise>(in_one_year), Physical, PhysicalOTC, bare);
    EXPECT_EQ(error_text([&] { undated.npv(); }), "no evaluation date set: an event needs a reference date");
}

TEST_F(SwaptionTest, TakesOnlyAnEngineOfSwaptionArguments) {
    const auto option = swaption(in_one_year);
    EXPECT_EQ(error_text([&] { option->npv(); }), "null pricing engine");
    option->set_pricing_engine(
        std::make_shared<DiscountingSwapEngine>(discount, std::nullopt, std::nullopt, std::nullopt, settings));
    // A swap engine's block is not a swaption block, so the swaption refuses it.
    EXPECT_EQ(error_text([&] { option->npv(); }), "wrong argument type");
}

TEST_F(SwaptionTest, FillsTheSwapPartOfItsBlockThroughTheSwap) {
    const auto option = swaption(in_one_year, Cash, ParYieldCurve);
    const auto engine = black_engine();
    // Fills the engine's block without valuing anything.
    option->setup_arguments(engine->arguments());
    // The Black engine's block is a SwaptionArguments, so the downcast holds.
    const auto& block = static_cast<const SwaptionArguments&>(engine->arguments());

    FixedVsFloatingSwapArguments expected;
    // The underlying fills a block of its own; the swaption's swap part must match it field by
    // field.
    underlying->fill_arguments(expected);
    EXPECT_EQ(block.swap_arguments.fixed_reset_dates, expected.fixed_reset_dates);
    EXPECT_EQ(block.swap_arguments.fixed_coupons, expected.fixed_coupons);
    EXPECT_EQ(block.swap_arguments.floating_fixing_dates, expected.floating_fixing_dates);
    EXPECT_EQ(block.swap_arguments.floating_coupons, expected.floating_coupons);
    EXPECT_EQ(block.swap_arguments.swap.legs.size(), 2u);
    EXPECT_EQ(block.swap_arguments.swap_type, SwapType::Payer);
    EXPECT_EQ(block.swap_arguments.fixed_pay_dates.size(), 5u);
    EXPECT_EQ(block.swap_arguments.floating_pay_dates.size(), 10u);
    // The swaption's own swap and schedule, not copies.
    EXPECT_EQ(block.swap, underlying);
    EXPECT_EQ(block.exercise, option->exercise());
    EXPECT_EQ(block.settlement_type, Cash);
    EXPECT_EQ(block.settlement_method, ParYieldCurve);
}

TEST_F(SwaptionTest, ValidatesTheSwapPartFirstThenTheReferencesThenThePair) {
    SwaptionArguments block;
    // A default block is physical OTC.
    EXPECT_EQ(block.settlement_type, Physical);
    EXPECT_EQ(block.settlement_method, PhysicalOTC);
    block.settlement_type = Cash;
    // One fixed nominal with no fixed payment dates: the swap part fails first, before the missing
    // references are noticed.
    block.swap_arguments.fixed_nominals.push_back(1.0);
    EXPECT_EQ(error_text([&] { block.validate(); }),
              "number of fixed nominals different from number of fixed payment dates");
    block.swap_arguments.fixed_nominals.clear();
    EXPECT_EQ(error_text([&] { block.validate(); }), "swap not set");
    block.swap = underlying;
    EXPECT_EQ(error_text([&] { block.validate(); }), "exercise not set");
    block.exercise = std::make_shared<EuropeanExercise>(in_one_year);
    // With both references set, only the cash-with-OTC pair is left to fail.
    EXPECT_EQ(error_text([&] { block.validate(); }), "invalid settlement method for cash settlement");
    block.settlement_method = CollateralizedCashPrice;
    EXPECT_NO_THROW(block.validate());
}

TEST_F(SwaptionTest, SwaptionsOnOneSwapHearOfItsChanges) {
    const auto engine = black_engine();
    const auto first = swaption(in_one_year);
    // A day earlier than first, on the same underlying.
    const auto second = swaption(in_one_year - 1);
    for (const auto& option : {first, second}) {
        option->set_pricing_engine(engine);
        option->npv();
    }
    // Valuing one leaves the other calculated: the engine's install on the
    // shared swap tells nobody.
    EXPECT_TRUE(first->is_calculated());
    // Both stay calculated after the other's valuation.
    EXPECT_TRUE(second->is_calculated());

    // Relinking the forwarding curve reaches both swaptions through the swap they share.
    forwarding.link_to(std::make_shared<FlatForward>(today, 0.04, DayCounter::actual365_fixed()));
    EXPECT_FALSE(first->is_calculated());
    EXPECT_FALSE(second->is_calculated());

    first->npv();
    // A new evaluation date invalidates it as well.
    settings->set_evaluation_date(today + 1);
    EXPECT_FALSE(first->is_calculated());
}

}  // namespace
