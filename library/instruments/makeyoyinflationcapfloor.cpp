/*
 * Stores the cap or floor's settings in a builder whose setters overwrite one field each, and does
 * all derivation in build. Build fixes the start date, generates the annual schedule and builds
 * the year-on-year coupons through YoYInflationLeg with the payment day counter, adjustment and
 * nominal. It then trims the coupons, settles the single strike from the given value or the curve,
 * and only then creates the instrument and attaches any engine.
 */
#include "instruments/makeyoyinflationcapfloor.hpp"

#include <utility>
#include <vector>

#include "cashflows/yoyinflationleg.hpp"
#include "errors.hpp"
#include "time/dategeneration.hpp"
#include "time/schedule.hpp"

namespace kestrone {

MakeYoYInflationCapFloor::MakeYoYInflationCapFloor(CapFloorType type, std::shared_ptr<YoYInflationIndex> index,
                                                   std::int32_t length, Calendar calendar, Period observation_lag,
                                                   CpiInterpolationType interpolation,
                                                   std::shared_ptr<Settings> settings)
    : observation_lag_(observation_lag),
      index_(std::move(index)),
      calendar_(std::move(calendar)),
      payment_day_counter_(DayCounter::thirty360(Thirty360Convention::BondBasis)),
      settings_(std::move(settings)),
      length_(length),
      interpolation_(interpolation),
      type_(type) {}

MakeYoYInflationCapFloor& MakeYoYInflationCapFloor::with_strike(double strike) {
    strike_ = strike;
    return *this;
}

MakeYoYInflationCapFloor& MakeYoYInflationCapFloor::with_at_the_money(Handle<YieldTermStructure> curve) {
    at_the_money_ = std::move(curve);
    return *this;
}

MakeYoYInflationCapFloor& MakeYoYInflationCapFloor::with_pricing_engine(std::shared_ptr<PricingEngine> engine) {
    pricing_engine_ = std::move(engine);
    return *this;
}

MakeYoYInflationCapFloor& MakeYoYInflationCapFloor::with_payment_day_counter(DayCounter day_counter) {
    payment_day_counter_ = std::move(day_counter);
    return *this;
}

MakeYoYInflationCapFloor& MakeYoYInflationCapFloor::with_nominal(double nominal) {
    nominal_ = nominal;
    return *this;
}

MakeYoYInflationCapFloor& MakeYoYInflationCapFloor::with_fixing_days(std::int32_t fixing_days) {
    fixing_days_ = fixing_days;
    return *this;
}

MakeYoYInflationCapFloor& MakeYoYInflationCapFloor::with_effective_date(Date effective_date) {
    effective_date_ = effective_date;
    return *this;
}

MakeYoYInflationCapFloor& MakeYoYInflationCapFloor::with_first_caplet_excluded(bool excluded) {
    first_caplet_excluded_ = excluded;
    return *this;
}

MakeYoYInflationCapFloor& MakeYoYInflationCapFloor::with_as_optionlet(bool as_optionlet) {
    as_optionlet_ = as_optionlet;
    return *this;
}

MakeYoYInflationCapFloor& MakeYoYInflationCapFloor::with_forward_start(Period forward_start) {
    forward_start_ = forward_start;
    return *this;
}

MakeYoYInflationCapFloor& MakeYoYInflationCapFloor::with_payment_adjustment(BusinessDayConvention convention) {
    payment_adjustment_ = convention;
    return *this;
}

std::shared_ptr<YoYInflationCapFloor> MakeYoYInflationCapFloor::build() const {
    Date start;
    if (effective_date_) {
        start = *effective_date_;
    } else {
        const std::optional<Date> today = settings_->evaluation_date();
        KS_REQUIRE(today.has_value(),
                   "no evaluation date set: MakeYoYInflationCapFloor needs a reference date to derive the start date");
        // Today is not rolled before the spot step. The forward start is then added by plain date
        // arithmetic, so the start may fall on a holiday, and the unadjusted schedule keeps it
        // there.
        const Date spot = calendar_.advance(*today, fixing_days_, TimeUnit::Days, BusinessDayConvention::Following);
        start = spot + forward_start_;
    }
    // The end is a whole number of years after the start, unadjusted: a start on 15 Mar with
    // length 5 ends on 15 Mar five years later, giving five annual periods.
    const Date end = calendar_.advance(start, length_, TimeUnit::Years, BusinessDayConvention::Unadjusted);
    const Schedule schedule(start, end, Period(1, TimeUnit::Years), calendar_, BusinessDayConvention::Unadjusted,
                            BusinessDayConvention::Unadjusted, DateGeneration::Forward, false);
    YoYInflationCouponLeg coupons = YoYInflationLeg(schedule, calendar_, index_, observation_lag_, interpolation_)
                                        .with_payment_day_counter(payment_day_counter_)
                                        .with_payment_adjustment(payment_adjustment_)
                                        .with_notional(nominal_)
                                        .coupons();
    // With length 5, excluding the first coupon leaves four, and as_optionlet then keeps only the
    // fifth. With length 1 and the first excluded nothing remains, and creating the instrument
    // fails with no coupons.
    if (first_caplet_excluded_ && !coupons.empty()) coupons.erase(coupons.begin());
    // The size check leaves a single remaining coupon untouched and skips an empty leg.
    if (as_optionlet_ && coupons.size() > 1) coupons.erase(coupons.begin(), coupons.end() - 1);

    // Exactly one strike source is accepted: both set, or neither set, fails below.
    const bool linked = !at_the_money_.is_empty();
    double strike;
    if (strike_) {
        KS_REQUIRE(!linked, "explicit strike and ATM curve both given");
        strike = *strike_;
    } else {
        KS_REQUIRE(linked, "no strike and no ATM curve given");
        // The curve is read from the handle now, so the strike is fixed at build and does not
        // follow a later relink.
        const std::shared_ptr<YieldTermStructure> curve = at_the_money_.current_link();
        strike = yoy_leg_atm_rate(coupons, *curve, *settings_);
    }

    std::shared_ptr<YoYInflationCapFloor> instrument =
        YoYInflationCapFloor::with_strikes(type_, std::move(coupons), {strike}, settings_);
    if (pricing_engine_) instrument->set_pricing_engine(pricing_engine_);
    return instrument;
}

}  // namespace kestrone
