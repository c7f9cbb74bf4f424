#pragma once
// Year-on-year inflation coupons and their pricers.
//
// A `YoYInflationCoupon` pays nominal x (gearing x the year-on-year rate a
// `YoYInflationIndex` publishes + spread) x the accrual period. It never
// computes its rate itself: a pricer installed with `set_pricer` captures
// the coupon (`initialize`) and then answers the swaplet rate, so one pricer
// can serve many coupons, each query answering for the coupon that asked.
// Nothing is cached: every rate reads the index again, so a new fixing, a
// moved evaluation date or a relinked curve shows at once.
//
// The index is observed at the accrual end moved back by the observation
// lag (Flat: the rate of that period; Linear: interpolated towards the next
// period's), never at the fixing date, which is reported only.
//
// The coupon observes its index, the evaluation date of the index's
// `Settings` and its pricer, and passes their notifications on to its own
// observers (swaps, caps).
//
// `YoYCouponPricer` is the pricer interface: it carries what every pricer of
// these coupons answers, so that an optionlet pricer on a volatility surface
// and a nominal curve serves the same coupons. `DefaultYoYSwapletPricer`
// rates the swaplet only: it has no volatility (its optionlets fail) and no
// nominal curve (its swaplet price fails).

#include <cstdint>
#include <memory>
#include <optional>

#include "cashflows/coupon.hpp"
#include "cashflows/couponpricer.hpp"
#include "handle.hpp"
#include "indexes/inflationindex.hpp"
#include "termstructures/yieldtermstructure.hpp"
#include "time/daycounter.hpp"
#include "time/period.hpp"

namespace kestrone {

class YoYInflationCoupon;

// Whether the lagged observation of `date` (`lagged` is `date` less the
// observation lag) reads any forecast level of `index`: the level of the
// lagged period, and under Linear away from the start of the date's own
// period also the next one, which is forecast whenever the first is. False
// when every level the reading takes is published, so that its value is
// known. The index's failures (no evaluation date, a frequency without
// periods) pass through.
bool yoy_observation_reads_forecast(const YoYInflationIndex& index, Date date, Date lagged,
                                    CpiInterpolationType interpolation);

class YoYCouponPricer {
  public:
    virtual ~YoYCouponPricer() = default;
    YoYCouponPricer(const YoYCouponPricer&) = delete;
    YoYCouponPricer& operator=(const YoYCouponPricer&) = delete;

    // Notified when the rates the pricer gives may have changed; the coupons
    // that carry the pricer observe it.
    virtual Observable& observable() const = 0;
    // Captures what the later queries need of `coupon`; never fails (a
    // failure to read the coupon is captured and reported by the queries).
    virtual void initialize(const YoYInflationCoupon& coupon) = 0;
    // gearing x fixing + spread of the captured coupon.
    virtual double swaplet_rate() const = 0;
    // The swaplet rate x the accrual period x the nominal curve's discount
    // at the payment date; the coupon's nominal is not applied.
    virtual double swaplet_price() const = 0;
    // The embedded caplet (floorlet) struck at the effective cap (floor), a
    // level of the index fixing, in the units of the coupon rate.
    virtual double caplet_rate(double effective_cap) const = 0;
    virtual double floorlet_rate(double effective_floor) const = 0;

  protected:
    YoYCouponPricer() = default;
};

// What a year-on-year pricer captures of a coupon at `initialize`, and the
// swaplet rate and price it answers from that: gearing, spread, accrual
// period, the index fixing (value or error) and, with a linked nominal
// curve, the discount at the payment date (1 when the payment is not after
// the curve's reference date; value or error). Capturing never throws and,
// on success, never allocates.
class YoYSwapletCapture {
  public:
    void capture(const YoYInflationCoupon& coupon, const Handle<YieldTermStructure>& nominal_curve);

    // "pricer not initialized: no coupon captured" before any capture; the
    // captured fixing error, unchanged.
    double swaplet_rate() const;
    // "no nominal term structure provided" without a discount; then the
    // swaplet rate; then the captured discount error.
    double swaplet_price() const;
    // The captured fixing, with the swaplet rate's failures.
    double fixing() const;

