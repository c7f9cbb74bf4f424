/*
 * Tests HestonModelHelper over a flat market with rates of 0.03 and 0.01 and a Black volatility
 * quote of 0.2. The helper chooses the out-of-the-money option by comparing the discounted strike
 * with the dividend-discounted spot. It rolls the maturity on its calendar and prices that option
 * with Black as the market value. It measures calibration error against a model engine in one of
 * three ways. It refuses to work without an engine or with a bad volatility quote, and it marks
 * its market value stale when the quote, either curve or the spot changes.
 */
#include "models/equity/hestonmodelhelper.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "models/equity/hestonmodel.hpp"
#include "pricingengines/vanilla/analytichestonengine.hpp"
#include "quotes/simplequote.hpp"
#include "testing/error_text.hpp"
#include "testing/heston_market.hpp"
#include "time/calendars/target.hpp"

namespace {

using namespace kestrone;
using kestrone::testing::error_text;
using kestrone::testing::flat_heston_market;
using kestrone::testing::HestonMarket;

const Date today(15, 1, 2025);

struct HelperFixture {
    // The spot is 100, with a risk-free rate of 0.03 and a dividend yield of 0.01; the calibration
    // cases below depend on these numbers.
    HestonMarket market = flat_heston_market(today, 100, 0.03, 0.01);
    // Shared by every helper a fixture makes, so setting its value reaches them all.
    std::shared_ptr<SimpleQuote> volatility = std::make_shared<SimpleQuote>(0.2);
    std::shared_ptr<Settings> settings = kestrone::testing::settings_on(today);

    std::shared_ptr<HestonModelHelper> helper(Period maturity, double strike,
                                              CalibrationErrorType error_type = CalibrationErrorType::PriceError,
                                              Calendar calendar = Calendar::null_calendar(), double s0 = 100.0) const {
        // The spot defaults to 100, the same as the market's, and can be overridden to test a
        // degenerate spot.
        return std::make_shared<HestonModelHelper>(maturity, std::move(calendar), s0, strike, QuoteHandle(volatility),
                                                   market.risk_free, market.dividend, error_type, settings);
    }
};

// The undiscounted Black formula on the discounted strike and the
// dividend-discounted spot, from the platform's erfc.
double black(OptionType type, double discounted_strike, double discounted_spot, double std_dev) {
    // The standard normal cumulative distribution, written as 0.5 erfc(-x / sqrt(2)).
    const auto n = [](double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); };
    // The sign w folds calls and puts into one formula, with w = -1 for a put.
    const double w = type == OptionType::Put ? -1.0 : 1.0;
    // Because both levels are already discounted, d1 needs no rate term, only the log ratio and
    // half the variance.
    const double d1 = std::log(discounted_spot / discounted_strike) / std_dev + 0.5 * std_dev;
    return w * (discounted_spot * n(w * d1) - discounted_strike * n(w * (d1 - std_dev)));
}

TEST(HestonModelHelper, QuotesTheOutOfTheMoneyOption) {
    const HelperFixture f;
    // At 1Y the discounted strike is 100 e^-0.03, about 97.04, below the spot's 100 e^-0.01, about
    // 99.00, so the put is out of the money; at 110 it is about 106.75, above the spot, which
    // gives a call.
    EXPECT_EQ(f.helper(Period(1, TimeUnit::Years), 100)->option_terms().type, OptionType::Put);
    EXPECT_EQ(f.helper(Period(1, TimeUnit::Years), 110)->option_terms().type, OptionType::Call);
    // Equal discounted levels give a call.
    HelperFixture equal_rates;
    equal_rates.market = flat_heston_market(today, 100, 0.02, 0.02);
    const auto at_the_forward = equal_rates.helper(Period(1, TimeUnit::Years), 100)->option_terms();
    ASSERT_EQ(at_the_forward.discounted_strike, at_the_forward.dividend_discounted_spot);
    EXPECT_EQ(at_the_forward.type, OptionType::Call);
    // A NaN spot fails the comparison.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const auto nan_spot =
        f.helper(Period(1, TimeUnit::Years), 100, CalibrationErrorType::PriceError, Calendar::null_calendar(), nan);
    EXPECT_EQ(nan_spot->option_terms().type, OptionType::Put);
}

