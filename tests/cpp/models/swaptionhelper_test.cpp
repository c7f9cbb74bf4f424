/*
 * Tests the swaption calibration helper on a flat 4% Actual/365 curve with a six-month Euribor
 * index: how it turns an expiry period and a swap length into a swaption on a
 * fixed-versus-floating swap, how its market side prices at a flat Black or Bachelier volatility,
 * how its model side needs an engine set on the helper, and when its cached market value goes
 * stale. A derived fixture quotes seven helpers at the volatilities that reproduce Hull-White
 * Jamshidian prices for a = 0.05, sigma = 0.008, then checks that calibrating a model from another
 * start recovers those parameters.
 */
#include "models/shortrate/calibrationhelpers/swaptionhelper.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <vector>

#include "indexes/ibor/euribor.hpp"
#include "math/optimization/levenbergmarquardt.hpp"
#include "models/shortrate/onefactormodels/hullwhite.hpp"
#include "pricingengines/swaption/blackswaptionengine.hpp"
#include "pricingengines/swaption/jamshidianswaptionengine.hpp"
#include "quotes/simplequote.hpp"
#include "termstructures/yields/flatforward.hpp"
#include "testing/error_text.hpp"
#include "testing/swaption_market.hpp"

namespace {

using namespace kestrone;
using kestrone::testing::error_text;
using kestrone::testing::normal_cdf;

// A Friday; one year later is a Saturday.
const Date today(15, 3, 2024);
const DayCounter act365 = DayCounter::actual365_fixed();
const DayCounter thirty360 = DayCounter::thirty360(Thirty360Convention::BondBasis);

// Compares doubles bit for bit, so a parameter held fixed in calibration is shown not to have
// moved even by one unit in the last place.
std::uint64_t bits(double x) { return std::bit_cast<std::uint64_t>(x); }

class SwaptionHelperTest : public ::testing::Test {
  protected:
    // Runs after the members are built, so the index already holds this Settings object when the
    // date is set on it.
    SwaptionHelperTest() { settings->set_evaluation_date(today); }

    // Every helper shares the index, the curve, the one-year period and both day counters; only
    // expiry, length, quote, error type, strike and volatility type vary.
    std::shared_ptr<SwaptionHelper> helper(Period maturity, Period length, std::shared_ptr<SimpleQuote> quote,
                                           CalibrationErrorType type = CalibrationErrorType::RelativePriceError,
                                           std::optional<double> strike = std::nullopt,
                                           VolatilityType volatility_type = VolatilityType::ShiftedLognormal) const {
        return std::make_shared<SwaptionHelper>(maturity, length, QuoteHandle(std::move(quote)), euribor,
                                                Period(1, TimeUnit::Years), thirty360, DayCounter::actual360(), curve,
                                                type, strike, 1.0, volatility_type);
    }
    // One year into five years, quoted at the fixture's volatility of 0.2; with no strike the swap
    // is struck at its own fair rate.
    std::shared_ptr<SwaptionHelper> one_by_five(std::optional<double> strike = std::nullopt) const {
        return helper(Period(1, TimeUnit::Years), Period(5, TimeUnit::Years), volatility,
                      CalibrationErrorType::RelativePriceError, strike);
    }

