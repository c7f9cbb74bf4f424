#include "cashflows/couponpricer.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "cashflows/floatingratecoupon.hpp"
#include "errors.hpp"
#include "indexes/interestrateindex.hpp"
#include "pricingengines/blackformula.hpp"
#include "termstructures/volatility/optionlet/optionletvolatilitystructure.hpp"

namespace kestrone {

IborCouponPricer::IborCouponPricer()
    : observable_(std::make_shared<Observable>()), link_observer_(CallbackObserver::forwarding(observable_)) {
    // The empty handle is shareable: linking a copy of it changes what the
    // pricer prices on, so its observers must hear of that too.
    optionlet_volatility_.register_observer(link_observer_);
}

IborCouponPricer::~IborCouponPricer() = default;

void IborCouponPricer::set_optionlet_volatility(Handle<OptionletVolatilityStructure> volatility) {
    optionlet_volatility_.unregister_observer(*link_observer_);
    optionlet_volatility_ = std::move(volatility);
    optionlet_volatility_.register_observer(link_observer_);
    observable_->notify();
}

void IborCouponPricer::initialize(const FloatingRateCoupon& coupon) {
    gearing_ = coupon.gearing();
    spread_ = coupon.spread();
    is_in_arrears_ = coupon.is_in_arrears();
    fixing_anchor_ = coupon.fixing_anchor();
    fixing_days_ = coupon.fixing_days();
    fixing_convention_ = coupon.fixing_convention();
    // A pricer serves one coupon over and over: the index link is rewritten
    // (with its reference-count traffic) only when the coupon changes.
    if (index_ != coupon.index()) index_ = coupon.index();
    evaluation_date_ = index_->settings()->evaluation_date();
    fixing_date_.reset();
    captured_fixing_.reset();
    captured_ = true;
}

std::optional<Date> IborCouponPricer::fixing_date() const {
    if (!captured_) return std::nullopt;
    return captured_fixing_date();
}

Date IborCouponPricer::captured_fixing_date() const {
    KS_REQUIRE(captured_, "pricer not initialized: no coupon captured");
    if (!fixing_date_)
        fixing_date_ = FloatingRateCoupon::fixing_date_from(index_->fixing_calendar(), fixing_anchor_, fixing_days_,
                                                            fixing_convention_);
    return *fixing_date_;
}

double IborCouponPricer::captured_fixing() const {
    if (!captured_fixing_) captured_fixing_ = index_->fixing(captured_fixing_date());
    return *captured_fixing_;
}

double IborCouponPricer::swaplet_rate() const {
    KS_REQUIRE(captured_, "pricer not initialized: no coupon captured");
    return swaplet_rate_for(FixingResult::of([this] { return captured_fixing(); }));
}

double IborCouponPricer::swaplet_rate_for(const FixingResult& fixing) const {
    KS_REQUIRE(!is_in_arrears_, "in-arrears convexity adjustment is not supported");
    return gearing_ * fixing.value() + spread_;
}

double IborCouponPricer::caplet_rate(double effective_cap, const FixingResult& fixing) const {
    const double forward = fixing.value();
    return gearing_ * optionlet(OptionType::Call, effective_cap, forward);
}

double IborCouponPricer::floorlet_rate(double effective_floor, const FixingResult& fixing) const {
    const double forward = fixing.value();
    return gearing_ * optionlet(OptionType::Put, effective_floor, forward);
}

double IborCouponPricer::optionlet(OptionType type, double strike, double forward) const {
    const Date fixing = captured_fixing_date();
    KS_REQUIRE(evaluation_date_.has_value(), "no evaluation date set: a caplet needs a reference date");
    const double w = option_sign(type);
    // A fixed rate: the payoff is known. Adding +0 turns the -0 that the sign
    // makes of an at-the-money floorlet into +0 (NaN passes through).
    if (fixing <= *evaluation_date_) return std::max(w * (forward - strike), 0.0) + 0.0;
    KS_REQUIRE(!optionlet_volatility_.is_empty(), "missing optionlet volatility");
    const std::shared_ptr<OptionletVolatilityStructure> volatility = optionlet_volatility_.current_link();
    // The variance is the volatility squared: a negative volatility would
    // price as its absolute value.
    const double sigma = volatility->volatility_date(fixing, strike, false);
    const bool normal = volatility->volatility_type() == VolatilityType::Normal;
    KS_REQUIRE(std::isfinite(sigma) && sigma >= 0.0, "{} volatility must be finite and non-negative",
               normal ? "normal" : "lognormal");
    const double std_dev = std::sqrt(sigma * sigma * volatility->time_from_reference(fixing));
    // Undiscounted: the coupon's own discounting applies to the rate.
    if (normal) return bachelier_black_formula(type, strike, forward, std_dev, 1.0);
    return black_formula(type, strike, forward, std_dev, 1.0, volatility->displacement());
}

}  // namespace kestrone