    double gearing() const noexcept { return gearing_; }
    double spread() const noexcept { return spread_; }
    double accrual_period() const noexcept { return accrual_period_; }

  private:
    // Absent until `capture`; the value or the error reading it threw.
    std::optional<FixingResult> fixing_;
    // Absent while there is no nominal curve.
    std::optional<FixingResult> discount_;
    double gearing_ = 0.0;
    double spread_ = 0.0;
    double accrual_period_ = 0.0;
};

class DefaultYoYSwapletPricer final : public YoYCouponPricer {
  public:
    // Nothing captured, gearing, spread and accrual 0, an empty nominal curve
    // handle that nothing can link.
    DefaultYoYSwapletPricer();

    Observable& observable() const override { return *observable_; }
    // Copies gearing, spread and the accrual period and reads the coupon's
    // index fixing (value or error); the discount is captured only from a
    // linked nominal curve, which this pricer never has.
    void initialize(const YoYInflationCoupon& coupon) override { capture_.capture(coupon, nominal_curve_); }
    // "pricer not initialized: no coupon captured" before any `initialize`;
    // the captured fixing error, unchanged.
    double swaplet_rate() const override { return capture_.swaplet_rate(); }
    // "no nominal term structure provided".
    double swaplet_price() const override { return capture_.swaplet_price(); }
    // "this pricer needs a volatility surface to rate an optionlet".
    double caplet_rate(double effective_cap) const override;
    double floorlet_rate(double effective_floor) const override;

  private:
    YoYSwapletCapture capture_;
    Handle<YieldTermStructure> nominal_curve_;
    std::shared_ptr<Observable> observable_;
};

class YoYInflationCoupon final : public Coupon {
  public:
    // Absent reference dates take the accrual dates. No ex-coupon date, no
    // pricer. Observes the index and the evaluation date of its settings.
    YoYInflationCoupon(Date payment_date, double nominal, Date start_date, Date end_date, std::int32_t fixing_days,
                       std::shared_ptr<YoYInflationIndex> index, Period observation_lag,
                       CpiInterpolationType interpolation, DayCounter day_counter, double gearing = 1.0,
                       double spread = 0.0, std::optional<Date> reference_period_start = std::nullopt,
                       std::optional<Date> reference_period_end = std::nullopt);

    Observable& observable() const override { return *observable_; }
    // The pricer's swaplet rate after `initialize` with this coupon; "pricer
    // not set" without one.
    double rate() const override;
    // rate x accrual period x nominal.
    double amount() const override;
    const DayCounter& day_counter() const override { return day_counter_; }
    // nominal x rate x accrued period; 0 outside (accrual start, payment
    // date], where the rate is not computed.
    double accrued_amount(Date date) const override;

    // The reference period end moved back by the observation lag, then by
    // the fixing days in calendar days.
    Date fixing_date() const;
    // The index's lagged observation at the accrual end; whether it reads a
    // forecast is `yoy_observation_reads_forecast` of that observation.
    double index_fixing() const;

    // Moves the coupon's observation from the old pricer to the new one and
    // notifies the coupon's observers.
    void set_pricer(std::shared_ptr<YoYCouponPricer> pricer);
    const std::shared_ptr<YoYCouponPricer>& pricer() const noexcept { return pricer_; }

    const std::shared_ptr<YoYInflationIndex>& index() const noexcept { return index_; }
    double gearing() const noexcept { return gearing_; }
    double spread() const noexcept { return spread_; }
    const Period& observation_lag() const noexcept { return observation_lag_; }
    std::int32_t fixing_days() const noexcept { return fixing_days_; }
    CpiInterpolationType interpolation() const noexcept { return interpolation_; }

  private:
    std::shared_ptr<YoYInflationIndex> index_;
    Period observation_lag_;
    DayCounter day_counter_;
    std::shared_ptr<Observable> observable_;
    std::shared_ptr<CallbackObserver> observer_;
    std::shared_ptr<YoYCouponPricer> pricer_;
    double gearing_;
    double spread_;
    std::int32_t fixing_days_;
    CpiInterpolationType interpolation_;
};

}  // namespace kestrone
