// Swaptions that share one underlying swap, valued by engines on different
// discount curves, stay correct through every move of the market: each
// cached price equals the price of the same swaption built afresh on the
// moved market.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "exercise.hpp"
#include "indexes/ibor/euribor.hpp"
#include "instruments/swaption.hpp"
#include "pricingengines/swaption/blackswaptionengine.hpp"
#include "quotes/simplequote.hpp"
#include "termstructures/yields/flatforward.hpp"
#include "testing/swaption_market.hpp"
#include "time/calendar.hpp"

namespace {

using namespace kestrone;
using enum SettlementType;
using enum SettlementMethod;

const Date today{15, 1, 2024};
const Date start = today + 365;
const DayCounter act365 = DayCounter::actual365_fixed();

// A flat curve on a quote, moving with the evaluation date.
std::shared_ptr<YieldTermStructure> moving_curve(const std::shared_ptr<SimpleQuote>& rate,
                                                 const std::shared_ptr<Settings>& settings) {
    return std::make_shared<FlatForward>(TermStructureBase::moving(0, Calendar::null_calendar(), act365, settings),
                                         QuoteHandle(rate), Compounding::Continuous, Frequency::Annual);
}

class SwaptionMarketMovesTest : public ::testing::Test {
  protected:
    // Members are built before this body runs, so the curves exist before the evaluation date is
    // set; they still follow it because they move with the settings.
    SwaptionMarketMovesTest() { settings->set_evaluation_date(today); }

    std::shared_ptr<FixedVsFloatingSwap> swap() const {
        const Date end = start + Period(5, TimeUnit::Years);
        // A payer swap on a nominal of 1 that starts a year from today and runs five years: fixed
        // 3.5% paid annually on 30/360 Bond Basis, against six-month Euribor with no spread paid
        // semiannually on Actual/360.
        return VanillaSwap(SwapType::Payer, 1.0, kestrone::testing::SwaptionMarket::schedule(start, end, Frequency::Annual),
                           0.035, DayCounter::thirty360(Thirty360Convention::BondBasis),
                           kestrone::testing::SwaptionMarket::schedule(start, end, Frequency::Semiannual), euribor, 0.0,
                           DayCounter::actual360(), std::nullopt, settings)
            .into_fixed_vs_floating();
    }
    std::shared_ptr<BlackSwaptionEngine> engine(const Handle<YieldTermStructure>& curve) const {
        return BlackSwaptionEngine::with_flat_vol(curve, QuoteHandle(volatility), act365, 0.0,
                                                  CashAnnuityModel::SwapRate, settings);
    }
    std::shared_ptr<Swaption> swaption(std::shared_ptr<FixedVsFloatingSwap> underlying, Date exercise,
                                       SettlementType type = Physical, SettlementMethod method = PhysicalOTC) const {
        // Physical settlement with PhysicalOTC unless told otherwise. The swap is moved in, so the
        // caller's pointer is not used after this call.
        return std::make_shared<Swaption>(std::move(underlying), std::make_shared<EuropeanExercise>(exercise), type,
                                          method, settings);
    }
    // The same swaption on a swap and an engine of its own.
    double fresh(const Handle<YieldTermStructure>& curve, Date exercise, SettlementType type,
                 SettlementMethod method) const {
        // A new swap and a new engine on each call, so the reference price shares no cached state
        // with the swaptions under test.
        const auto s = swaption(swap(), exercise, type, method);
        s->set_pricing_engine(engine(curve));
        return s->npv();
    }

