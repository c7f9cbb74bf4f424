/*
 * Tests the mid-point CDS engine against hand-worked values and against how it behaves around
 * dates, flags, curves and missing inputs. The Market fixture owns one Settings object that holds
 * the evaluation date. It also owns flat discount and hazard curves behind handles, and it builds
 * engines and swaps that all read that same Settings. Tests price swaps through accessors such as
 * npv() and then compare leg values, fair quantities and error texts. Some tests relink handles,
 * move the evaluation date or change quotes afterwards, to check that cached results are dropped
 * and recomputed.
 */
#include "pricingengines/credit/midpointcdsengine.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "quotes/simplequote.hpp"
#include "termstructures/credit/flathazardrate.hpp"
#include "termstructures/yields/flatforward.hpp"
#include "testing/cds_contract.hpp"
#include "testing/error_text.hpp"
#include "time/calendars/weekendsonly.hpp"

namespace kestrone {
namespace {

using testing::error_text;
using namespace testing::cds;

// A claim that records the default date of every period it is asked about.
class RecordingClaim final : public Claim {
  public:
    // The engine calls this once per period it values, so the dates appear in the order it asks.
    // The result is the loss given default: with recovery 0.4 and a notional of 1e6 it is 0.6 ×
    // 1e6 = 600000.
    double amount(Date default_date, double notional, double recovery_rate) const override {
        dates.push_back(default_date);
        return (1.0 - recovery_rate) * notional;
    }
    // Mutable because amount() is const but still has to append.
    mutable std::vector<Date> dates;
};

struct Market {
    // Shared by the engines and swaps this fixture builds, so setting the evaluation date here
    // reaches all of them.
    std::shared_ptr<Settings> settings = std::make_shared<Settings>();
    Handle<YieldTermStructure> discount;
    Handle<DefaultProbabilityTermStructure> probability;

