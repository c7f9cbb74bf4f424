/*
 * Builds the cap or floor behind each year-on-year optionlet helper and reprices it for the
 * bootstrap. `make` assembles the instrument, and the constructor takes the helper's date range
 * from its coupon leg. During a fit, `set_term_structure` points the shared volatility handle at
 * the curve, and `implied_quote` then reprices the instrument through it.
 */
#include "termstructures/volatility/inflation/yoyoptionlethelpers.hpp"

#include <utility>

#include "errors.hpp"
#include "instruments/makeyoyinflationcapfloor.hpp"

namespace kestrone {

std::shared_ptr<YoYOptionletHelper> YoYOptionletHelper::make(
    QuoteHandle quote, double notional, CapFloorType type, Period observation_lag, DayCounter day_counter,
    Calendar calendar, std::uint32_t fixing_days, std::shared_ptr<YoYInflationIndex> index,
    CpiInterpolationType interpolation, double strike, std::int32_t length,
    std::shared_ptr<YoYInflationCapFloorEngine> engine, YoYOptionletVolatilityHandle volatility,
    std::shared_ptr<Settings> settings) {
    // The builder takes a signed 32-bit count, so values above 2147483647 are refused rather than
    // wrapped negative by the cast below.
    KS_REQUIRE(fixing_days <= 2147483647u, "fixing days ({}) overflow Integer", fixing_days);
    std::shared_ptr<YoYInflationCapFloor> instrument =
        MakeYoYInflationCapFloor(type, std::move(index), length, std::move(calendar), observation_lag,
                                 interpolation, std::move(settings))
            .with_nominal(notional)
            .with_fixing_days(static_cast<std::int32_t>(fixing_days))
            .with_payment_day_counter(std::move(day_counter))
            .with_strike(strike)
            .with_pricing_engine(std::move(engine))
            .build();
    return std::make_shared<YoYOptionletHelper>(Private{}, std::move(quote), std::move(instrument),
                                                std::move(volatility));
}

YoYOptionletHelper::YoYOptionletHelper(Private, QuoteHandle quote, std::shared_ptr<YoYInflationCapFloor> instrument,
                                       YoYOptionletVolatilityHandle volatility)
    : BootstrapHelper(BootstrapHelperBase::with_fixed_dates(std::move(quote))),
      instrument_(std::move(instrument)),
      volatility_(std::move(volatility)) {
    const YoYInflationCouponLeg& coupons = instrument_->coupons();
    KS_STOP_UNLESS(!coupons.empty(), "the leg is non-empty");
    // The earliest date is the first coupon's fixing; the latest, which sets the pillar, is the
    // last coupon's fixing.
    mutable_base().set_earliest_date(coupons.front()->fixing_date());
    mutable_base().set_latest_date(coupons.back()->fixing_date());
}

double YoYOptionletHelper::implied_quote() const {
    // The flag blocks recursive pricing; the Release guard clears it on every exit, including when
    // recalculate or npv throws.
    KS_STOP_UNLESS(!in_use_, "a year-on-year optionlet helper is not re-entered while it prices");
    in_use_ = true;
    struct Release {
        bool& flag;
        ~Release() { flag = false; }
    } release{in_use_};
    instrument_->recalculate();
    return instrument_->npv();
}

void YoYOptionletHelper::set_term_structure(const std::shared_ptr<YoYOptionletVolatilitySurface>& curve) {
    // The link is weak, so the handle does not keep alive a curve that the helper itself refers to
    // only weakly.
    volatility_.link_to_weak(curve);
    BootstrapHelper::set_term_structure(curve);
}

}  // namespace kestrone
