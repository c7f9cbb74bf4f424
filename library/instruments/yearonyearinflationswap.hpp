#pragma once
// The year-on-year inflation swap: a leg of fixed-rate coupons (leg 0)
// against a leg of year-on-year inflation coupons (leg 1), each on its own
// schedule, one nominal for both.
//
// The swap type names the fixed leg, as for interest-rate swaps: a `Payer`
// swap pays fixed and receives inflation (the zero-coupon inflation swap
// reads it the other way). Any engine that prices a `Swap` prices it; after
// every valuation the swap derives the fixed rate and the spread on the
// inflation leg at which it would be worth nothing, unless a leg has no
// sensitivity to offset the NPV with (`fair_rate_and_spread`).
//
// The fixed coupons pay on the fixed schedule's calendar, the year-on-year
// coupons on the payment calendar; both roll by the payment convention. The
// year-on-year coupons carry the leg's default swaplet pricer.

#include <memory>
#include <optional>

#include "indexes/inflationindex.hpp"
#include "instruments/fixedvsfloatingswap.hpp"
#include "instruments/swap.hpp"
#include "settings.hpp"
#include "time/calendar.hpp"
#include "time/daycounter.hpp"
#include "time/period.hpp"
#include "time/schedule.hpp"

namespace kestrone {

class YearOnYearInflationSwap final : public Swap {
    struct Private {};

  public:
    // Builds the fixed leg (the rate simply compounded, annual, on the fixed
    // day count) and the year-on-year leg (unit gearing, no fixing days, no
    // caps or floors); a builder's failure is thrown and nothing is built.
    static std::shared_ptr<YearOnYearInflationSwap> make(
        SwapType type, double nominal, Schedule fixed_schedule, double fixed_rate, DayCounter fixed_day_count,
        Schedule yoy_schedule, std::shared_ptr<YoYInflationIndex> index, Period observation_lag,
        CpiInterpolationType interpolation, double spread, DayCounter yoy_day_count, Calendar payment_calendar,
        BusinessDayConvention payment_convention, std::shared_ptr<Settings> settings);

    // For `make` only.
    YearOnYearInflationSwap(Private, Leg fixed_leg, Leg yoy_leg, SwapType type, std::shared_ptr<Settings> settings);

    // Each values the swap first; "result not available" when the valuation
    // derived none (no NPV, a leg without sensitivity, an expired swap).
    double fair_rate() const;
    double fair_spread() const;
    // Leg 0 and leg 1, payer signs applied.
    double fixed_leg_npv() const { return leg_npv(0); }
    double yoy_leg_npv() const { return leg_npv(1); }

    SwapType type() const noexcept { return type_; }
    double nominal() const noexcept { return nominal_; }
    double fixed_rate() const noexcept { return fixed_rate_; }
    double spread() const noexcept { return spread_; }
    const Schedule& fixed_schedule() const noexcept { return *fixed_schedule_; }
    const Schedule& yoy_schedule() const noexcept { return *yoy_schedule_; }
    const std::shared_ptr<YoYInflationIndex>& index() const noexcept { return index_; }
    const Period& observation_lag() const noexcept { return observation_lag_; }
    CpiInterpolationType interpolation() const noexcept { return interpolation_; }
    const DayCounter& fixed_day_count() const noexcept { return *fixed_day_count_; }
    const DayCounter& yoy_day_count() const noexcept { return *yoy_day_count_; }
    const Calendar& payment_calendar() const noexcept { return *payment_calendar_; }
    BusinessDayConvention payment_convention() const noexcept { return payment_convention_; }

    void fetch_results(const PricingEngineResults& results) const override;

  protected:
    void setup_expired() const override;

  private:
    SwapType type_;
    double nominal_ = 0.0;
    double fixed_rate_ = 0.0;
    double spread_ = 0.0;
    // Set by `make` once the legs are built.
    std::optional<Schedule> fixed_schedule_;
    std::optional<Schedule> yoy_schedule_;
    std::shared_ptr<YoYInflationIndex> index_;
    Period observation_lag_;
    CpiInterpolationType interpolation_ = CpiInterpolationType::Flat;
    std::optional<DayCounter> fixed_day_count_;
    std::optional<DayCounter> yoy_day_count_;
    std::optional<Calendar> payment_calendar_;
    BusinessDayConvention payment_convention_ = BusinessDayConvention::Following;
    mutable std::optional<double> fair_rate_;
    mutable std::optional<double> fair_spread_;
};

}  // namespace kestrone
