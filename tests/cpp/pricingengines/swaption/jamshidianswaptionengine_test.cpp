#include "pricingengines/swaption/jamshidianswaptionengine.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "exercise.hpp"
#include "indexes/ibor/euribor.hpp"
#include "instruments/swaption.hpp"
#include "instruments/vanillaswap.hpp"
#include "termstructures/yields/flatforward.hpp"
#include "testing/counting_observer.hpp"
#include "testing/error_text.hpp"
#include "time/schedule.hpp"

namespace {

using namespace kestrone;
using kestrone::testing::error_text;

const Date today(15, 1, 2024);
const DayCounter act365 = DayCounter::actual365_fixed();
const double nan = std::numeric_limits<double>::quiet_NaN();

// On P(t) = exp(-0.05 t) with a = 0.1 and sigma = 0.01: a swaption
// exercised in one year into a swap paying fixed coupons of 0.05 (accrual
// 1.0 on Actual/365 (Fixed)) at 2, 3, 4 and 5 years on a nominal of 1, its
// dates 365 days apart.
class JamshidianSwaptionEngineTest : public ::testing::Test {
  protected:
    JamshidianSwaptionEngineTest() { settings->set_evaluation_date(today); }

    std::shared_ptr<Swaption> swaption(SwapType type, Date exercise = today + 365, Date start = today + 365) const {
        std::vector<Date> dates{start};
        for (int k = 1; k <= 4; ++k) dates.push_back(start + 365 * k);
        auto swap = VanillaSwap(type, 1.0, Schedule(dates), 0.05, act365, Schedule(dates), euribor, 0.0,
                                DayCounter::actual360(), std::nullopt, settings)
                        .into_fixed_vs_floating();
        auto option = std::make_shared<Swaption>(std::move(swap), std::make_shared<EuropeanExercise>(exercise),
                                                 SettlementType::Physical, SettlementMethod::PhysicalOTC, settings);
        option->set_pricing_engine(engine);
        return option;
    }
    // The coupon bond less the nominal at the value date, on the curve:
    // what a receiver less a payer swaption is worth.
    static double receiver_less_payer(double t_v) {
        double bond = 0.0;
        for (int k = 1; k <= 4; ++k) bond += 0.05 * std::exp(-0.05 * (t_v + k));
        return bond + std::exp(-0.05 * (t_v + 4)) - std::exp(-0.05 * t_v);
    }

