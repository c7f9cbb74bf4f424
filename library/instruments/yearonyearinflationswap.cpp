/*
 * Builds the year-on-year swap's two legs, passes them to `Swap` with payer flags chosen by the
 * swap type, and then records the construction terms on the new object. After each valuation,
 * `fetch_results` derives the fair rate and spread from the swap results. Expiry clears both
 * values, so their accessors then throw "result not available".
 */
#include "instruments/yearonyearinflationswap.hpp"

#include <utility>
#include <vector>

#include "cashflows/fixedrateleg.hpp"
#include "cashflows/yoyinflationleg.hpp"
#include "errors.hpp"

namespace kestrone {

std::shared_ptr<YearOnYearInflationSwap> YearOnYearInflationSwap::make(
    SwapType type, double nominal, Schedule fixed_schedule, double fixed_rate, DayCounter fixed_day_count,
    Schedule yoy_schedule, std::shared_ptr<YoYInflationIndex> index, Period observation_lag,
    CpiInterpolationType interpolation, double spread, DayCounter yoy_day_count, Calendar payment_calendar,
    BusinessDayConvention payment_convention, std::shared_ptr<Settings> settings) {
    // Checked before either leg is built, since the year-on-year leg builder is handed the index.
    KS_STOP_UNLESS(index != nullptr, "a year-on-year inflation swap needs an index");
    // The fixed leg's builder pays on its schedule's calendar.
    Leg fixed_leg = FixedRateLeg::into_leg(FixedRateLeg(fixed_schedule)
                                               .with_notional(nominal)
                                               .with_coupon_rate(fixed_rate, fixed_day_count, Compounding::Simple,
                                                                 Frequency::Annual)
                                               .with_payment_adjustment(payment_convention)
                                               .build());
    // Only this leg uses `payment_calendar`; the fixed leg above pays on its schedule's calendar.
    Leg yoy_leg = YoYInflationLeg(yoy_schedule, payment_calendar, index, observation_lag, interpolation)
                      .with_notional(nominal)
                      .with_payment_day_counter(yoy_day_count)
                      .with_payment_adjustment(payment_convention)
                      .with_spread(spread)
                      .build();
    // `Private` is a private type, so only code inside this class can name it and call the
    // constructor. The remaining terms are set here, before the pointer leaves `make`.
    auto swap = std::make_shared<YearOnYearInflationSwap>(Private{}, std::move(fixed_leg), std::move(yoy_leg), type,
                                                          std::move(settings));
    swap->nominal_ = nominal;
    swap->fixed_rate_ = fixed_rate;
    swap->spread_ = spread;
    swap->fixed_schedule_ = std::move(fixed_schedule);
    swap->yoy_schedule_ = std::move(yoy_schedule);
    swap->index_ = std::move(index);
    swap->observation_lag_ = observation_lag;
    swap->interpolation_ = interpolation;
    swap->fixed_day_count_ = std::move(fixed_day_count);
    swap->yoy_day_count_ = std::move(yoy_day_count);
    swap->payment_calendar_ = std::move(payment_calendar);
    swap->payment_convention_ = payment_convention;
    return swap;
}

// A `Payer` swap pays leg 0 (fixed) and receives leg 1; any other type flips both flags.
YearOnYearInflationSwap::YearOnYearInflationSwap(Private, Leg fixed_leg, Leg yoy_leg, SwapType type,
                                                 std::shared_ptr<Settings> settings)
    : Swap({std::move(fixed_leg), std::move(yoy_leg)},
           type == SwapType::Payer ? std::vector<bool>{true, false} : std::vector<bool>{false, true},
           std::move(settings)),
      type_(type) {}

// The value is absent after an expired valuation, or when `fair_rate_and_spread` gave none.
double YearOnYearInflationSwap::fair_rate() const {
    calculate();
    KS_REQUIRE(fair_rate_.has_value(), "result not available");
    return *fair_rate_;
}

double YearOnYearInflationSwap::fair_spread() const {
    calculate();
    KS_REQUIRE(fair_spread_.has_value(), "result not available");
    return *fair_spread_;
}

void YearOnYearInflationSwap::fetch_results(const PricingEngineResults& results) const {
    const SwapResults& block = result_block<SwapResults>(results);
    // Cleared before the base results are fetched, so a throw there leaves no fair values from an
    // earlier valuation.
    fair_rate_.reset();
    fair_spread_.reset();
    Swap::fetch_results(block);
    // Uses the contractual rate and spread that `make` stored, so a swap built some other way
    // would derive from the 0.0 defaults.
    const FairRateAndSpread fair = fair_rate_and_spread(block, fixed_rate_, spread_);
    fair_rate_ = fair.rate;
    fair_spread_ = fair.spread;
}

void YearOnYearInflationSwap::setup_expired() const {
    Swap::setup_expired();
    fair_rate_.reset();
    fair_spread_.reset();
}

}  // namespace kestrone