    // Tests pass a later date to move the evaluation date and both curve references together.
    explicit Market(Date evaluation = today, Date curve_reference = today) {
        settings->set_evaluation_date(evaluation);
        discount.link_to(std::make_shared<FlatForward>(curve_reference, 0.03, act365));
        probability.link_to(FlatHazardRate::with_rate(curve_reference, 0.02, act365));
    }
    // Recovery is 0.4. Leaving include empty keeps the engine's own default for flows on the
    // settlement date.
    std::shared_ptr<MidPointCdsEngine> engine(std::optional<bool> include = std::nullopt) const {
        return std::make_shared<MidPointCdsEngine>(probability, 0.4, discount, include, settings);
    }
    std::shared_ptr<CreditDefaultSwap> swap(ProtectionSide side, double spread, CdsTerms terms = hand_worked_terms(),
                                            std::optional<double> upfront = std::nullopt,
                                            const Schedule& schedule = premium_dates) const {
        auto swap = CreditDefaultSwap::from_terms(side, 1e6, upfront, spread, schedule,
                                                  BusinessDayConvention::Following, act360, terms, settings);
        // Each swap gets an engine of its own. Engine sharing is tested separately below.
        swap->set_pricing_engine(engine());
        return swap;
    }
};

TEST(MidPointCdsEngine, HandWorkedBuyerAndSeller) {
    // Discount factors exp(-0.03 t), survival exp(-0.02 t), t in Act/365
    // days from 2024-03-20. Each period defaults at its mid-point: 2024-05-05,
    // 08-05, 11-04 and 2025-02-03; the default leg pays 0.6 of the notional
    // there, and the accrued premium up to that date is paid with it (24.66
    // of the coupon leg). The rebate is one day of premium, 1e6 x 0.01 / 360,
    // discounted from 2024-03-25.
    const Market market;
    const auto buyer = market.swap(ProtectionSide::Buyer, 0.01);
    // Tolerances are relative, about 1e-12 of the value's size.
    EXPECT_NEAR(buyer->coupon_leg_npv(), -9852.557315808132, 1e-12 * 9852.56);
    EXPECT_NEAR(buyer->default_leg_npv(), 11704.993224916436, 1e-12 * 11705.0);
    // The coupon's accrued amount is its compound factor less one, which
    // keeps about 12 digits of one day's interest.
    ASSERT_TRUE(buyer->accrual_rebate_npv().has_value());
    // 1e6 × 0.01 / 360 = 27.7778, discounted 5 days at 3%, gives 27.7664.
    EXPECT_NEAR(*buyer->accrual_rebate_npv(), 27.76636459799818, 1e-11 * 27.8);
    // The npv is the sum of the legs: −9852.557 + 11704.993 + 27.766 = 1880.202.
    EXPECT_NEAR(buyer->npv(), 1880.2022737063025, 1e-11 * 1880.2);
    // 0.01 × 11704.993 / (9852.557 − 27.766) = 0.011914, so the rebate counts against the coupon
    // leg.
    EXPECT_NEAR(buyer->fair_spread(), 0.01191373260056461, 1e-12 * 0.0119);
    EXPECT_NEAR(buyer->fair_upfront(), 0.0018809751183650294, 1e-11 * 0.00188);
    ASSERT_TRUE(buyer->coupon_leg_bps().has_value());
    // The coupon leg per basis point of spread: −9852.557 × 1e-4 / 0.01 = −98.526.
    EXPECT_NEAR(*buyer->coupon_leg_bps(), -98.52557315808133, 1e-12 * 98.5);
    // No upfront was given, so it is worth zero and has no bps figure.
    EXPECT_EQ(buyer->upfront_npv(), 0.0);
    EXPECT_FALSE(buyer->upfront_bps().has_value());
    // The engine leaves the valuation date unset, so asking for it throws.
    EXPECT_EQ(error_text([&] { buyer->valuation_date(); }), "valuation date not provided");

    // Without settling the accrual the coupon leg loses exactly the accrual
    // paid on default.
    CdsTerms no_accrual = hand_worked_terms();
    no_accrual.settles_accrual = false;
    EXPECT_NEAR(market.swap(ProtectionSide::Buyer, 0.01, no_accrual)->coupon_leg_npv(),
                -(9852.557315808132 - 24.66196183150647), 1e-12 * 9852.56);

    // At the fair spread the swap is worth nothing.
    EXPECT_NEAR(market.swap(ProtectionSide::Buyer, buyer->fair_spread())->npv(), 0.0, 1e-9);

    // The seller sees the buyer's values with their signs flipped. The fair quotes do not depend
    // on the side.
    const auto seller = market.swap(ProtectionSide::Seller, 0.01);
    EXPECT_NEAR(seller->npv(), -1880.2022737063025, 1e-11 * 1880.2);
    EXPECT_NEAR(seller->coupon_leg_npv(), 9852.557315808132, 1e-12 * 9852.56);
    EXPECT_NEAR(seller->default_leg_npv(), -11704.993224916436, 1e-12 * 11705.0);
    EXPECT_NEAR(*seller->accrual_rebate_npv(), -27.76636459799818, 1e-11 * 27.8);
    EXPECT_NEAR(seller->fair_spread(), 0.01191373260056461, 1e-12 * 0.0119);
    EXPECT_NEAR(seller->fair_upfront(), 0.0018809751183650294, 1e-11 * 0.00188);
}

TEST(MidPointCdsEngine, DefaultDatesFollowTodayAndTheProtectionStart) {
    // Fits a fresh RecordingClaim into the terms, prices once, and returns the default dates the
    // engine asked about.
    const auto dates_of = [](const Market& market, CdsTerms terms, const Schedule& schedule) {
        const auto claim = std::make_shared<RecordingClaim>();
        terms.claim = claim;
        market.swap(ProtectionSide::Buyer, 0.01, terms, std::nullopt, schedule)->npv();
        return claim->dates;
    };
    // Today inside the first period: its default is mid-way from today.
    const Date later(10, 4, 2024);
    // The first period ends 2024-06-20. From 2024-04-10 that is 71 days, and half of it lands on
    // 2024-05-15. The later periods keep their own mid-points.
    EXPECT_EQ(dates_of(Market(later, later), CdsTerms{.trade_date = today}, premium_dates),
              (std::vector<Date>{Date(15, 5, 2024), Date(5, 8, 2024), Date(4, 11, 2024), Date(3, 2, 2025)}));
    // Protection starting after the first accrual date: the first period runs
    // from the protection start.
    const Schedule cds_schedule(today, Date(20, 3, 2025), Period(3, TimeUnit::Months), calendars::weekends_only(),
                                BusinessDayConvention::Following, BusinessDayConvention::Unadjusted,
                                DateGeneration::CDS, false);
    // From the 2024-04-01 start to 2024-06-20 is 80 days, and 40 days on is 2024-05-11.
    EXPECT_EQ(dates_of(Market(), CdsTerms{.protection_start = Date(1, 4, 2024)}, cds_schedule),
              (std::vector<Date>{Date(11, 5, 2024), Date(5, 8, 2024), Date(4, 11, 2024), Date(3, 2, 2025)}));
}

TEST(MidPointCdsEngine, UpfrontOnTheSettlementDate) {
    const Market market;
    const CdsTerms terms{.upfront_date = today, .trade_date = today};
    // Not included: it has occurred.
    const auto excluded = market.swap(ProtectionSide::Buyer, 0.01, terms, 0.01);
    // The accessor does not trigger a calculation, so it stays empty until npv() runs.
    EXPECT_EQ(excluded->upfront_npv(), std::nullopt);
    excluded->npv();
    EXPECT_EQ(excluded->upfront_npv(), 0.0);
    // Once the upfront is excluded, there is nothing to solve a fair upfront against.
    EXPECT_EQ(error_text([&] { excluded->fair_upfront(); }), "fair upfront not available");
    EXPECT_EQ(excluded->upfront_bps(), 0.0);
    // The rebate on the same date has occurred as well.
    EXPECT_EQ(excluded->accrual_rebate_npv(), 0.0);

    // Included by the engine's flag: paid today, undiscounted.
    const auto included = CreditDefaultSwap::from_terms(ProtectionSide::Buyer, 1e6, 0.01, 0.01, premium_dates,
                                                        BusinessDayConvention::Following, act360, terms,
                                                        market.settings);
    // engine(true) asks the engine to count flows that fall on the settlement date.
    included->set_pricing_engine(market.engine(true));
    EXPECT_EQ(included->upfront_npv(), std::nullopt);
    included->npv();
    // The buyer pays 0.01 × 1e6 = 10000, undiscounted because the flow is paid today.
    EXPECT_EQ(included->upfront_npv(), -10000.0);
    // −10000 × 1e-4 / 0.01 = −100.
    EXPECT_NEAR(*included->upfront_bps(), -10000.0 * 1e-4 / 0.01, 1e-9);
    // The fair upfront offsets the other three legs, expressed per unit of notional.
    EXPECT_NEAR(included->fair_upfront(),
                (*included->accrual_rebate_npv() + included->coupon_leg_npv() + included->default_leg_npv()) / 1e6,
                1e-15);
    // Including today's flows adds both the upfront and the rebate that the excluded swap dropped.
    EXPECT_NEAR(included->npv(), excluded->npv() - 10000.0 + *included->accrual_rebate_npv(), 1e-9);
}

TEST(MidPointCdsEngine, ZeroSpreadAndOccurredFlows) {
    const Market market;
    // At zero spread the coupon leg is zero, no bps can be formed, and the npv is the default leg
    // alone.
    const auto free = market.swap(ProtectionSide::Buyer, 0.0);
    EXPECT_EQ(free->coupon_leg_npv(), 0.0);
    EXPECT_FALSE(free->coupon_leg_bps().has_value());
    EXPECT_EQ(error_text([&] { free->fair_spread(); }), "fair spread not available");
    EXPECT_NEAR(free->npv(), 11704.993224916436, 1e-12 * 11705.0);

    // A discount curve referenced after the last payment: every coupon has
    // occurred, and only the upfront and rebate paid after it remain.
    const Date settlement(1, 6, 2025);
    Market late(today, today);
    // Moving the discount curve's reference to 2025-06-01 places it after the last premium date.
    late.discount.link_to(std::make_shared<FlatForward>(settlement, 0.03, act365));
    CdsTerms terms{.upfront_date = Date(10, 6, 2025), .trade_date = today};
    const auto swap = late.swap(ProtectionSide::Buyer, 0.01, terms, 0.01);
    EXPECT_EQ(swap->coupon_leg_npv(), 0.0);
    EXPECT_EQ(swap->default_leg_npv(), 0.0);
    EXPECT_EQ(error_text([&] { swap->fair_spread(); }), "fair spread not available");
    // The upfront date, 2025-06-10, is 9 days after that reference.
    const double pv01 = std::exp(-0.03 * 9.0 / 365.0);
    EXPECT_NEAR(*swap->upfront_npv(), -10000.0 * pv01, 1e-9);
    // The rebate of one day's premium is discounted over the same 9 days as the upfront.
    EXPECT_NEAR(*swap->accrual_rebate_npv(), 1e6 * 0.01 / 360.0 * pv01, 1e-9);
    EXPECT_NEAR(swap->npv(), *swap->upfront_npv() + *swap->accrual_rebate_npv(), 1e-9);
    // The fair upfront pays back the rebate.
    EXPECT_NEAR(swap->fair_upfront(), 0.01 / 360.0, 1e-15);
}

TEST(MidPointCdsEngine, FollowsItsCurveHandles) {
    const Market market;
    const auto swap = market.swap(ProtectionSide::Buyer, 0.01);
    const double before = swap->npv();
    // The test relies on a copied handle sharing its link, so relinking the copy reaches the
    // engine.
    Handle<DefaultProbabilityTermStructure> probability = market.probability;
    probability.link_to(FlatHazardRate::with_rate(today, 0.03, act365));
    // Relinking must drop the cached result.
    EXPECT_FALSE(swap->is_calculated());
    // A 3% hazard rate raises the protection buyer's value.
    EXPECT_GT(swap->npv(), before);
    Handle<YieldTermStructure> discount = market.discount;
    discount.link_to(std::make_shared<FlatForward>(today, 0.05, act365));
    EXPECT_FALSE(swap->is_calculated());
}

TEST(MidPointCdsEngine, OneEngineServesSwapsOfDifferentShapes) {
    // Swaps valued in turn on one engine leave nothing of theirs in its
    // blocks: each gets what an engine of its own gives it.
    const Market market;
    const auto shared = market.engine();
    CdsTerms bare = hand_worked_terms();
    bare.rebates_accrual = false;
    // A single period, so this swap has a different number of flows from the rich one.
    const Schedule short_dates(std::vector<Date>{Date(20, 3, 2024), Date(20, 6, 2024)});
    const auto make = [&](ProtectionSide side, std::optional<double> upfront, const CdsTerms& terms,
                          const Schedule& schedule, const std::shared_ptr<MidPointCdsEngine>& engine) {
        auto swap = CreditDefaultSwap::from_terms(side, 1e6, upfront, 0.01, schedule,
                                                  BusinessDayConvention::Following, act360, terms, market.settings);
        swap->set_pricing_engine(engine);
        return swap;
    };
    const auto rich = make(ProtectionSide::Buyer, 0.02, hand_worked_terms(), premium_dates, shared);
    const auto plain = make(ProtectionSide::Seller, std::nullopt, bare, short_dates, shared);
    const auto rich_alone =
        make(ProtectionSide::Buyer, 0.02, hand_worked_terms(), premium_dates, market.engine());
    const auto plain_alone = make(ProtectionSide::Seller, std::nullopt, bare, short_dates, market.engine());
    // A second round makes each swap follow the other on the shared engine, so stale arguments or
    // results from either would show up.
    for (int round = 0; round < 2; ++round) {
        // Forces a fresh valuation even though results are already cached.
        rich->recalculate();
        plain->recalculate();
        // Exact equality: the shared engine must reproduce the alone engine bit for bit.
        EXPECT_EQ(rich->npv(), rich_alone->npv());
        EXPECT_EQ(plain->npv(), plain_alone->npv());
        EXPECT_EQ(plain->coupon_leg_npv(), plain_alone->coupon_leg_npv());
        EXPECT_EQ(plain->default_leg_npv(), plain_alone->default_leg_npv());
        // The bare terms turn the rebate off, and no upfront was given.
        EXPECT_EQ(plain->accrual_rebate_npv(), 0.0);
        EXPECT_FALSE(plain->upfront_bps().has_value());
        EXPECT_EQ(plain->upfront_npv(), 0.0);
        EXPECT_EQ(rich->upfront_bps(), rich_alone->upfront_bps());
        EXPECT_EQ(rich->accrual_rebate_npv(), rich_alone->accrual_rebate_npv());
    }
}

TEST(MidPointCdsEngine, RevaluesAsNewAfterTheMarketMoves) {
    // Curves moving with the evaluation date, a jump on the credit curve:
    // a swap valued, then moved to another date (through expiry and back)
    // with its quotes changed and restored, is worth what a swap built and
    // valued at that date is worth.
    struct Setup {
        std::shared_ptr<Settings> settings = std::make_shared<Settings>();
        std::shared_ptr<SimpleQuote> hazard = std::make_shared<SimpleQuote>(0.02);
        std::shared_ptr<SimpleQuote> jump = std::make_shared<SimpleQuote>(0.95);
        std::shared_ptr<CreditDefaultSwap> swap;

        explicit Setup(Date evaluation) {
            settings->set_evaluation_date(evaluation);
            // With zero settlement days the curve reference follows the evaluation date.
            Handle<YieldTermStructure> discount(FlatForward::with_settlement_days(
                0, calendars::weekends_only(), 0.03, act365, Compounding::Continuous, Frequency::Annual, settings));
            // A jump quote of 0.95 sits on 2024-09-15, so one of the later dates falls before it
            // and one after.
            Handle<DefaultProbabilityTermStructure> probability(FlatHazardRate::moving_with_jumps(
                0, calendars::weekends_only(), QuoteHandle(hazard), act365, settings, {QuoteHandle(jump)},
                {Date(15, 9, 2024)}));
            swap = CreditDefaultSwap::from_terms(ProtectionSide::Buyer, 1e6, 0.01, 0.01, premium_dates,
                                                 BusinessDayConvention::Following, act360,
                                                 hand_worked_terms(), settings);
            swap->set_pricing_engine(
                std::make_shared<MidPointCdsEngine>(probability, 0.4, discount, std::nullopt, settings));
        }
    };
    // 2024-05-02 lies before the jump and 2024-09-30 after it.
    for (const Date later : {Date(2, 5, 2024), Date(30, 9, 2024)}) {
        Setup moved(today);
        const double first = moved.swap->npv();
        // 2025-06-01 is past the schedule, so nothing remains to value.
        moved.settings->set_evaluation_date(Date(1, 6, 2025));
        EXPECT_EQ(moved.swap->npv(), 0.0);
        moved.settings->set_evaluation_date(later);
        // The quotes are moved and then restored, so any leftover state would show up against the
        // fresh swap.
        moved.hazard->set_value(0.05);
        moved.jump->set_value(0.5);
        EXPECT_NE(moved.swap->npv(), first);
        moved.hazard->set_value(0.02);
        moved.jump->set_value(0.95);
        const Setup fresh(later);
        // Streaming the date names the failing case in the message.
        EXPECT_EQ(moved.swap->npv(), fresh.swap->npv()) << later;
        EXPECT_EQ(moved.swap->fair_spread(), fresh.swap->fair_spread()) << later;
        EXPECT_EQ(moved.swap->accrual_rebate_npv(), fresh.swap->accrual_rebate_npv()) << later;
    }
}

TEST(MidPointCdsEngine, RefusesMissingInputsInOrder) {
    Market market;
    const auto swap = market.swap(ProtectionSide::Buyer, 0.01);
    std::vector<std::string> messages;
    // Records the error text that calculate() throws.
    const auto run = [&](MidPointCdsEngine& engine) {
        messages.push_back(error_text([&] { engine.calculate(); }));
    };
    // These settings have no evaluation date until it is set further down.
    const auto settings = std::make_shared<Settings>();
    MidPointCdsEngine no_curves(Handle<DefaultProbabilityTermStructure>(), 0.4, Handle<YieldTermStructure>(),
                                std::nullopt, settings);
    run(no_curves);
    MidPointCdsEngine no_probability(Handle<DefaultProbabilityTermStructure>(), 0.4, market.discount, std::nullopt,
                                     settings);
    run(no_probability);
    MidPointCdsEngine no_date(market.probability, 0.4, market.discount, std::nullopt, settings);
    run(no_date);
    settings->set_evaluation_date(today);
    MidPointCdsEngine engine(market.probability, 0.4, market.discount, std::nullopt, settings);
    // Fields are filled one at a time, so each run fails at the next check in order.
    auto& a = argument_block<CreditDefaultSwapArguments>(engine.arguments());
    run(engine);
    a.side = ProtectionSide::Buyer;
    a.notional = 1e6;
    // Spread is still missing, so the same message repeats.
    run(engine);
    a.spread = 0.01;
    run(engine);
    a.claim = swap->claim();
    run(engine);
    a.protection_start = today;
    run(engine);
    const std::vector<std::string> expected{
        "no discount term structure set",
        "no probability term structure set",
        "no evaluation date set: the mid-point CDS engine needs today's date",
        "side, notional or spread not set",
        "side, notional or spread not set",
        "claim not set",
        "protection start date not set",
        "upfront payment not set",
    };
    // The messages must come in exactly this order: curves first, then the date, then the argument
    // fields.
    EXPECT_EQ(messages, expected);
}

}  // namespace
}  // namespace kestrone
