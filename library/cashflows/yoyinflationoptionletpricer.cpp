/*
 * Implements the optionlet pricer: a switch choosing the price formula by distribution, three
 * factories differing only in that distribution, an initialize that adds the coupon's fixing date
 * and a forecast flag to the shared capture, and optionlet_rate, which combines captured fixing,
 * flag and surface. The pricer relays notifications of its volatility and nominal curve handles
 * through its own observable. initialize must run before optionlet_rate, whose result the header's
 * caplet and floorlet rates scale by the captured gearing.
 */
#include "cashflows/yoyinflationoptionletpricer.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "errors.hpp"
#include "pricingengines/blackformula.hpp"

namespace kestrone {

// Black and UnitDisplaced differ only in the displacement passed to black_formula, 0 or 1.
double yoy_optionlet_price(YoYOptionletDistribution distribution, OptionType type, double strike, double forward,
                           double std_dev, double discount) {
    switch (distribution) {
        case YoYOptionletDistribution::Black:
            return black_formula(type, strike, forward, std_dev, discount, 0.0);
        case YoYOptionletDistribution::UnitDisplaced:
            return black_formula(type, strike, forward, std_dev, discount, 1.0);
        case YoYOptionletDistribution::Bachelier:
            return bachelier_black_formula(type, strike, forward, std_dev, discount);
    }
    // Reached only by a value outside the three enumerators, since each listed case returns.
    KS_STOP("unknown year-on-year optionlet distribution");
}

YoYInflationOptionletCouponPricer::YoYInflationOptionletCouponPricer(YoYOptionletDistribution distribution,
                                                                     YoYOptionletVolatilityHandle volatility,
                                                                     Handle<YieldTermStructure> nominal_curve)
    : volatility_(std::move(volatility)),
      nominal_curve_(std::move(nominal_curve)),
      observable_(std::make_shared<Observable>()),
      observer_(CallbackObserver::forwarding(observable_)),
      distribution_(distribution) {
    volatility_.register_observer(observer_);
    nominal_curve_.register_observer(observer_);
}

std::shared_ptr<YoYInflationOptionletCouponPricer> YoYInflationOptionletCouponPricer::black(
    YoYOptionletVolatilityHandle volatility, Handle<YieldTermStructure> nominal_curve) {
    return std::make_shared<YoYInflationOptionletCouponPricer>(YoYOptionletDistribution::Black, std::move(volatility),
                                                               std::move(nominal_curve));
}

std::shared_ptr<YoYInflationOptionletCouponPricer> YoYInflationOptionletCouponPricer::unit_displaced(
    YoYOptionletVolatilityHandle volatility, Handle<YieldTermStructure> nominal_curve) {
    return std::make_shared<YoYInflationOptionletCouponPricer>(YoYOptionletDistribution::UnitDisplaced,
                                                               std::move(volatility), std::move(nominal_curve));
}

std::shared_ptr<YoYInflationOptionletCouponPricer> YoYInflationOptionletCouponPricer::bachelier(
    YoYOptionletVolatilityHandle volatility, Handle<YieldTermStructure> nominal_curve) {
    return std::make_shared<YoYInflationOptionletCouponPricer>(YoYOptionletDistribution::Bachelier,
                                                               std::move(volatility), std::move(nominal_curve));
}

void YoYInflationOptionletCouponPricer::initialize(const YoYInflationCoupon& coupon) {
    capture_.capture(coupon, nominal_curve_);
    const Date fixing = coupon.fixing_date();
    fixing_date_ = fixing;
    // Without fixing days, and with the reference period ending with the
    // accrual, the fixing date is the lagged accrual end the coupon reads.
    const Date end = coupon.accrual_end_date();
    // With no fixing days and a reference end equal to the accrual end, say 15 June with a 3-month
    // lag, the fixing date 15 March is reused; with 2 fixing days it would be 13 March, so the
    // lagged date is recomputed as 15 March.
    const Date lagged = coupon.fixing_days() == 0 && coupon.reference_period_end() == end
                            ? fixing
                            : end - coupon.observation_lag();
    // The flag asks the index what the fixing's own reading asked it, so it
    // fails only where the captured fixing failed, which every optionlet
    // reports before the flag counts.
    try {
        forecast_ = yoy_observation_reads_forecast(*coupon.index(), end, lagged, coupon.interpolation());
    } catch (...) {
        forecast_ = true;
    }
}

double YoYInflationOptionletCouponPricer::optionlet_rate(OptionType type, double strike) const {
    if (!fixing_date_) [[unlikely]]
        KS_FAIL("pricer not initialized: no coupon captured");
    if (volatility_.is_empty()) [[unlikely]]
        KS_FAIL("missing optionlet volatility");
    const std::shared_ptr<YoYOptionletVolatilitySurface> surface = volatility_.current_link();
    // The fixing is read before the surface's base date, so a captured fixing error surfaces
    // before any other read of the surface.
    const double forward = capture_.fixing();
    const Date fixing_date = *fixing_date_;
    const Date base = surface->base_date();
    // Volatility counts only when both hold: a forecast fixing dated 13 March against a base date
    // of 1 April gets the intrinsic value. A total variance of 0.0004 gives a standard deviation
    // of 0.02.
    if (forecast_ && fixing_date > base) {
        const double variance = surface->total_variance(fixing_date, strike, Period(0, TimeUnit::Days));
        return yoy_optionlet_price(distribution_, type, strike, forward, std::sqrt(variance), 1.0);
    }
    // Published, or fixed already: the payoff is known.
    return std::max(option_sign(type) * (forward - strike), 0.0);
}

}  // namespace kestrone
