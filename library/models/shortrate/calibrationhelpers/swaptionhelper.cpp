/*
 * Builds and prices the swaption behind one calibration quote. `perform_calculations` takes its
 * dates from the curve's reference date and the index's calendar and convention. It reads the fair
 * rate from a receiver swap, then builds the chosen swap into a physically settled European
 * swaption, kept in `swaption_`. `black_price` rebuilds that swaption and values it under a flat
 * volatility. `model_value` reuses the kept swaption under the model engine held by the base
 * class.
 */
#include "models/shortrate/calibrationhelpers/swaptionhelper.hpp"

#include <utility>

#include "errors.hpp"
#include "exercise.hpp"
#include "instruments/vanillaswap.hpp"
#include "pricingengines/swap/discountingswapengine.hpp"
#include "pricingengines/swaption/blackswaptionengine.hpp"
#include "quotes/simplequote.hpp"
#include "time/schedule.hpp"

namespace kestrone {

SwaptionHelper::SwaptionHelper(Period maturity, Period length, QuoteHandle volatility,
                               std::shared_ptr<IborIndex> index, Period fixed_leg_tenor,
                               DayCounter fixed_leg_day_counter, DayCounter floating_leg_day_counter,
                               Handle<YieldTermStructure> curve, CalibrationErrorType error_type,
                               std::optional<double> strike, double nominal, VolatilityType volatility_type,
                               double shift, std::optional<std::int32_t> settlement_days)
    : CalibrationHelperBase(std::move(volatility), error_type, volatility_type, shift),
      maturity_(maturity),
      length_(length),
      fixed_leg_tenor_(fixed_leg_tenor),
      index_(std::move(index)),
      curve_(std::move(curve)),
      fixed_leg_day_counter_(std::move(fixed_leg_day_counter)),
      floating_leg_day_counter_(std::move(floating_leg_day_counter)),
      strike_(strike),
      settlement_days_(settlement_days),
      nominal_(nominal) {
    // The index supplies settings, calendar, conventions and tenor to every later step, so a null
    // index is refused before anything reads it.
    KS_STOP_UNLESS(index_ != nullptr, "a swaption helper needs an index");
    settings_ = index_->settings();
    // Registering with both the index and the curve handle lets a change to either reach the
    // helper's observer.
    index_->observable().register_observer(observer());
    curve_.register_observer(observer());
}

std::shared_ptr<Swaption> SwaptionHelper::perform_calculations() const {
    const Calendar& calendar = index_->fixing_calendar();
    const BusinessDayConvention convention = index_->business_day_convention();
    // Every date hangs off the curve's reference date, so a relinked curve moves the whole
    // swaption.
    const Date reference = curve_.current_link()->reference_date();
    const Date exercise = calendar.advance(reference, maturity_, convention, false);
    // With settlement days given, the start is the exercise date advanced by the index's fixing
    // days; otherwise it is the index's value date of the exercise date rolled Following.
    const Date start = settlement_days_
                           ? calendar.advance(exercise, index_->fixing_days(), TimeUnit::Days, convention)
                           : index_->value_date(calendar.adjust(exercise, BusinessDayConvention::Following));
    const Date end = calendar.advance(start, length_, convention, false);

    const Schedule fixed_schedule(start, end, fixed_leg_tenor_, calendar, convention, convention,
                                  DateGeneration::Forward, false);
    const Schedule floating_schedule(start, end, index_->tenor(), calendar, convention, convention,
                                     DateGeneration::Forward, false);
    const auto swap_engine =
        std::make_shared<DiscountingSwapEngine>(curve_, std::nullopt, std::nullopt, std::nullopt, settings_);

    const auto make_swap = [&](SwapType type, double fixed_rate) {
        std::shared_ptr<FixedVsFloatingSwap> swap =
            VanillaSwap(type, nominal_, fixed_schedule, fixed_rate, fixed_leg_day_counter_, floating_schedule,
                        index_, 0.0, floating_leg_day_counter_, std::nullopt, settings_)
                .into_fixed_vs_floating();
        swap->set_pricing_engine(swap_engine);
        return swap;
    };
    // The fair rate does not depend on the fixed rate, so a zero-rate receiver swap serves only to
    // read it.
    const double fair_rate = make_swap(SwapType::Receiver, 0.0)->fair_rate();

    double fixed_rate = fair_rate;
    SwapType type = SwapType::Receiver;
    // Example: with a fair rate of 3%, a 4% strike gives a payer at 4%, a 2% strike a receiver at
    // 2%, and no strike a receiver at 3%.
    if (strike_) {
        fixed_rate = *strike_;
        if (fair_rate < fixed_rate) type = SwapType::Payer;
    }
    auto swaption = std::make_shared<Swaption>(make_swap(type, fixed_rate), std::make_shared<EuropeanExercise>(exercise),
                                               SettlementType::Physical, SettlementMethod::PhysicalOTC, settings_);
    // `swaption_` is mutable, so this const method can replace the kept swaption that
    // `model_value` reuses.
    swaption_ = swaption;
    return swaption;
}

double SwaptionHelper::black_price(double volatility) const {
    // Each call rebuilds, so the market price follows the current curve and also replaces the
    // swaption `model_value` reads.
    const std::shared_ptr<Swaption> swaption = perform_calculations();
    QuoteHandle quote = quote_handle_from_value(volatility);
    std::shared_ptr<PricingEngine> engine;
    if (volatility_type() == VolatilityType::Normal)
        engine = BachelierSwaptionEngine::with_flat_vol(curve_, std::move(quote), DayCounter::actual365_fixed(),
                                                        shift(), CashAnnuityModel::DiscountCurve, settings_);
    else
        engine = BlackSwaptionEngine::with_flat_vol(curve_, std::move(quote), DayCounter::actual365_fixed(), shift(),
                                                    CashAnnuityModel::DiscountCurve, settings_);
    swaption->set_pricing_engine(std::move(engine));
    const double npv = swaption->npv();
    // The model engine is put back only after `npv` returns; a throwing valuation leaves the Black
    // or Bachelier engine installed.
    if (pricing_engine()) swaption->set_pricing_engine(pricing_engine());
    return npv;
}

double SwaptionHelper::model_value() const {
    // Dates and rates stay as of the last build; only the first call, with nothing kept, builds.
    const std::shared_ptr<Swaption> swaption = swaption_ ? swaption_ : perform_calculations();
    KS_REQUIRE(pricing_engine() != nullptr, "no model pricing engine set on the swaption helper");
    swaption->set_pricing_engine(pricing_engine());
    return swaption->npv();
}

}  // namespace kestrone
