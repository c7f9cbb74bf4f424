/*
 * Builds and prices an at-the-money cap used as a calibration instrument. The constructor checks
 * its inputs, observes the index and the curve, and builds the cap once. Every pricing call
 * rebuilds the cap through `perform_calculations`, which takes the strike from a zero-value swap
 * on the same floating leg and reinstalls the model engine. `black_price` temporarily puts a
 * flat-volatility engine on that cap, while `model_value` and `mandatory_times` rely on the model
 * engine and the coupon dates.
 */
#include "models/shortrate/calibrationhelpers/caphelper.hpp"

#include <cmath>
#include <utility>

#include "cashflows/fixedrateleg.hpp"
#include "cashflows/iborleg.hpp"
#include "errors.hpp"
#include "instruments/swap.hpp"
#include "pricingengines/capfloor/bacheliercapfloorengine.hpp"
#include "pricingengines/capfloor/blackcapfloorengine.hpp"
#include "pricingengines/capfloor/discretizedcapfloor.hpp"
#include "pricingengines/swap/discountingswapengine.hpp"
#include "quotes/simplequote.hpp"
#include "time/schedule.hpp"

namespace kestrone {

namespace {

// The quoted volatility and the constructor's other inputs, checked in the
// order the constructor promises, before anything is built.
QuoteHandle checked_inputs(const Period& length, QuoteHandle volatility, VolatilityType volatility_type,
                           double shift) {
    KS_REQUIRE(length.length() >= 1, "cap length must be positive");
    KS_REQUIRE(std::isfinite(shift), "cap shift must be finite");
    // A Normal volatility accepts only a shift of 0. The other volatility types accept any finite
    // shift.
    KS_REQUIRE(volatility_type != VolatilityType::Normal || shift == 0.0, "normal cap shift must be zero");
    const double quoted = volatility.current_link()->value();
    // NaN and infinities fail `isfinite`. -0.0 compares equal to 0 and passes.
    KS_REQUIRE(std::isfinite(quoted) && quoted >= 0.0, "cap volatility must be finite and non-negative");
    return volatility;
}

}  // namespace

// `checked_inputs` runs inside the base initializer, so every input check happens before the base
// class or any member is built.
CapHelper::CapHelper(Period length, QuoteHandle volatility, std::shared_ptr<IborIndex> index,
                     Frequency fixed_leg_frequency, DayCounter fixed_leg_day_counter, bool include_first_swaplet,
                     Handle<YieldTermStructure> curve, CalibrationErrorType error_type,
                     VolatilityType volatility_type, double shift)
    : CalibrationHelperBase(checked_inputs(length, std::move(volatility), volatility_type, shift), error_type,
                            volatility_type, shift),
      length_(length),
      fixed_leg_tenor_(Period::from_frequency(fixed_leg_frequency)),
      index_(std::move(index)),
      curve_(std::move(curve)),
      fixed_leg_day_counter_(std::move(fixed_leg_day_counter)),
      include_first_swaplet_(include_first_swaplet) {
    KS_STOP_UNLESS(index_ != nullptr, "a cap helper needs an index");
    settings_ = index_->settings();
    index_->observable().register_observer(observer());
    curve_.register_observer(observer());
    // The cap is built once here so that construction itself throws when the cap cannot be built.
    perform_calculations();
}

std::shared_ptr<CapFloor> CapHelper::perform_calculations() const {
    const Period tenor = index_->tenor();
    const Calendar& calendar = index_->fixing_calendar();
    const BusinessDayConvention convention = index_->business_day_convention();
    const Date reference = curve_.current_link()->reference_date();
    // Leaving out the first caplet moves the start one tenor later. With a 6M tenor, the legs
    // start 6M after the reference date.
    const Date start = include_first_swaplet_ ? reference : reference + tenor;
    const Date end = reference + length_;

    const Schedule floating_schedule(start, end, tenor, calendar, convention, convention, DateGeneration::Forward,
                                     false);
    // Unit notional and zero fixing days make each fixing fall on its accrual start date, and the
    // cap's NPV is per unit notional.
    CapFloorLeg floating = IborLeg(floating_schedule, index_)
                               .with_notional(1.0)
                               .with_payment_adjustment(convention)
                               .with_fixing_days(0u)
                               .build();
    const Schedule fixed_schedule(start, end, fixed_leg_tenor_, calendar, BusinessDayConvention::Unadjusted,
                                  BusinessDayConvention::Unadjusted, DateGeneration::Forward, false);
    // Any fixed rate gives the at-the-money one through the fixed leg's BPS.
    constexpr double fixed_rate = 0.04;
    Leg fixed = FixedRateLeg::into_leg(FixedRateLeg(fixed_schedule)
                                           .with_notional(1.0)
                                           .with_coupon_rate(fixed_rate, fixed_leg_day_counter_,
                                                             Compounding::Simple, Frequency::Annual)
                                           .with_payment_adjustment(convention)
                                           .build());

    // Paying the floating leg, receiving the fixed one.
    const std::shared_ptr<Swap> swap = Swap::from_two_legs(IborLeg::into_leg(floating), std::move(fixed), settings_);
    swap->set_pricing_engine(
        std::make_shared<DiscountingSwapEngine>(curve_, std::nullopt, std::nullopt, std::nullopt, settings_));
    const double npv = swap->npv();
    const double bps = swap->leg_bps(1);
    // Dividing the NPV by -bps/0.0001 and adding the fixed rate gives the rate at which the swap
    // is worth zero. With bps 4.5e-4 and npv -0.045, -0.045 / -4.5 = 0.01, and 0.01 + 0.04 = 0.05.
    const double at_the_money = npv / (bps / -0.0001) + fixed_rate;

    // The at-the-money rate is the only cap strike, and no floor rates are given.
    auto cap = std::make_shared<CapFloor>(CapFloorType::Cap, std::move(floating), std::vector<double>{at_the_money},
                                          std::vector<double>{}, settings_);
    if (pricing_engine()) cap->set_pricing_engine(pricing_engine());
    // The cap is kept only after the build succeeds, so a failed rebuild leaves the previous cap
    // in place.
    cap_ = cap;
    return cap;
}

double CapHelper::black_price(double volatility) const {
    KS_REQUIRE(std::isfinite(volatility) && volatility >= 0.0, "cap volatility must be finite and non-negative");
    // The rebuild installs the model engine, which is then replaced by the flat-volatility one.
    const std::shared_ptr<CapFloor> cap = perform_calculations();
    QuoteHandle quote = quote_handle_from_value(volatility);
    std::shared_ptr<PricingEngine> engine;
    if (volatility_type() == VolatilityType::Normal)
        engine = BachelierCapFloorEngine::with_flat_vol(curve_, std::move(quote), DayCounter::actual365_fixed(),
                                                        settings_);
    else
        engine = BlackCapFloorEngine::with_flat_vol(curve_, std::move(quote), DayCounter::actual365_fixed(), shift(),
                                                    settings_);
    cap->set_pricing_engine(std::move(engine));
    // The model engine goes back on the cap however the valuation ends.
    double npv = 0.0;
    try {
        npv = cap->npv();
    } catch (...) {
        if (pricing_engine()) cap->set_pricing_engine(pricing_engine());
        throw;
    }
    if (pricing_engine()) cap->set_pricing_engine(pricing_engine());
    return npv;
}

double CapHelper::model_value() const {
    const std::shared_ptr<CapFloor> cap = perform_calculations();
    KS_REQUIRE(pricing_engine() != nullptr, "no model pricing engine set on the cap helper");
    cap->set_pricing_engine(pricing_engine());
    return cap->npv();
}

std::vector<double> CapHelper::mandatory_times() const {
    const std::shared_ptr<CapFloor> cap = perform_calculations();
    CapFloorArguments arguments;
    cap->setup_arguments(arguments);
    const std::shared_ptr<YieldTermStructure> curve = curve_.current_link();
    // Times are measured on the curve's own day counter from its reference date, the same date the
    // cap's schedule started from.
    return DiscretizedCapFloor(arguments, curve->reference_date(), curve->day_counter()).mandatory_times();
}

}  // namespace kestrone
