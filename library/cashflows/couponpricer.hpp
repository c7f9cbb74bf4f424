#pragma once
// Coupon pricers: what turns a floating coupon into a rate.
//
// A floating coupon hands itself to its pricer (`initialize`) and then asks
// for a rate. The pricer is stateful: `initialize` replaces what it captured
// before, so a pricer shared by several coupons answers for the one it saw
// last; the leg builders give every coupon a pricer of its own.
//
// A coupon that computes its own fixing passes it as a `FixingResult`, the
// value or the error computing it threw, so that a pricer can refuse a coupon
// for its own reasons (an in-arrears coupon) before the fixing's error shows.

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>

#include "handle.hpp"
#include "option.hpp"
#include "patterns/observable.hpp"
#include "time/calendar.hpp"
#include "time/date.hpp"

namespace kestrone {

class FloatingRateCoupon;
class InterestRateIndex;
class OptionletVolatilityStructure;

// A fixing as a coupon computed it: the value, or the error that computing it
// threw, kept to be rethrown unchanged.
class FixingResult {
  public:
    // Implicit: a plain value is a fixing.
    FixingResult(double value) noexcept : value_(value) {}

    // Runs `compute` and keeps its value or whatever it throws.
    template <class Compute>
    static FixingResult of(Compute&& compute) noexcept {
        try {
            return FixingResult(compute());
        } catch (...) {
            return FixingResult(std::current_exception());
        }
    }

    bool has_value() const noexcept { return !error_; }
    // The value; rethrows the kept error.
    double value() const {
        if (error_) [[unlikely]]
            std::rethrow_exception(error_);
        return value_;
    }

  private:
    explicit FixingResult(std::exception_ptr error) noexcept : error_(std::move(error)) {}

    double value_ = 0.0;
    std::exception_ptr error_;
};

class FloatingRateCouponPricer {
  public:
    virtual ~FloatingRateCouponPricer() = default;
    FloatingRateCouponPricer(const FloatingRateCouponPricer&) = delete;
    FloatingRateCouponPricer& operator=(const FloatingRateCouponPricer&) = delete;

    // Notified when the rates the pricer gives may have changed; the coupons
    // that carry the pricer observe it.
    virtual Observable& observable() const = 0;
    // Captures what the rates need of `coupon`; reports nothing.
    virtual void initialize(const FloatingRateCoupon& coupon) = 0;
    // The coupon rate of the captured coupon.
    virtual double swaplet_rate() const = 0;
    // The coupon rate paid on `fixing`.
    virtual double swaplet_rate_for(const FixingResult& fixing) const = 0;
    // The rate of the embedded caplet (floorlet) struck at the effective cap
    // (floor), in the units of the coupon rate.
    virtual double caplet_rate(double effective_cap, const FixingResult& fixing) const = 0;
    virtual double floorlet_rate(double effective_floor, const FixingResult& fixing) const = 0;

  protected:
    FloatingRateCouponPricer() = default;
};

// The pricer of IBOR coupons: the rate is gearing x fixing + spread, with no
// convexity adjustment (so in-arrears coupons are refused), and the embedded
// caplets and floorlets are priced on the fixing as forward by the Black
// (shifted lognormal) or Bachelier (normal) formula, undiscounted, with the
// variance of an optionlet volatility structure at the fixing date.
//
// `initialize` records the coupon's terms and the evaluation date and
// computes nothing: the fixing date (business days on the index's fixing
// calendar, which the coupon's copy shares) and the index fixing of the
// captured coupon are worked out when first needed and kept until the next
// `initialize`. A coupon that passes its own fixing, as the IBOR coupon
// does, so costs no second fixing and no second date computation.
class IborCouponPricer final : public FloatingRateCouponPricer {
  public:
    // Gearing 1, spread 0, nothing captured, an empty optionlet volatility
    // handle that the pricer already observes.
    IborCouponPricer();
    ~IborCouponPricer() override;

    Observable& observable() const override { return *observable_; }
    void initialize(const FloatingRateCoupon& coupon) override;
    // gearing x the index's fixing at the captured fixing date + spread;
    // "pricer not initialized: no coupon captured" before `initialize`.
    double swaplet_rate() const override;
    // "in-arrears convexity adjustment is not supported" for an in-arrears
    // coupon, before the fixing is looked at.
    double swaplet_rate_for(const FixingResult& fixing) const override;
    // gearing x the optionlet on the fixing: intrinsic once the fixing date
    // is not after the captured evaluation date, else priced on the optionlet
    // volatility ("missing optionlet volatility" without one).
    double caplet_rate(double effective_cap, const FixingResult& fixing) const override;
    double floorlet_rate(double effective_floor, const FixingResult& fixing) const override;

    // Replaces the volatility handle: the pricer's observers hear of its
    // relinking and of changes of its target from then on, and are notified
    // now.
    void set_optionlet_volatility(Handle<OptionletVolatilityStructure> volatility);
    const Handle<OptionletVolatilityStructure>& optionlet_volatility() const noexcept {
        return optionlet_volatility_;
    }

    // What `initialize` captured (gearing 1, spread 0, not in arrears and no
    // dates before it runs).
    std::optional<Date> fixing_date() const;
    std::optional<Date> evaluation_date() const noexcept { return evaluation_date_; }
    double gearing() const noexcept { return gearing_; }
    double spread() const noexcept { return spread_; }
    bool is_in_arrears() const noexcept { return is_in_arrears_; }

  private:
    // Both need a captured coupon.
    Date captured_fixing_date() const;
    double captured_fixing() const;
    double optionlet(OptionType type, double strike, double forward) const;

    // The captured coupon's index, for its calendar and its fixing.
    std::shared_ptr<const InterestRateIndex> index_;
    // The captured coupon's fixing rule.
    Date fixing_anchor_;
    std::uint32_t fixing_days_ = 0;
    BusinessDayConvention fixing_convention_ = BusinessDayConvention::Preceding;
    mutable std::optional<Date> fixing_date_;
    mutable std::optional<double> captured_fixing_;
    std::optional<Date> evaluation_date_;
    Handle<OptionletVolatilityStructure> optionlet_volatility_;
    std::shared_ptr<Observable> observable_;
    std::shared_ptr<CallbackObserver> link_observer_;
    double gearing_ = 1.0;
    double spread_ = 0.0;
    bool captured_ = false;
    bool is_in_arrears_ = false;
};

}  // namespace kestrone
