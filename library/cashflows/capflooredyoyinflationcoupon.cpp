/*
 * Builds the bounded coupon around its underlying coupon and decides, once at construction, which
 * stored level bounds the fixing from above and which from below. The rate is then the underlying
 * rate adjusted by optionlets from the underlying coupon's pricer.
 */
#include "cashflows/capflooredyoyinflationcoupon.hpp"

#include <utility>

#include "errors.hpp"

namespace kestrone {

CappedFlooredYoYInflationCoupon::CappedFlooredYoYInflationCoupon(std::shared_ptr<YoYInflationCoupon> underlying,
                                                                 std::optional<double> cap,
                                                                 std::optional<double> floor)
    : Coupon(underlying->base()), underlying_(std::move(underlying)) {
    if (cap && floor) KS_REQUIRE(*cap >= *floor, "cap level ({}) less than floor level ({})", *cap, *floor);
    // A gearing that is not positive (NaN included) turns a bound on the
    // rate into the opposite bound on the fixing.
    const bool swapped = !(underlying_->gearing() > 0.0);
    // For example, with gearing -2 a requested floor of 0.01 is stored as `cap_`, so `is_capped()`
    // reports it and `effective_cap()` divides by the negative gearing.
    const std::optional<double>& upper = swapped ? floor : cap;
    const std::optional<double>& lower = swapped ? cap : floor;
    is_capped_ = upper.has_value();
    is_floored_ = lower.has_value();
    // An absent level is stored as 0, so only the flags, not the levels, tell whether a bound
    // applies.
    cap_ = upper.value_or(0.0);
    floor_ = lower.value_or(0.0);
}

double CappedFlooredYoYInflationCoupon::rate() const {
    double r = underlying_->rate();
    // Without bounds the pricer is never asked, so an underlying without a pricer still gives its
    // rate here.
    if (!is_capped_ && !is_floored_) return r;
    const std::shared_ptr<YoYCouponPricer>& pricer = underlying_->pricer();
    KS_REQUIRE(pricer != nullptr, "pricer not set");
    if (is_floored_) r += pricer->floorlet_rate(effective_floor());
    if (is_capped_) r -= pricer->caplet_rate(effective_cap());
    return r;
}

double CappedFlooredYoYInflationCoupon::accrued_amount(Date date) const {
    // Outside the accrual the amount is 0; inside, the bounded rate is applied over the part of
    // the period accrued so far.
    if (!accrues_at(date)) return 0.0;
    return nominal() * rate() * accrued_period(date);
}

}  // namespace kestrone
