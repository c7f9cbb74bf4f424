/*
 * Tests CreditDefaultSwap::implied_hazard_rate, which searches for the flat hazard rate at which
 * the chosen model values the swap at a target NPV. Market bundles its own Settings, a 3% flat
 * discount curve and builders for the swap and for a mid-point or ISDA engine with 40% recovery.
 * today, act365, act360, premium_dates and hand_worked_terms come in through testing::cds. The
 * first test values a swap at hazard 0.02 and recovers 0.02 from that NPV, checking that the
 * search leaves the swap's engine, results and calculated state untouched. The second checks the
 * exact messages of failing searches and refused inputs.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "instruments/creditdefaultswap.hpp"
#include "pricingengines/credit/isdacdsengine.hpp"
#include "pricingengines/credit/midpointcdsengine.hpp"
#include "termstructures/credit/flathazardrate.hpp"
#include "termstructures/yields/flatforward.hpp"
#include "termstructures/yields/zerocurve.hpp"
#include "testing/cds_contract.hpp"
#include "testing/error_text.hpp"

namespace kestrone {
namespace {

using testing::error_text;
using namespace testing::cds;

// Default member initializers run before the constructor, so settings exists when the evaluation
// date is set.
struct Market {
    std::shared_ptr<Settings> settings = std::make_shared<Settings>();
    Handle<YieldTermStructure> discount{std::make_shared<FlatForward>(today, 0.03, act365)};

    Market() { settings->set_evaluation_date(today); }
    std::shared_ptr<CreditDefaultSwap> swap() const {
        // Protection buyer, 1e6 notional, no upfront, 1% running spread.
        return CreditDefaultSwap::from_terms(ProtectionSide::Buyer, 1e6, std::nullopt, 0.01, premium_dates,
                                             BusinessDayConvention::Following, act360,
                                             hand_worked_terms(),
                                             settings);
    }
    std::shared_ptr<CdsEngine> engine(PricingModel model, double hazard) const {
        // A flat hazard rate from today on Actual/365 (Fixed); both engines use recovery 0.4.
        const Handle<DefaultProbabilityTermStructure> probability(FlatHazardRate::with_rate(today, hazard, act365));
        if (model == PricingModel::Isda)
            return std::make_shared<IsdaCdsEngine>(probability, 0.4, discount, std::nullopt, settings);
        return std::make_shared<MidPointCdsEngine>(probability, 0.4, discount, std::nullopt, settings);
    }
};

TEST(CdsImpliedHazardRate, RecoversTheRateOfAValuation) {
    for (const PricingModel model : {PricingModel::Midpoint, PricingModel::Isda}) {
        const Market market;
        const auto swap = market.swap();
        swap->set_pricing_engine(market.engine(model, 0.02));
        const double npv = swap->npv();
        const double fair = swap->fair_spread();
        // 1e-14 is the accuracy handed to the search; the answer must match the valuation rate
        // within 1e-10.
        EXPECT_NEAR(swap->implied_hazard_rate(npv, market.discount, act365, 0.4, 1e-14, model), 0.02, 1e-10);
        // The swap itself is left as it was: same engine, same results,
        // still calculated.
        EXPECT_TRUE(swap->is_calculated());
        EXPECT_EQ(swap->npv(), npv);
        EXPECT_EQ(swap->fair_spread(), fair);

        // An uncalculated swap stays uncalculated.
        const auto fresh = market.swap();
        // This engine's own hazard of 0.05 plays no part in the search: the result is still 0.02.
        fresh->set_pricing_engine(market.engine(model, 0.05));
        EXPECT_NEAR(fresh->implied_hazard_rate(npv, market.discount, act365, 0.4, 1e-14, model), 0.02, 1e-10);
        EXPECT_FALSE(fresh->is_calculated());
        // Valued at the higher hazard, the buyer's protection is worth more than the 0.02 target.
        EXPECT_GT(fresh->npv(), npv);
    }
}

TEST(CdsImpliedHazardRate, Refusals) {
    const Market market;
    // This swap never gets an engine.
    const auto swap = market.swap();
    // Every valuation of the search fails: the guess
    // 0.01 / 0.6 x 365 / 360 is reported as not finite.
    const std::string not_finite = "function value must be finite, got f(0.016898148148148148) = NaN";
    const Handle<YieldTermStructure> zero(std::make_shared<ZeroCurve>(
        std::vector<Date>{today, Date(20, 3, 2026)}, std::vector<double>{0.03, 0.03}, act365));
    // The message is the solver's, reporting its first guess, not whatever made the valuation
    // fail.
    EXPECT_EQ(error_text([&] { swap->implied_hazard_rate(0.0, zero, act365, 0.4, 1e-10, PricingModel::Isda); }),
              not_finite);
    // A Settings with no evaluation date: both models fail with the same solver message.
    const auto orphan = CreditDefaultSwap::from_terms(
        ProtectionSide::Buyer, 1e6, std::nullopt, 0.01, premium_dates, BusinessDayConvention::Following, act360,
        hand_worked_terms(), std::make_shared<Settings>());
    for (const PricingModel model : {PricingModel::Midpoint, PricingModel::Isda})
        EXPECT_EQ(error_text([&] { orphan->implied_hazard_rate(0.0, market.discount, act365, 0.4, 1e-10, model); }),
                  not_finite);
    EXPECT_EQ(error_text([&] {
                  // Recovery 1.0 makes the guess spread / (1 - 1) infinite, and the guess itself
                  // is refused.
                  swap->implied_hazard_rate(0.0, market.discount, act365, 1.0, 1e-10, PricingModel::Midpoint);
              }),
              "guess (inf) must be finite");
    EXPECT_EQ(error_text([&] {
                  // An accuracy of zero is refused before any search.
                  swap->implied_hazard_rate(0.0, market.discount, act365, 0.4, 0.0, PricingModel::Midpoint);
              }),
              "accuracy (0) must be finite and positive");
    // None of the refusals calculated the swap.
    EXPECT_FALSE(swap->is_calculated());
}

}  // namespace
}  // namespace kestrone
