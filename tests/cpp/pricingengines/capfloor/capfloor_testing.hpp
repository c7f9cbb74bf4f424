#pragma once
// What the cap/floor engine tests share: a year of quarterly Euribor 3M
// coupons on a flat 3 % curve, and the Black and Bachelier prices and vegas
// written out from the normal distribution, so that the engines are checked
// against the formulas and not against themselves.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "cashflows/iborleg.hpp"
#include "handle.hpp"
#include "indexes/ibor/euribor.hpp"
#include "instruments/capfloor.hpp"
#include "quotes/simplequote.hpp"
#include "settings.hpp"
#include "termstructures/volatility/optionlet/constantoptionletvol.hpp"
#include "termstructures/yields/flatforward.hpp"
#include "time/calendars/target.hpp"
#include "time/schedule.hpp"

namespace kestrone::testing {

inline double normal_cdf(double x) { return 0.5 * std::erfc(-x / std::numbers::sqrt2); }
inline double normal_pdf(double x) { return std::exp(-0.5 * x * x) / std::sqrt(2.0 * std::numbers::pi); }

// w = +1 call, -1 put; s the standard deviation; a the annuity.
inline double black_price(double w, double strike, double forward, double s, double a, double shift = 0.0) {
    const double f = forward + shift;
    const double k = strike + shift;
    if (s == 0.0) return a * std::max(w * (forward - strike), 0.0);
    const double d1 = std::log(f / k) / s + 0.5 * s;
    return w * a * (f * normal_cdf(w * d1) - k * normal_cdf(w * (d1 - s)));
}
inline double black_vega_in_std_dev(double strike, double forward, double s, double a, double shift = 0.0) {
    if (s == 0.0) return 0.0;
    const double d1 = std::log((forward + shift) / (strike + shift)) / s + 0.5 * s;
    return a * (forward + shift) * normal_pdf(d1);
}
inline double bachelier_price(double w, double strike, double forward, double s, double a) {
    const double m = w * (forward - strike);
    if (s == 0.0) return a * std::max(m, 0.0);
    return a * (s * normal_pdf(m / s) + m * normal_cdf(m / s));
}
inline double bachelier_vega_in_std_dev(double strike, double forward, double s, double a) {
    return s == 0.0 ? 0.0 : a * normal_pdf((forward - strike) / s);
}

class CapFloorEngineTest : public ::testing::Test {
  protected:
    static inline const Date today{15, 1, 2024};  // a Monday
    // The first coupon fixes today, the others on 15 Apr, 15 Jul, 15 Oct 2024.
    static inline const std::vector<Date> leg_dates = {Date(17, 1, 2024), Date(17, 4, 2024), Date(17, 7, 2024),
                                                       Date(17, 10, 2024), Date(17, 1, 2025)};

    CapFloorEngineTest() { settings->set_evaluation_date(today); }

    CapFloorLeg leg(double nominal = 1e6, double gearing = 1.0, double spread = 0.0) const {
        return IborLeg(Schedule(leg_dates), euribor)
            .with_notional(nominal)
            .with_gearing(gearing)
            .with_spread(spread)
            .build();
    }
    Handle<OptionletVolatilityStructure> surface(double volatility,
                                                 VolatilityType type = VolatilityType::ShiftedLognormal,
                                                 double displacement = 0.0) const {
        return Handle<OptionletVolatilityStructure>(std::make_shared<ConstantOptionletVolatility>(
            today, calendars::target(), BusinessDayConvention::Following, volatility, DayCounter::actual365_fixed(),
            type, displacement));
    }

    // The hand-written inputs of one coupon.
    struct CouponInputs {
        double annuity;  // D N g tau
        double forward;  // on the index fixing
        double sqrt_t;   // from today, Actual/365 (Fixed); 0 once fixed
    };
    CouponInputs inputs(const IborCoupon& coupon) const {
        const double days_to_payment = static_cast<double>(coupon.date().serial_number() - today.serial_number());
        const double accrual_days = static_cast<double>(coupon.accrual_end_date().serial_number() -
                                                        coupon.accrual_start_date().serial_number());
        const double discount = std::exp(-0.03 * days_to_payment / 365.0);
        const double days_to_fixing =
            static_cast<double>(coupon.fixing_date().serial_number() - today.serial_number());
        return {discount * coupon.nominal() * coupon.gearing() * accrual_days / 360.0, coupon.index_fixing(),
                std::sqrt(std::max(days_to_fixing, 0.0) / 365.0)};
    }

    static const std::vector<double>& optionlet_prices(const CapFloor& cap) {
        return *additional_result<std::vector<double>>(cap.additional_results(), "optionletsPrice");
    }
    static double vega(const CapFloor& cap) { return *additional_result<double>(cap.additional_results(), "vega"); }

    std::shared_ptr<Settings> settings = std::make_shared<Settings>();
    Handle<YieldTermStructure> discount{std::make_shared<FlatForward>(today, 0.03, DayCounter::actual365_fixed())};
    std::shared_ptr<IborIndex> euribor = Euribor::three_months(discount, settings);
};

}  // namespace kestrone::testing
