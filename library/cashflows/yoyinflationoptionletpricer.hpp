#pragma once
// The year-on-year coupon pricer that values the optionlets of capped and
// floored year-on-year coupons on an optionlet volatility surface, and the
// one formula switch it shares with the year-on-year cap/floor engine.
//
// The swaplet is captured and rated exactly as by the default pricer. An
// optionlet is priced on the coupon's own index fixing (stored or forecast),
// undiscounted and per unit of accrual: the formula gets a discount of 1
// and the standard deviation √(total variance) read at the coupon's fixing
// date with no further lag (the fixing date already carries the coupon's).
// A fixing read from the index's history (every level it takes published),
// or a fixing date on or before the surface's base date, leaves no variance:
// the value is the intrinsic one. The year-on-year cap/floor engine prices
// its optionlets on the same fixing by the same rule.

#include <memory>
#include <optional>

#include "cashflows/yoyinflationcoupon.hpp"
#include "handle.hpp"
#include "option.hpp"
#include "termstructures/volatility/inflation/mod.hpp"
#include "termstructures/yieldtermstructure.hpp"

namespace kestrone {

enum class YoYOptionletDistribution : std::int32_t {
    // Lognormal rate: Black (1976).
    Black = 0,
    // Lognormal 1 + rate: Black with a displacement of 1, for rates that may
    // go negative.
    UnitDisplaced = 1,
    // Normal rate: Bachelier (1900).
    Bachelier = 2,
};

// The optionlet under `distribution`; the formula's own failures (for
// example a negative strike under Black) pass through.
double yoy_optionlet_price(YoYOptionletDistribution distribution, OptionType type, double strike, double forward,
                           double std_dev, double discount);

class YoYInflationOptionletCouponPricer final : public YoYCouponPricer {
  public:
    // Each observes both handles; never fail.
    static std::shared_ptr<YoYInflationOptionletCouponPricer> black(YoYOptionletVolatilityHandle volatility,
                                                                    Handle<YieldTermStructure> nominal_curve);
    static std::shared_ptr<YoYInflationOptionletCouponPricer> unit_displaced(
        YoYOptionletVolatilityHandle volatility, Handle<YieldTermStructure> nominal_curve);
    static std::shared_ptr<YoYInflationOptionletCouponPricer> bachelier(YoYOptionletVolatilityHandle volatility,
                                                                        Handle<YieldTermStructure> nominal_curve);

    YoYInflationOptionletCouponPricer(YoYOptionletDistribution distribution, YoYOptionletVolatilityHandle volatility,
                                      Handle<YieldTermStructure> nominal_curve);

    Observable& observable() const override { return *observable_; }
    // The default pricer's capture, the coupon's fixing date and whether
    // its fixing reads a forecast; never fails.
    void initialize(const YoYInflationCoupon& coupon) override;
    double swaplet_rate() const override { return capture_.swaplet_rate(); }
    // Needs the nominal curve: "no nominal term structure provided".
    double swaplet_price() const override { return capture_.swaplet_price(); }
    // gearing × the optionlet rate (call at a cap, put at a floor).
    double caplet_rate(double effective_cap) const override {
        return capture_.gearing() * optionlet_rate(OptionType::Call, effective_cap);
    }
    double floorlet_rate(double effective_floor) const override {
        return capture_.gearing() * optionlet_rate(OptionType::Put, effective_floor);
    }

    // The undiscounted optionlet per unit of accrual, before gearing. In
    // this order: "pricer not initialized: no coupon captured", "missing
    // optionlet volatility", the captured fixing's error, the surface's base
    // date, its variance (a forecast fixing only), the formula.
    double optionlet_rate(OptionType type, double strike) const;

    YoYOptionletDistribution distribution() const noexcept { return distribution_; }
    const YoYOptionletVolatilityHandle& volatility() const noexcept { return volatility_; }
    const Handle<YieldTermStructure>& nominal_curve() const noexcept { return nominal_curve_; }

  private:
    YoYSwapletCapture capture_;
    std::optional<Date> fixing_date_;
    // Whether the captured fixing is (partly) a forecast, so still uncertain.
    bool forecast_ = true;
    YoYOptionletVolatilityHandle volatility_;
    Handle<YieldTermStructure> nominal_curve_;
    std::shared_ptr<Observable> observable_;
    std::shared_ptr<CallbackObserver> observer_;
    YoYOptionletDistribution distribution_;
};

}  // namespace kestrone