    std::shared_ptr<Settings> settings = std::make_shared<Settings>();
    Handle<YieldTermStructure> curve{std::make_shared<FlatForward>(today, 0.04, act365)};
    std::shared_ptr<IborIndex> euribor = Euribor::six_months(curve, settings);
    std::shared_ptr<SimpleQuote> volatility = std::make_shared<SimpleQuote>(0.2);
};

TEST_F(SwaptionHelperTest, BuildsAnAtTheMoneyReceiverFromPeriods) {
    const auto h = one_by_five();
    // The swaption is only built by perform_calculations, which also stores it on the helper.
    EXPECT_EQ(h->swaption(), nullptr);
    const auto swaption = h->perform_calculations();
    EXPECT_EQ(h->swaption(), swaption);

    // One year from Friday 15 March 2024 is a Saturday: exercise on Monday
    // 17 March 2025, the swap from its value date two TARGET days later.
    EXPECT_EQ(swaption->exercise()->dates().front(), Date(17, 3, 2025));
    const FixedVsFloatingSwap& swap = *swaption->underlying_swap();
    EXPECT_EQ(swap.fixed_schedule().dates().front(), Date(19, 3, 2025));
    EXPECT_EQ(swap.fixed_schedule().dates().back(), Date(19, 3, 2030));
    EXPECT_EQ(swap.float_schedule().tenor(), Period(6, TimeUnit::Months));
    EXPECT_EQ(swap.swap_type(), SwapType::Receiver);
    // At the money: worth nothing at its own fixed rate.
    EXPECT_NEAR(swap.npv(), 0.0, 1e-15);
    EXPECT_NEAR(swap.fair_rate(), swap.fixed_rate(), 1e-15);

    // A settlement-day count is carried but not read.
    const auto settled = std::make_shared<SwaptionHelper>(
        Period(1, TimeUnit::Years), Period(5, TimeUnit::Years), QuoteHandle(volatility), euribor,
        Period(1, TimeUnit::Years), thirty360, DayCounter::actual360(), curve, CalibrationErrorType::PriceError,
        std::nullopt, 1.0, VolatilityType::ShiftedLognormal, 0.0, 7);
    // Seven settlement days, if they were read, would move the swap's start; it still starts on 19
    // March 2025.
    EXPECT_EQ(settled->perform_calculations()->underlying_swap()->fixed_schedule().dates().front(),
              Date(19, 3, 2025));
}

// A strike above the fair rate makes a payer; at or below it, a receiver. Either way the fixed
// rate is the strike exactly.
TEST_F(SwaptionHelperTest, AStrikeAboveTheFairRateMakesAPayer) {
    const double fair = one_by_five()->perform_calculations()->underlying_swap()->fixed_rate();
    struct Case {
        double strike;
        SwapType type;
    };
    for (const Case& c : {Case{fair + 0.01, SwapType::Payer}, Case{fair, SwapType::Receiver},
                          Case{fair - 0.01, SwapType::Receiver}}) {
        const auto swap = one_by_five(c.strike)->perform_calculations()->underlying_swap();
        EXPECT_EQ(swap->swap_type(), c.type);
        EXPECT_EQ(swap->fixed_rate(), c.strike);
    }
}

TEST_F(SwaptionHelperTest, TheMarketSideIsTheFlatVolatilityFormula) {
    for (VolatilityType type : {VolatilityType::ShiftedLognormal, VolatilityType::Normal}) {
        SCOPED_TRACE(static_cast<int>(type));
        // The normal volatility is absolute in rate terms, so it is far smaller than the relative
        // shifted-lognormal one.
        const double sigma = type == VolatilityType::Normal ? 0.008 : 0.2;
        const auto h = helper(Period(1, TimeUnit::Years), Period(5, TimeUnit::Years), volatility,
                              CalibrationErrorType::PriceError, std::nullopt, type);
        const double price = h->black_price(sigma);
        const std::shared_ptr<Swaption> first = h->swaption();

        // An at-the-money receiver: the annuity times the option on the
        // forward swap rate, F (2 N(s / 2) - 1) under Black and
        // s / sqrt(2 pi) under Bachelier, s = sigma sqrt(T).
        const FixedVsFloatingSwap& swap = *first->underlying_swap();
        // The fixed leg's value of one basis point, divided by 1e-4, is the annuity.
        const double annuity = std::fabs(swap.leg_bps(0)) / 1e-4;
        const double forward = swap.fair_rate();
        // From 15 March 2024 to 17 March 2025 is 367 days, so T = 367/365 ≈ 1.0055 and, for sigma
        // = 0.2, s ≈ 0.2006, giving an option of about 0.080 F under Black.
        const double s = sigma * std::sqrt(act365.year_fraction(today, Date(17, 3, 2025)));
        const double option = type == VolatilityType::Normal ? s / std::sqrt(2.0 * std::numbers::pi)
                                                             : forward * (2.0 * normal_cdf(0.5 * s) - 1.0);
        EXPECT_NEAR(price, annuity * option, 1e-15);

        // The flat engine: Actual/365 (Fixed), annuity discounted on the curve.
        const std::shared_ptr<PricingEngine> engine = first->pricing_engine();
        if (type == VolatilityType::Normal) {
            const auto bachelier = std::dynamic_pointer_cast<BachelierSwaptionEngine>(engine);
            ASSERT_NE(bachelier, nullptr);
            EXPECT_EQ(bachelier->model(), CashAnnuityModel::DiscountCurve);
            EXPECT_EQ(bachelier->volatility()->day_counter(), act365);
        } else {
            const auto black = std::dynamic_pointer_cast<BlackSwaptionEngine>(engine);
            ASSERT_NE(black, nullptr);
            EXPECT_EQ(black->model(), CashAnnuityModel::DiscountCurve);
            EXPECT_EQ(black->volatility()->day_counter(), act365);
        }

        // Every call builds a new swaption, at the same price.
        EXPECT_EQ(h->black_price(sigma), price);
        // The equal price comes from a freshly built swaption, not a cached one.
        EXPECT_NE(h->swaption(), first);
    }
}

TEST_F(SwaptionHelperTest, TheModelSideNeedsAnEngine) {
    const auto h = one_by_five();
    // The swaption is built before the missing engine is found, so the failure leaves it on the
    // helper.
    EXPECT_EQ(error_text([&] { h->model_value(); }), "no model pricing engine set on the swaption helper");
    // The swaption was built all the same.
    ASSERT_NE(h->swaption(), nullptr);

    const auto model = HullWhite::make(curve, 0.1, 0.01);
    const auto engine = std::make_shared<JamshidianSwaptionEngine>(model);
    h->set_pricing_engine(engine);
    const double value = h->model_value();
    EXPECT_GT(value, 0.0);
    EXPECT_EQ(h->swaption()->pricing_engine(), engine);

    // After a market pricing the model engine is back on the swaption.
    const double market = h->black_price(0.2);
    EXPECT_EQ(h->swaption()->pricing_engine(), engine);
    EXPECT_NE(market, value);
    EXPECT_EQ(h->model_value(), value);
}

TEST_F(SwaptionHelperTest, TheMarketValueFollowsTheQuoteTheIndexAndTheCurve) {
    const auto h = one_by_five();
    const double before = h->market_value();
    // The market value is cached until one of its sources notifies the helper.
    EXPECT_TRUE(h->is_market_value_calculated());
    volatility->set_value(0.25);
    EXPECT_FALSE(h->is_market_value_calculated());
    EXPECT_GT(h->market_value(), before);

    // A past fixing notifies the index.
    euribor->add_fixing(Date(12, 3, 2024), 0.039);
    EXPECT_FALSE(h->is_market_value_calculated());
    static_cast<void>(h->market_value());

    curve.link_to(std::make_shared<FlatForward>(today, 0.05, act365));
    EXPECT_FALSE(h->is_market_value_calculated());
    EXPECT_NE(h->market_value(), before);

    // Once the handle is emptied, the next market pricing fails on dereferencing the curve.
    curve.link_to(nullptr);
    EXPECT_EQ(error_text([&] { h->market_value(); }), "empty Handle cannot be dereferenced");
}

class HullWhiteCalibrationTest : public SwaptionHelperTest {
  protected:
    // Helpers quoted at the Black volatilities that reproduce the Jamshidian
    // prices of a = 0.05, sigma = 0.008.
    std::vector<std::shared_ptr<CalibrationHelper>> quoted_helpers(CalibrationErrorType type) const {
        const auto truth = HullWhite::make(curve, 0.05, 0.008);
        const auto truth_engine = std::make_shared<JamshidianSwaptionEngine>(truth);
        // Expiry and length in years: the first four end at year 5, the last three at year 10,
        // spreading both expiries and tenors.
        const int grid[][2] = {{1, 4}, {2, 3}, {3, 2}, {4, 1}, {1, 9}, {3, 7}, {5, 5}};
        std::vector<std::shared_ptr<CalibrationHelper>> helpers;
        for (const auto& [maturity, length] : grid) {
            auto quote = std::make_shared<SimpleQuote>(0.2);
            auto h = helper(Period(maturity, TimeUnit::Years), Period(length, TimeUnit::Years), quote, type);
            h->set_pricing_engine(truth_engine);
            // The starting 0.2 only lets the helper build; the quote is then replaced by the
            // volatility whose flat price equals the true model's price, so a perfect fit exists
            // at a = 0.05, sigma = 0.008.
            quote->set_value(h->implied_volatility(h->model_value(), 0.001, 10.0));
            helpers.push_back(h);
        }
        return helpers;
    }
    // One Jamshidian engine on the model being fitted replaces the true-model engine on every
    // helper; the cast holds because every helper here is a SwaptionHelper. A non-empty fixed mask
    // holds the marked parameters at their starting values.
    static void calibrate(const std::shared_ptr<HullWhite>& model,
                          const std::vector<std::shared_ptr<CalibrationHelper>>& helpers,
                          std::vector<bool> fixed = {}) {
        const auto engine = std::make_shared<JamshidianSwaptionEngine>(model);
        for (const auto& h : helpers) std::static_pointer_cast<SwaptionHelper>(h)->set_pricing_engine(engine);
        model->calibrate(helpers, LevenbergMarquardt(), EndCriteria(400, 100, 1e-8, 1e-8, 1e-8), {},
                         std::move(fixed));
    }
};

TEST_F(HullWhiteCalibrationTest, RecoversTheParametersBehindTheQuotes) {
    struct Case {
        CalibrationErrorType type;
        // Relative, on sigma.
        double tolerance;
    };
    const Case cases[] = {
        {CalibrationErrorType::ImpliedVolError, 1e-6},
        {CalibrationErrorType::PriceError, 1e-6},
        // |market - model| / market has a kink at the solution, where the
        // minimiser's differences lose their way: it stops nearby.
        {CalibrationErrorType::RelativePriceError, 2e-5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(to_string(c.type));
        const auto helpers = quoted_helpers(c.type);
        // Starts away from the truth in both parameters, so calibration has to move each one.
        const auto model = HullWhite::make(curve, 0.1, 0.01);
        calibrate(model, helpers);
        EXPECT_NEAR(model->sigma(), 0.008, 0.008 * c.tolerance);
        // Swaptions pin the mean reversion less sharply.
        EXPECT_NEAR(model->a(), 0.05, 1e-4);
        // One problem value per helper, seven in all.
        EXPECT_EQ(model->problem_values().size(), helpers.size());
        // The minimiser stops because the objective stopped changing, not on an iteration limit.
        EXPECT_EQ(model->end_criteria(), EndCriteriaType::StationaryFunctionValue);
    }
}

TEST_F(HullWhiteCalibrationTest, WithTheMeanReversionFixedOnlySigmaMoves) {
    const auto model = HullWhite::make(curve, 0.05, 0.01);
    // The mask fixes a at its start of 0.05, already the true value, and frees sigma from 0.01.
    calibrate(model, quoted_helpers(CalibrationErrorType::ImpliedVolError), {true, false});
    EXPECT_EQ(bits(model->a()), bits(0.05));
    EXPECT_NEAR(model->sigma(), 0.008, 0.008 * 1e-6);
}

}  // namespace
