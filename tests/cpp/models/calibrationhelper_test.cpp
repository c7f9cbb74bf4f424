#include "models/calibrationhelper.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <string>

#include "errors.hpp"
#include "quotes/simplequote.hpp"
#include "testing/error_text.hpp"

namespace {

using namespace kestrone;
using kestrone::testing::error_text;

const double nan = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();

double normal_cdf(double x) { return 0.5 * std::erfc(-x / std::numbers::sqrt2); }

// At-the-money option prices over one year on a forward of 0.03: Black,
// F (2 N(sigma / 2) - 1), and Bachelier, sigma / sqrt(2 pi). Both are 0 at
// a zero volatility and increase with it.
double atm_price(VolatilityType type, double sigma) {
    if (type == VolatilityType::ShiftedLognormal) return 0.03 * (2.0 * normal_cdf(0.5 * sigma) - 1.0);
    return sigma / std::sqrt(2.0 * std::numbers::pi);
}

// A helper whose market side is the formula above and whose model side is a
// price set by the test; it counts its pricings.
class AtmHelper final : public CalibrationHelperBase {
  public:
    AtmHelper(QuoteHandle volatility, CalibrationErrorType error_type,
              VolatilityType type = VolatilityType::ShiftedLognormal)
        : CalibrationHelperBase(std::move(volatility), error_type, type, 0.0) {}

    double black_price(double sigma) const override {
        ++black_calls;
        KS_REQUIRE(sigma <= fail_above, "no price above {}", fail_above);
        return atm_price(volatility_type(), sigma);
    }
    double model_value() const override {
        ++model_calls;
        return model_price;
    }

