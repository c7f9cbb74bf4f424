#pragma once
// The bond that pays fixed-rate coupons over a schedule and redeems its face
// amount at maturity.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "instruments/bond.hpp"
#include "settings.hpp"
#include "time/calendar.hpp"
#include "time/daycounter.hpp"
#include "time/period.hpp"
#include "time/schedule.hpp"

namespace kestrone {

class FixedRateBond final : public Bond {
  public:
    // One coupon per schedule period on `face_amount` (the last rate
    // repeating), accruing simply on `accrual_day_counter` (on
    // `first_period_day_counter` in the first period when given), paid on
    // `payment_calendar` (the schedule's when absent) under
    // `payment_convention`, and going ex-coupon `ex_coupon_period` before
    // payment when one is given. `redemption` per 100 of the face amount is
    // paid on the last coupon's payment date. The maturity is the schedule's
    // end date. The leg builder's errors pass through.
    FixedRateBond(std::int32_t settlement_days, double face_amount, const Schedule& schedule,
                  const std::vector<double>& coupons, DayCounter accrual_day_counter,
                  BusinessDayConvention payment_convention, double redemption, std::optional<Date> issue_date,
                  std::optional<Calendar> payment_calendar, std::optional<Period> ex_coupon_period,
                  Calendar ex_coupon_calendar, BusinessDayConvention ex_coupon_convention,
                  bool ex_coupon_end_of_month, std::optional<DayCounter> first_period_day_counter,
                  std::shared_ptr<Settings> settings);

    const DayCounter& day_counter() const noexcept { return day_counter_; }
    const std::optional<DayCounter>& first_period_day_counter() const noexcept { return first_period_day_counter_; }
    // Of the schedule's tenor; NoFrequency for a schedule without one.
    Frequency frequency() const noexcept { return frequency_; }

  private:
    DayCounter day_counter_;
    std::optional<DayCounter> first_period_day_counter_;
    Frequency frequency_;
};

}  // namespace kestrone