    // All curves, the index, swaps and engines share this one settings object, so a change of
    // evaluation date reaches all of them.
    std::shared_ptr<Settings> settings = std::make_shared<Settings>();
    std::shared_ptr<SimpleQuote> rate1 = std::make_shared<SimpleQuote>(0.03);
    std::shared_ptr<SimpleQuote> rate2 = std::make_shared<SimpleQuote>(0.02);
    std::shared_ptr<SimpleQuote> forwarding_rate = std::make_shared<SimpleQuote>(0.035);
    std::shared_ptr<SimpleQuote> volatility = std::make_shared<SimpleQuote>(0.2);
    // The three handles are relinked during the test. The engines hold copies of these handles,
    // and those copies see each relink.
    Handle<YieldTermStructure> curve1{moving_curve(rate1, settings)};
    Handle<YieldTermStructure> curve2{moving_curve(rate2, settings)};
    Handle<YieldTermStructure> forwarding{moving_curve(forwarding_rate, settings)};
    // The floating leg forwards on this handle, so a move of the forwarding rate changes every
    // swap's floating coupons.
    std::shared_ptr<IborIndex> euribor = Euribor::six_months(forwarding, settings);
};

TEST_F(SwaptionMarketMovesTest, EverySwaptionOnASharedSwapFollowsEveryMove) {
    // One swap object shared by all four swaptions.
    const auto underlying = swap();
    const auto engine1 = engine(curve1);
    const auto engine2 = engine(curve2);
    struct Option {
        std::shared_ptr<Swaption> swaption;
        // A pointer to the fixture's handle, not a copy. That way the reference price sees each
        // relink, and the pointer's address picks the engine.
        const Handle<YieldTermStructure>* curve;
        Date exercise;
        SettlementType type;
        SettlementMethod method;
    };
    // Two physical swaptions exercised at the swap's start and two cash-settled (ParYieldCurve)
    // ones exercised a week earlier. Each pair has one swaption on curve 1 and one on curve 2.
    const std::vector<Option> options = {
        {swaption(underlying, start), &curve1, start, Physical, PhysicalOTC},
        {swaption(underlying, start), &curve2, start, Physical, PhysicalOTC},
        {swaption(underlying, start - 7, Cash, ParYieldCurve), &curve1, start - 7, Cash, ParYieldCurve},
        {swaption(underlying, start - 7, Cash, ParYieldCurve), &curve2, start - 7, Cash, ParYieldCurve},
    };
    for (const auto& o : options) o.swaption->set_pricing_engine(o.curve == &curve1 ? engine1 : engine2);

    // Each round asks the swaptions in one order or the other, so that every
    // swaption at some point finds the swap carrying the other engine.
    const auto check = [&](const std::string& move, bool backwards) {
        SCOPED_TRACE(move);
        for (std::size_t k = 0; k < options.size(); ++k) {
            // Backwards with four options: k = 0 gives i = 3, and k = 3 gives i = 0.
            const std::size_t i = backwards ? options.size() - 1 - k : k;
            const Option& o = options[i];
            EXPECT_DOUBLE_EQ(o.swaption->npv(), fresh(*o.curve, o.exercise, o.type, o.method)) << "swaption " << i;
        }
    };
    check("first valuation", false);
    // No move between these two rounds, so the reverse order only tests cached results against
    // fresh ones.
    check("again", true);

    rate1->set_value(0.031);
    check("discount curve 1 moved", true);
    // After relinking, curve 1 no longer depends on rate1; later moves of rate1 would not reach
    // it.
    curve1.link_to(moving_curve(std::make_shared<SimpleQuote>(0.025), settings));
    check("discount curve 1 relinked", false);
    rate2->set_value(0.024);
    check("discount curve 2 moved", false);
    curve2.link_to(moving_curve(std::make_shared<SimpleQuote>(0.028), settings));
    check("discount curve 2 relinked", true);
    volatility->set_value(0.27);
    check("volatility moved", false);
    forwarding_rate->set_value(0.04);
    check("forwarding curve moved", true);
    forwarding.link_to(moving_curve(std::make_shared<SimpleQuote>(0.032), settings));
    check("forwarding curve relinked", false);
    // The curves' reference dates move with the evaluation date, which shortens every exercise and
    // coupon time.
    settings->set_evaluation_date(today + 3);
    check("evaluation date moved", true);
    settings->set_evaluation_date(today + 10);
    check("evaluation date moved again", false);

    // Someone else puts an engine on the swap: the swaptions still price on
    // their own curves.
    underlying->set_pricing_engine(
        std::make_shared<DiscountingSwapEngine>(curve2, std::nullopt, std::nullopt, std::nullopt, settings));
    // Valuing the swap runs its own engine on curve 2 and stores that result on the shared swap
    // before the swaptions are asked again.
    underlying->npv();
    check("another engine on the swap", true);
}

}  // namespace