TEST(HestonModelHelper, BlackPriceOfTheRolledOption) {
    const HelperFixture f;
    const struct {
        Period maturity;
        Calendar calendar;
        double strike;
        Date exercise;
        int days;
        OptionType type;
        double reference;
    } cases[] = {
        {Period(1, TimeUnit::Years), Calendar::null_calendar(), 100, Date(15, 1, 2026), 365, OptionType::Put,
         6.86689120528614},
        {Period(1, TimeUnit::Years), Calendar::null_calendar(), 110, Date(15, 1, 2026), 365, OptionType::Call,
         4.89467465908404},
        // 15 February 2025 is a Saturday: TARGET rolls to Monday the 17th.
        {Period(1, TimeUnit::Months), calendars::target(), 100, Date(17, 2, 2025), 33, OptionType::Put,
         2.30525275422801},
        {Period(1, TimeUnit::Months), Calendar::null_calendar(), 100, Date(15, 2, 2025), 31, OptionType::Put,
         2.23719959119533},
    };
    for (const auto& c : cases) {
        const auto helper = f.helper(c.maturity, c.strike, CalibrationErrorType::PriceError, c.calendar);
        const auto terms = helper->option_terms();
        EXPECT_EQ(terms.exercise_date, c.exercise);
        // The year fraction is days/365, and the rolled dates give 33 days with TARGET against 31
        // with the null calendar.
        const double tau = c.days / 365.0;
        EXPECT_DOUBLE_EQ(terms.tau, tau);
        EXPECT_EQ(terms.type, c.type);
        // The price is taken at the fixture's 0.2 volatility, the same value the closed-form check
        // uses.
        const double price = helper->black_price(0.2);
        EXPECT_NEAR(price, c.reference, 1e-12) << c.exercise;
        // The reference re-derived from the closed form.
        EXPECT_NEAR(black(c.type, c.strike * std::exp(-0.03 * tau), 100 * std::exp(-0.01 * tau), 0.2 * std::sqrt(tau)),
                    c.reference, 1e-12);
    }
}

TEST(HestonModelHelper, CalibrationErrorsUnderTheThreeMeasures) {
    // The 1Y put on set A at 64 points: the model value is set A's put,
    // 6.15305901226375, against the Black price 6.86689120528614.
    const HelperFixture f;
    const auto model = HestonModel::make(f.market.process({0.04, 1.5, 0.5, -0.7, 0.04}));
    // One engine is shared by all three helpers, so the model value is the same in every case.
    const auto engine = std::make_shared<AnalyticHestonEngine>(model, 64);
    const struct {
        CalibrationErrorType type;
        double reference;
    } cases[] = {
        {CalibrationErrorType::PriceError, 0.713832193022353},
        {CalibrationErrorType::RelativePriceError, 0.103952745381031},
        // The implied volatility is 0.18156082937650.
        {CalibrationErrorType::ImpliedVolError, -0.0184391706235},
    };
    for (const auto& c : cases) {
        const auto helper = f.helper(Period(1, TimeUnit::Years), 100, c.type);
        helper->set_pricing_engine(engine);
        EXPECT_NEAR(helper->model_value(), 6.15305901226375, 1e-10);
        EXPECT_NEAR(helper->calibration_error(), c.reference, 1e-10) << c.type;
    }
}

TEST(HestonModelHelper, RefusesWithoutAnEngineOrAValidQuote) {
    const HelperFixture f;
    for (auto type : {CalibrationErrorType::RelativePriceError, CalibrationErrorType::PriceError,
                      CalibrationErrorType::ImpliedVolError}) {
        const auto helper = f.helper(Period(1, TimeUnit::Years), 100, type);
        // Each error type needs the engine, and model_value needs it on its own too.
        EXPECT_EQ(error_text([&] { helper->calibration_error(); }),
                  "no model pricing engine set on the heston model helper")
            << type;
        EXPECT_EQ(error_text([&] { helper->model_value(); }), "no model pricing engine set on the heston model helper");
    }
    const auto helper = f.helper(Period(1, TimeUnit::Years), 100);
    // Zero passes the quote check, so the engine error shows up; -0.1 then shows that the quote is
    // checked first.
    f.volatility->set_value(0.0);  // passes the quote check
    EXPECT_EQ(error_text([&] { helper->calibration_error(); }),
              "no model pricing engine set on the heston model helper");
    f.volatility->set_value(-0.1);
    EXPECT_EQ(error_text([&] { helper->calibration_error(); }),
              "calibration volatility must be finite and non-negative");
}

TEST(HestonModelHelper, MarketChangesMakeTheMarketValueStale) {
    HelperFixture f;
    const auto helper = f.helper(Period(1, TimeUnit::Years), 100);
    // Computing the value first makes sure the flag clears because of the change, not because
    // nothing was ever calculated.
    const auto stale_after = [&](auto change) {
        helper->market_value();
        EXPECT_TRUE(helper->is_market_value_calculated());
        change();
        return !helper->is_market_value_calculated();
    };
    EXPECT_TRUE(stale_after([&] { f.volatility->set_value(0.25); }));
    EXPECT_TRUE(stale_after([&] { f.market.risk_free.link_to(f.market.risk_free.current_link()); }));
    EXPECT_TRUE(stale_after([&] { f.market.dividend.link_to(f.market.dividend.current_link()); }));
    const double before = helper->market_value();
    EXPECT_TRUE(stale_after([&] {
        // The helper's spot handle links to a SimpleQuote built from s0, so this cast reaches it.
        std::dynamic_pointer_cast<SimpleQuote>(helper->spot().current_link())->set_value(105.0);
    }));
    // Recalculation actually uses the new spot, not a cached price.
    EXPECT_NE(helper->market_value(), before);
}

}  // namespace