    mutable int black_calls = 0;
    mutable int model_calls = 0;
    double model_price = 0.0;
    double fail_above = inf;
};

using enum CalibrationErrorType;

TEST(CalibrationHelperBase, TheMarketValueIsPricedOncePerChangeOfItsInputs) {
    auto quote = std::make_shared<SimpleQuote>(0.2);
    QuoteHandle handle(quote);
    AtmHelper helper(handle, RelativePriceError);
    EXPECT_FALSE(helper.is_market_value_calculated());
    EXPECT_EQ(helper.black_calls, 0);

    EXPECT_EQ(helper.market_value(), atm_price(VolatilityType::ShiftedLognormal, 0.2));
    EXPECT_EQ(helper.market_value(), atm_price(VolatilityType::ShiftedLognormal, 0.2));
    EXPECT_EQ(helper.black_calls, 1);

    quote->set_value(0.25);
    EXPECT_FALSE(helper.is_market_value_calculated());
    EXPECT_EQ(helper.market_value(), atm_price(VolatilityType::ShiftedLognormal, 0.25));
    EXPECT_EQ(helper.black_calls, 2);

    // A relinked handle, and any input the helper registered with.
    handle.link_to(std::make_shared<SimpleQuote>(0.3));
    EXPECT_EQ(helper.market_value(), atm_price(VolatilityType::ShiftedLognormal, 0.3));
    Observable other;
    other.register_observer(helper.observer());
    other.notify();
    EXPECT_FALSE(helper.is_market_value_calculated());
    EXPECT_EQ(helper.market_value(), atm_price(VolatilityType::ShiftedLognormal, 0.3));
    EXPECT_EQ(helper.black_calls, 4);

    // A failure is not cached: the next call prices again.
    helper.fail_above = 0.1;
    other.notify();
    EXPECT_EQ(error_text([&] { helper.market_value(); }), "no price above 0.1");
    helper.fail_above = inf;
    EXPECT_EQ(helper.market_value(), atm_price(VolatilityType::ShiftedLognormal, 0.3));
    EXPECT_EQ(helper.black_calls, 6);

    // Reading the quote is part of the market value.
    handle.link_to(std::make_shared<SimpleQuote>());
    EXPECT_EQ(error_text([&] { helper.market_value(); }), "invalid SimpleQuote");
}

TEST(CalibrationHelperBase, TheQuoteMustBeFiniteAndNonNegativeUnderEveryErrorType) {
    for (CalibrationErrorType type : {RelativePriceError, PriceError, ImpliedVolError}) {
        SCOPED_TRACE(to_string(type));
        for (double quoted : {-1e-12, nan, inf, -inf}) {
            AtmHelper helper(quote_handle_from_value(quoted), type);
            helper.model_price = 0.001;
            EXPECT_EQ(error_text([&] { helper.calibration_error(); }),
                      "calibration volatility must be finite and non-negative");
            EXPECT_EQ(helper.black_calls + helper.model_calls, 0);
        }
        // -0.0 passes; the model price is below every Black price of the
        // interval, so no solve needs the quote as a guess.
        AtmHelper zero(quote_handle_from_value(-0.0), type);
        zero.model_price = 0.0;
        if (type == PriceError) {
            EXPECT_EQ(zero.calibration_error(), 0.0);
        } else if (type == ImpliedVolError) {
            EXPECT_EQ(zero.calibration_error(), 0.001);
        } else {
            // Zero over zero.
            EXPECT_EQ(error_text([&] { zero.calibration_error(); }), "non-finite calibration error");
        }
    }
}

TEST(CalibrationHelperBase, PriceErrorsAreSignedAndRelativeErrorsNeedAMarketValue) {
    const double market = atm_price(VolatilityType::ShiftedLognormal, 0.2);
    AtmHelper relative(quote_handle_from_value(0.2), RelativePriceError);
    relative.model_price = market;
    EXPECT_EQ(relative.calibration_error(), 0.0);
    relative.model_price = 1.5 * market;
    EXPECT_DOUBLE_EQ(relative.calibration_error(), 0.5);
    relative.model_price = 0.5 * market;
    EXPECT_DOUBLE_EQ(relative.calibration_error(), 0.5);

    AtmHelper price(quote_handle_from_value(0.2), PriceError);
    price.model_price = market + 0.001;
    EXPECT_DOUBLE_EQ(price.calibration_error(), -0.001);
    price.model_price = market - 0.002;
    EXPECT_DOUBLE_EQ(price.calibration_error(), 0.002);

    // A zero volatility at the money has no value to compare against.
    AtmHelper worthless(quote_handle_from_value(0.0), RelativePriceError);
    worthless.model_price = 0.001;
    EXPECT_EQ(error_text([&] { worthless.calibration_error(); }), "non-finite calibration error");
}

TEST(CalibrationHelperBase, ImpliedVolatilityErrorsStopAtTheEndsOfTheInterval) {
    struct Case {
        VolatilityType type;
        double low;
        double high;
    };
    for (const Case& c : {Case{VolatilityType::ShiftedLognormal, 0.001, 10.0},
                          Case{VolatilityType::Normal, 0.00005, 0.5}}) {
        SCOPED_TRACE(static_cast<int>(c.type));
        AtmHelper helper(quote_handle_from_value(0.2), ImpliedVolError, c.type);
        // At or beyond either end: the end itself, after the two end prices
        // and no solve.
        for (double model : {atm_price(c.type, c.low), 0.0}) {
            helper.model_price = model;
            helper.black_calls = 0;
            EXPECT_EQ(helper.calibration_error(), c.low - 0.2);
            EXPECT_EQ(helper.black_calls, 2);
        }
        for (double model : {atm_price(c.type, c.high), 1.0}) {
            helper.model_price = model;
            helper.black_calls = 0;
            EXPECT_EQ(helper.calibration_error(), c.high - 0.2);
            EXPECT_EQ(helper.black_calls, 2);
        }
        // Inside: the solve recovers the volatility that made the price.
        helper.model_price = atm_price(c.type, 0.37);
        EXPECT_NEAR(helper.calibration_error(), 0.37 - 0.2, 1e-11);
        EXPECT_NEAR(helper.implied_volatility(atm_price(c.type, 0.05), c.low, c.high), 0.05, 1e-11);
    }

    // A normal quote of 0.6 lies outside its interval: as a guess the solver
    // refuses it.
    AtmHelper normal(quote_handle_from_value(0.6), ImpliedVolError, VolatilityType::Normal);
    normal.model_price = atm_price(VolatilityType::Normal, 0.3);
    EXPECT_EQ(error_text([&] { normal.calibration_error(); }), "guess (0.6) > x_max (0.5)");
}

TEST(CalibrationHelperBase, AFailingBlackPriceInsideTheSolveIsANonFiniteValue) {
    AtmHelper helper(quote_handle_from_value(0.2), ImpliedVolError);
    helper.fail_above = 5.0;
    EXPECT_EQ(error_text([&] { helper.implied_volatility(0.01, 0.001, 10.0); }),
              "function value must be finite, got f(10) = NaN");
    // Outside the solve the failure is the error itself.
    helper.model_price = 0.01;
    EXPECT_EQ(error_text([&] { helper.calibration_error(); }), "no price above 5");
}

}  // namespace
