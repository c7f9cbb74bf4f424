/*
 * Prices European vanilla options in closed form. The process's risk-free, dividend and Black
 * volatility structures are read at the exercise date without extrapolation. Spot and the two
 * discounts give the forward, which goes with the standard deviation and the risk-free discount to
 * a BlackCalculator for the value and greeks. The seven inputs are written as additional results
 * through FixedAdditionalResults, whose map nodes survive each reset.
 */
#include "pricingengines/vanilla/analyticeuropeanengine.hpp"

#include <array>
#include <cmath>
#include <optional>
#include <string_view>
#include <utility>

#include "errors.hpp"
#include "pricingengines/blackcalculator.hpp"

namespace kestrone {

namespace {

// In the order of `calculate`'s values.
constexpr std::array<std::string_view, 7> result_names = {
    "spot", "dividendDiscount", "riskFreeDiscount", "forward", "strike", "volatility", "timeToExpiry",
};

}  // namespace

AnalyticEuropeanEngine::AnalyticEuropeanEngine(std::shared_ptr<BlackScholesProcess> process)
    : process_(std::move(process)), additional_(result_names) {
    KS_STOP_UNLESS(process_ != nullptr, "the analytic European engine needs a process");
    process_->observable().register_observer(observer());
}

void AnalyticEuropeanEngine::reset() {
    // The nodes are taken before the base reset runs, so the next write reuses them instead of
    // rebuilding the map.
    additional_.keep_nodes(results_.instrument.additional_results);
    results_.reset();
}

void AnalyticEuropeanEngine::calculate() {
    const OneAssetOptionArguments& arguments = arguments_;
    KS_REQUIRE(arguments.exercise != nullptr, "no exercise given");
    KS_REQUIRE(arguments.exercise->kind() == ExerciseType::European, "not an European option");
    KS_REQUIRE(arguments.payoff != nullptr, "no payoff given");
    const Payoff& payoff = *arguments.payoff;
    const Date expiry = arguments.exercise->last_date();

    const std::shared_ptr<YieldTermStructure> risk_free = process_->risk_free_rate().current_link();
    const std::shared_ptr<YieldTermStructure> dividend = process_->dividend_yield().current_link();
    const std::shared_ptr<BlackVolTermStructure> volatility = process_->black_volatility().current_link();

    const double strike = payoff.strike();
    // The variance is taken at the payoff's strike. With extrapolation off, an expiry outside the
    // structure's range throws here.
    const double variance = volatility->black_variance_date(expiry, strike, false);
    const double dividend_discount = dividend->discount_date(expiry, false);
    const double risk_free_discount = risk_free->discount_date(expiry, false);
    const double spot = process_->spot()->value();
    KS_REQUIRE(spot > 0.0, "negative or null underlying given");
    // With S = 100, Dq = 0.98 and Dr = 0.95, the forward is 100 * 0.98 / 0.95 ≈ 103.16.
    const double forward = spot * dividend_discount / risk_free_discount;

    // The standard deviation is the square root of the total variance, and the risk-free discount
    // turns forward values into present ones.
    const BlackCalculator black =
        BlackCalculator::from_payoff(payoff, forward, std::sqrt(variance), risk_free_discount);
    const double value = black.value();
    const double delta = black.delta(spot);
    const double gamma = black.gamma(spot);

    // Each sensitivity over the time of the structure it comes from.
    const DayCounter& risk_free_day_counter = risk_free->day_counter();
    const DayCounter& dividend_day_counter = dividend->day_counter();
    // The three times can differ when the structures have different reference dates or day
    // counters.
    const double rho_time = risk_free_day_counter.year_fraction(risk_free->reference_date(), expiry);
    const double rho = black.rho(rho_time);
    const double dividend_time = dividend_day_counter.year_fraction(dividend->reference_date(), expiry);
    const double dividend_rho = black.dividend_rho(dividend_time);
    const double volatility_time = volatility->time_from_reference(expiry);
    const double vega = black.vega(volatility_time);
    std::optional<double> theta;
    try {
        // Only a KestroneError from theta is caught; any other exception ends the calculation.
        theta = black.theta(spot, volatility_time);
    } catch (const KestroneError&) {
        // The one failure that does not end the valuation: theta is left
        // absent. The library's structures fail the variance lookup first.
    }

    results_.instrument.npv = value;
    results_.delta = delta;
    results_.gamma = gamma;
    // An absent theta becomes the null value in the results.
    results_.theta = null_from_optional(theta);
    results_.vega = vega;
    results_.rho = rho;
    results_.dividend_rho = dividend_rho;
    // With a variance of 0.09 over 2 years, the volatility entry is sqrt(0.045) ≈ 0.212.
    const std::array<double, result_names.size()> extra = {
        spot, dividend_discount, risk_free_discount, forward, payoff.strike(), std::sqrt(variance / volatility_time),
        volatility_time,
    };
    // The values are written in the order of result_names, one for one.
    additional_.write(results_.instrument.additional_results, extra);
}

}  // namespace kestrone
