/*
 * Builds the Heston helper's option terms afresh from the current curves and spot on each call,
 * and prices them two ways. `black_price` applies the Black formula to the discounted strike and
 * the dividend-discounted spot. `model_value` prices a newly built `VanillaOption` under the
 * engine installed on the base. The constructor wraps s0 in its own quote and registers the base's
 * observer with the spot and both curves, so a change of any of them marks the market value stale.
 */
#include "models/equity/hestonmodelhelper.hpp"

#include <cmath>
#include <utility>

#include "errors.hpp"
#include "exercise.hpp"
#include "instruments/payoffs.hpp"
#include "instruments/vanillaoption.hpp"
#include "pricingengines/blackformula.hpp"
#include "quotes/simplequote.hpp"
#include "termstructures/volatility/volatilitytype.hpp"

namespace kestrone {

HestonModelHelper::HestonModelHelper(Period maturity, Calendar calendar, double s0, double strike,
                                     QuoteHandle volatility, Handle<YieldTermStructure> risk_free_rate,
                                     Handle<YieldTermStructure> dividend_yield, CalibrationErrorType error_type,
                                     std::shared_ptr<Settings> settings)
    : CalibrationHelperBase(std::move(volatility), error_type, VolatilityType::ShiftedLognormal, 0.0),
      maturity_(maturity),
      calendar_(std::move(calendar)),
      spot_(std::make_shared<SimpleQuote>(s0)),
      strike_(strike),
      risk_free_rate_(std::move(risk_free_rate)),
      dividend_yield_(std::move(dividend_yield)),
      settings_(std::move(settings)) {
    KS_STOP_UNLESS(settings_ != nullptr, "the Heston model helper needs settings");
    // The base registers the volatility quote; these three registrations cover the remaining
    // market inputs.
    spot_.register_observer(observer());
    risk_free_rate_.register_observer(observer());
    dividend_yield_.register_observer(observer());
}

HestonModelHelper::OptionTerms HestonModelHelper::option_terms() const {
    const std::shared_ptr<YieldTermStructure> risk_free = risk_free_rate_.current_link();
    const Date reference = risk_free->reference_date();
    OptionTerms terms{};
    // The tenor is rolled from the risk-free curve's reference date, so a curve with a new
    // reference date moves the exercise date and tau.
    terms.exercise_date = calendar_.advance(reference, maturity_, BusinessDayConvention::Following, false);
    terms.tau = risk_free->time_from_reference(terms.exercise_date);
    terms.discounted_strike = strike_ * risk_free->discount(terms.tau, false);
    const std::shared_ptr<YieldTermStructure> dividend = dividend_yield_.current_link();
    const double spot = spot_.current_link()->value();
    terms.dividend_discounted_spot = spot * dividend->discount(terms.tau, false);
    // A NaN on either side fails the comparison and gives a put.
    terms.type = terms.discounted_strike >= terms.dividend_discounted_spot ? OptionType::Call : OptionType::Put;
    return terms;
}

double HestonModelHelper::black_price(double volatility) const {
    const OptionTerms terms = option_terms();
    // The standard deviation is vol times sqrt(tau): vol 0.2 with tau 0.25 gives 0.1. Both levels
    // are already discounted, so no further discounting is applied.
    return black_formula(terms.type, terms.discounted_strike, terms.dividend_discounted_spot,
                         volatility * std::sqrt(terms.tau), 1.0, 0.0);
}

double HestonModelHelper::model_value() const {
    const OptionTerms terms = option_terms();
    // The payoff uses the undiscounted strike with the type chosen in `option_terms`, so the model
    // and Black prices refer to the same option.
    const auto option = std::make_shared<VanillaOption>(std::make_shared<PlainVanillaPayoff>(terms.type, strike_),
                                                        std::make_shared<EuropeanExercise>(terms.exercise_date),
                                                        settings_);
    // The engine is checked only after the option is built, so errors from building the option are
    // raised first.
    KS_REQUIRE(pricing_engine() != nullptr, "no model pricing engine set on the heston model helper");
    option->set_pricing_engine(pricing_engine());
    return option->npv();
}

}  // namespace kestrone