    std::shared_ptr<Settings> settings = std::make_shared<Settings>();
    Handle<YieldTermStructure> curve{std::make_shared<FlatForward>(today, 0.05, act365)};
    std::shared_ptr<IborIndex> euribor = Euribor::make(Period(1, TimeUnit::Years), curve, settings);
    std::shared_ptr<HullWhite> model = HullWhite::make(curve, 0.1, 0.01);
    std::shared_ptr<JamshidianSwaptionEngine> engine = std::make_shared<JamshidianSwaptionEngine>(model);
};

TEST_F(JamshidianSwaptionEngineTest, HandCheckedExample) {
    // r* = 0.0483961 makes the coupon bond worth 1 at exercise; the payer
    // swaption is the put on it, the receiver the call.
    const auto payer = swaption(SwapType::Payer);
    const auto receiver = swaption(SwapType::Receiver);
    // The critical rate is solved to 1e-8, which bounds the prices' error.
    EXPECT_NEAR(payer->npv(), 0.0133952614, 2e-9);
    EXPECT_NEAR(receiver->npv(), 0.0091204665, 2e-9);
    EXPECT_NEAR(receiver->npv() - payer->npv(), -0.0042747949, 2e-9);
    EXPECT_NEAR(receiver->npv() - payer->npv(), receiver_less_payer(1.0), 2e-9);

    // Only the value is set.
    EXPECT_FALSE(payer->results().error_estimate.has_value());
    EXPECT_FALSE(payer->results().valuation_date.has_value());
    EXPECT_TRUE(payer->additional_results().empty());
}

TEST_F(JamshidianSwaptionEngineTest, ParityHoldsForASwapStartingAfterExercise) {
    // Exercised at 300 days into a swap that starts at 365 days: the bonds
    // start at the value date.
    const auto payer = swaption(SwapType::Payer, today + 300);
    const auto receiver = swaption(SwapType::Receiver, today + 300);
    EXPECT_GT(payer->npv(), 0.0);
    EXPECT_NEAR(receiver->npv() - payer->npv(), receiver_less_payer(1.0), 2e-9);
}

TEST_F(JamshidianSwaptionEngineTest, ChecksComeInOrder) {
    const auto option = swaption(SwapType::Payer);
    SwaptionArguments filled;
    option->setup_arguments(filled);
    const double value = option->npv();

    struct Case {
        std::string name;
        void (*change)(SwaptionArguments&);
        std::string error;
    };
    const Case cases[] = {
        {"par yield without exercise",
         [](SwaptionArguments& a) {
             a.settlement_type = SettlementType::Cash;
             a.settlement_method = SettlementMethod::ParYieldCurve;
             a.exercise = nullptr;
         },
         "cash settled (ParYieldCurve) swaptions not priced with JamshidianSwaptionEngine"},
        {"no exercise", [](SwaptionArguments& a) { a.exercise = nullptr; }, "exercise not set"},
        {"Bermudan",
         [](SwaptionArguments& a) {
             a.exercise = std::make_shared<BermudanExercise>(std::vector<Date>{today + 365, today + 730});
             a.swap_arguments.floating_spreads[0] = 0.0001;
         },
         "cannot use the Jamshidian decomposition on exotic swaptions"},
        {"spread",
         [](SwaptionArguments& a) {
             a.swap_arguments.floating_spreads[1] = 0.0001;
             a.swap_arguments.nominal = null_real;
         },
         "non zero spread (0.0001) not allowed"},
        {"NaN spread", [](SwaptionArguments& a) { a.swap_arguments.floating_spreads[2] = nan; },
         "non zero spread (NaN) not allowed"},
        {"nominal",
         [](SwaptionArguments& a) {
             a.swap_arguments.nominal = null_real;
             a.swap_arguments.fixed_reset_dates.clear();
         },
         "non-constant nominals are not supported yet"},
        {"no coupons", [](SwaptionArguments& a) { a.swap_arguments.fixed_reset_dates.clear(); },
         "swap has no fixed coupons"},
        // Exercised a day after the swap started: the coupons paid before
        // the exercise would count.
        {"started swap",
         [](SwaptionArguments& a) { a.exercise = std::make_shared<EuropeanExercise>(today + 366); },
         "swap start (2025-01-14) before exercise date (2025-01-15) not supported in Jamshidian swaption engine"},
        // Every coupon paid at the value date: the coupon bond is worth its
        // coupons plus the nominal whatever the rate.
        {"no root",
         [](SwaptionArguments& a) {
             for (Date& d : a.swap_arguments.fixed_pay_dates) d = a.swap_arguments.fixed_reset_dates.front();
         },
         "root not bracketed: f[-10, 10] -> [-0.2"},
        {"negative zero spread", [](SwaptionArguments& a) { a.swap_arguments.floating_spreads[0] = -0.0; }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SwaptionArguments& block = argument_block<SwaptionArguments>(engine->arguments());
        block = filled;
        c.change(block);
        engine->reset();
        const std::string error = error_text([&] { engine->calculate(); });
        if (c.error.empty()) {
            EXPECT_EQ(error, "<no error>");
            EXPECT_EQ(engine->results().base()->npv, value);
        } else {
            EXPECT_EQ(error.substr(0, c.error.size()), c.error);
            EXPECT_EQ(engine->results().base()->npv, null_real);
        }
    }
}

TEST_F(JamshidianSwaptionEngineTest, ANewCalibrationReachesTheSwaption) {
    const auto payer = swaption(SwapType::Payer);
    const double before = payer->npv();
    ASSERT_TRUE(model->try_set_params(Array{0.1, 0.02}));
    EXPECT_FALSE(payer->is_calculated());
    EXPECT_GT(payer->npv(), before);
}

}  // namespace
