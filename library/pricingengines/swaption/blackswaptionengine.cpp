/*
 * Prices European swaptions in closed form with one engine template over two formula families,
 * Black and Bachelier. calculate checks the arguments and installs the engine's own discounting
 * swap engine on the underlying swap. It then reads the swap's fair rate and leg BPS, moves any
 * floating spread into strike and forward, and builds the annuity from the settlement type and
 * method. Next it reads the volatility at the exercise date and swap length, and writes the NPV
 * with eleven additional results. The formula specialisations supply the volatility-type check,
 * the displacement, the price and its two derivatives; both engines are instantiated here.
 */
#include "pricingengines/swaption/blackswaptionengine.hpp"

#include <array>
#include <cmath>
#include <ostream>
#include <utility>

#include "cashflows/cashflows.hpp"
#include "cashflows/coupon.hpp"
#include "errors.hpp"
#include "interestrate.hpp"
#include "pricingengines/blackformula.hpp"
#include "termstructures/volatility/swaption/swaptionconstantvol.hpp"
#include "time/calendar.hpp"

namespace kestrone {

std::string_view to_string(CashAnnuityModel model) noexcept {
    switch (model) {
        case CashAnnuityModel::SwapRate:
            return "SwapRate";
        case CashAnnuityModel::DiscountCurve:
            return "DiscountCurve";
    }
    // Reached only for a value outside the two enumerators, since the switch returns for both of
    // them.
    return "Unknown";
}

// Appends to out without clearing it.
void format_value(std::string& out, CashAnnuityModel model) { out += to_string(model); }

std::ostream& operator<<(std::ostream& out, CashAnnuityModel model) { return out << to_string(model); }

namespace detail {

// `annuity` is the discount argument of the formulas.
template <VolatilityType Type>
struct SwaptionFormulas {
    static constexpr VolatilityType volatility_type = Type;
    static void check_volatility_type(VolatilityType type);
    // The engine reads the variance, the volatility squared: a negative
    // volatility would price as its absolute value.
    static void check_volatility(double volatility);
    static double displacement(const SwaptionVolatilityStructure& volatility, Date exercise, double swap_length);
    static double price(OptionType type, double strike, double forward, double std_dev, double annuity,
                        double displacement);
    static double std_dev_derivative(double strike, double forward, double std_dev, double annuity,
                                     double displacement);
    static double forward_derivative(OptionType type, double strike, double forward, double std_dev,
                                     double annuity, double displacement);
};

template <>
void BlackSwaptionFormulas::check_volatility_type(VolatilityType type) {
    KS_REQUIRE(type == VolatilityType::ShiftedLognormal,
               "BlackSwaptionEngine requires (shifted) lognormal input volatility");
}

template <>
void BlackSwaptionFormulas::check_volatility(double volatility) {
    KS_REQUIRE(std::isfinite(volatility) && volatility >= 0.0, "lognormal volatility must be finite and non-negative");
}

template <>
double BlackSwaptionFormulas::displacement(const SwaptionVolatilityStructure& volatility, Date exercise,
                                           double swap_length) {
    // The shift is read at the same exercise date and swap length as the volatility, so the
    // displacement belongs to the same surface point.
    return volatility.shift_date(exercise, swap_length, false);
}

template <>
double BlackSwaptionFormulas::price(OptionType type, double strike, double forward, double std_dev, double annuity,
                                    double displacement) {
    return black_formula(type, strike, forward, std_dev, annuity, displacement);
}

template <>
double BlackSwaptionFormulas::std_dev_derivative(double strike, double forward, double std_dev, double annuity,
                                                 double displacement) {
    return black_formula_std_dev_derivative(strike, forward, std_dev, annuity, displacement);
}

template <>
double BlackSwaptionFormulas::forward_derivative(OptionType type, double strike, double forward, double std_dev,
                                                 double annuity, double displacement) {
    return black_formula_forward_derivative(type, strike, forward, std_dev, annuity, displacement);
}

template <>
void BachelierSwaptionFormulas::check_volatility_type(VolatilityType type) {
    // Any type other than shifted lognormal passes, not only Normal.
    KS_REQUIRE(type != VolatilityType::ShiftedLognormal, "BachelierSwaptionEngine requires normal input volatility");
}

template <>
void BachelierSwaptionFormulas::check_volatility(double volatility) {
    KS_REQUIRE(std::isfinite(volatility) && volatility >= 0.0, "normal volatility must be finite and non-negative");
}

template <>
double BachelierSwaptionFormulas::displacement(const SwaptionVolatilityStructure&, Date, double) {
    // Zero, because the Bachelier price and derivatives below take no displacement argument.
    return 0.0;
}

template <>
double BachelierSwaptionFormulas::price(OptionType type, double strike, double forward, double std_dev,
                                        double annuity, double) {
    return bachelier_black_formula(type, strike, forward, std_dev, annuity);
}

template <>
double BachelierSwaptionFormulas::std_dev_derivative(double strike, double forward, double std_dev, double annuity,
                                                     double) {
    return bachelier_black_formula_std_dev_derivative(strike, forward, std_dev, annuity);
}

template <>
double BachelierSwaptionFormulas::forward_derivative(OptionType type, double strike, double forward,
                                                     double std_dev, double annuity, double) {
    return bachelier_black_formula_forward_derivative(type, strike, forward, std_dev, annuity);
}

}  // namespace detail

// swap_engine_ is built from discount_curve_ and settings_ after they were moved into the members.
// This relies on both being declared before swap_engine_ in the class.
template <class Formulas>
BlackStyleSwaptionEngine<Formulas>::BlackStyleSwaptionEngine(Handle<YieldTermStructure> discount_curve,
                                                             Handle<SwaptionVolatilityStructure> volatility,
                                                             CashAnnuityModel model, std::shared_ptr<Settings> settings)
    : discount_curve_(std::move(discount_curve)),
      volatility_(std::move(volatility)),
      settings_(std::move(settings)),
      // Flows on the settlement date excluded, no settlement or NPV date: the
      // swap is valued at the curve's reference date.
      swap_engine_(std::make_shared<DiscountingSwapEngine>(discount_curve_, false, std::nullopt, std::nullopt,
                                                           settings_)),
      additional_(swaption_engine_result_keys),
      model_(model) {
    // A change to the curve or the surface reaches the engine's observers, so the swaption
    // recalculates.
    discount_curve_.register_observer(observer());
    volatility_.register_observer(observer());
}

template <class Formulas>
std::shared_ptr<BlackStyleSwaptionEngine<Formulas>> BlackStyleSwaptionEngine<Formulas>::with_flat_vol(
    Handle<YieldTermStructure> discount_curve, QuoteHandle volatility, DayCounter day_counter, double displacement,
    CashAnnuityModel model, std::shared_ptr<Settings> settings) {
    // settings is used for the surface here, before the next statement moves it into the engine.
    Handle<SwaptionVolatilityStructure> surface(ConstantSwaptionVolatility::moving_with_quote(
        0, Calendar::null_calendar(), BusinessDayConvention::Following, std::move(volatility),
        std::move(day_counter), Formulas::volatility_type, displacement, settings));
    return std::make_shared<BlackStyleSwaptionEngine>(std::move(discount_curve), std::move(surface), model,
                                                      std::move(settings));
}

template <class Formulas>
void BlackStyleSwaptionEngine<Formulas>::reset() {
    // The nodes are kept before the base reset clears the map, so the next write can reuse them.
    additional_.keep_nodes(results_.additional_results);
    results_.reset();
}

template <class Formulas>
void BlackStyleSwaptionEngine<Formulas>::calculate() {
    const SwaptionArguments& args = arguments_;
    KS_REQUIRE(args.exercise != nullptr, "exercise not set");
    KS_REQUIRE(args.swap != nullptr, "swap not set");
    const Exercise& exercise = *args.exercise;
    KS_REQUIRE(exercise.kind() == ExerciseType::European, "not a European option");
    // A European exercise is valued at its first date.
    const Date exercise_date = exercise.dates().front();

    const std::shared_ptr<YieldTermStructure> discount = discount_curve_.current_link();
    const std::shared_ptr<SwaptionVolatilityStructure> volatility = volatility_.current_link();
    Formulas::check_volatility_type(volatility->volatility_type());

    FixedVsFloatingSwap& swap = *args.swap;
    const Leg& fixed_leg = swap.fixed_leg();
    KS_REQUIRE(!fixed_leg.empty(), "swap has no fixed leg");
    const Coupon* first_coupon = fixed_leg.front()->as_coupon();
    KS_REQUIRE(first_coupon != nullptr, "first fixed cash flow is not a coupon");
    const Date swap_start = first_coupon->accrual_start_date();
    // Only a swap starting on or after the exercise date fits the forward-swap formula; a start on
    // that date passes.
    KS_REQUIRE(swap_start >= exercise_date,
               "swap start ({}) before exercise date ({}) not supported in Black swaption engine", swap_start,
               exercise_date);

    const double fixed_rate = swap.fixed_rate();
    const double spread = swap.spread();
    const Schedule& fixed_schedule = swap.fixed_schedule();
    const Frequency fixed_frequency =
        fixed_schedule.has_tenor() ? fixed_schedule.tenor().frequency() : Frequency::Annual;
    const std::vector<Date>& schedule_dates = fixed_schedule.dates();
    KS_STOP_UNLESS(!schedule_dates.empty(), "swaption underlying with an empty fixed schedule");

    // Put on quietly: the swaption being valued observes the swap and must
    // not hear of it. A swap that already carries the engine keeps its
    // current values.
    if (swap.pricing_engine() != swap_engine_) swap.set_pricing_engine_quietly(swap_engine_);
    // These are read after the discounting engine is in place, so they come from it on the
    // engine's discount curve.
    const Date valuation_date = swap.valuation_date();
    const double fair_rate = swap.fair_rate();
    const double fixed_bps = swap.leg_bps(0);
    const double floating_bps = swap.leg_bps(1);

    // A NaN spread is not 0.
    const double correction = spread != 0.0 ? spread * std::fabs(floating_bps / fixed_bps) : 0.0;
    const double strike = fixed_rate - correction;
    const double forward = fair_rate - correction;

    double annuity = 0.0;
    if (args.settlement_type == SettlementType::Physical ||
        args.settlement_method == SettlementMethod::CollateralizedCashPrice) {
        // BPS is the leg's value for one basis point, so dividing by 1e-4 gives the value per unit
        // of rate: |BPS| 450 gives annuity 4.5e6.
        annuity = std::fabs(fixed_bps) / 1.0e-4;
    } else if (args.settlement_method == SettlementMethod::ParYieldCurve) {
        // SwapRate discounts from the swap's valuation date, DiscountCurve from the first fixed
        // coupon's accrual start.
        const Date annuity_date = model_ == CashAnnuityModel::SwapRate ? valuation_date : swap_start;
        const InterestRate yield(forward, first_coupon->day_counter(), Compounding::Compounded, fixed_frequency);
        const double cash_bps = CashFlows::bps_at_yield(fixed_leg, yield, *settings_, false, annuity_date);
        // The fixed leg's BPS at a flat yield equal to the corrected forward is scaled to a unit
        // of rate, then discounted from annuity_date to the curve's reference date.
        annuity = std::fabs(cash_bps / 1.0e-4) * discount->discount_date(annuity_date);
    } else {
        // Cash settlement with any method other than the two accepted above stops here.
        KS_FAIL("invalid (settlementType, settlementMethod) pair");
    }

    // A swap shorter than half a month still counts one month.
    const double swap_length = std::max(
        SwaptionVolatilityStructure::swap_length(schedule_dates.front(), schedule_dates.back()), 1.0 / 12.0);
    // The volatility is read at the spread-corrected strike, not at the swap's fixed rate.
    const double sigma = volatility->volatility_date(exercise_date, swap_length, strike, false);
    Formulas::check_volatility(sigma);
    const double time_to_expiry = volatility->time_from_reference(exercise_date);
    const double variance = sigma * sigma * time_to_expiry;
    const double displacement = Formulas::displacement(*volatility, exercise_date, swap_length);
    const double std_dev = std::sqrt(variance);
    // A payer swaption gains as the swap rate rises, so it is priced as a call on that rate and a
    // receiver as a put.
    const OptionType type = swap.swap_type() == SwapType::Payer ? OptionType::Call : OptionType::Put;

    const double npv = Formulas::price(type, strike, forward, std_dev, annuity, displacement);
    // The formula's derivative is in std_dev = sigma sqrt(T); multiplying by sqrt(T) expresses it
    // per unit of sigma. Example: T 4 and dPrice/dStdDev 10 give vega 20.
    const double vega =
        Formulas::std_dev_derivative(strike, forward, std_dev, annuity, displacement) * std::sqrt(time_to_expiry);
    const double delta = Formulas::forward_derivative(type, strike, forward, std_dev, annuity, displacement);
    const double exercise_discount = discount->discount_date(exercise_date);

    results_.npv = npv;
    results_.valuation_date = valuation_date;
    // The order must follow swaption_engine_result_keys, since values are matched to keys by
    // position. std_dev / sqrt(T) gives back sigma as the implied volatility.
    const std::array<double, swaption_engine_result_keys.size()> extra = {
        correction, strike, forward, annuity, swap_length, std_dev, vega, delta, time_to_expiry,
        std_dev / std::sqrt(time_to_expiry), npv / exercise_discount,
    };
    additional_.write(results_.additional_results, extra);
}

// These match the header's extern template declarations, so both engines are compiled in this file
// alone.
template class BlackStyleSwaptionEngine<detail::BlackSwaptionFormulas>;
template class BlackStyleSwaptionEngine<detail::BachelierSwaptionFormulas>;

}  // namespace kestrone
