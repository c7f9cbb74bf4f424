#pragma once
// The IBOR coupon: a floating-rate coupon on an `IborIndex`.
//
// Its fixing is a stored one once the fixing date has passed (or is today
// and either a fixing is stored for today or the settings require today's
// fixing to be stored); otherwise it is forecast from the index's forwarding
// curve as the simple forward rate from the index's value date over a
// forecast period:
//   par forecasting (the settings' `using_at_par_coupons`, read at every
//   forecast, and not in arrears): up to the value date of the fixing that
//   the accrual end would have, so that a coupon shorter or longer than the
//   index tenor forecasts over its own period;
//   indexed forecasting (otherwise): up to the index maturity.
// The par end is never before the value date plus one day. The year
// fraction is the index's day counter's, without reference period.

#include <cstdint>
#include <memory>
#include <optional>

#include "cashflows/floatingratecoupon.hpp"
#include "indexes/iborindex.hpp"

namespace kestrone {

class IborCoupon final : public FloatingRateCoupon {
  public:
    // As `FloatingRateCoupon`, on an IBOR index.
    IborCoupon(Date payment_date, double nominal, Date start_date, Date end_date,
               std::optional<std::uint32_t> fixing_days, std::shared_ptr<IborIndex> index, double gearing = 1.0,
               double spread = 0.0, std::optional<Date> reference_period_start = std::nullopt,
               std::optional<Date> reference_period_end = std::nullopt,
               std::optional<DayCounter> day_counter = std::nullopt, bool is_in_arrears = false,
               std::optional<Date> ex_coupon_date = std::nullopt,
               BusinessDayConvention fixing_convention = BusinessDayConvention::Preceding);

    // The pricer's rate for the coupon's own fixing (`index_fixing`), after
    // `initialize` with this coupon; "pricer not set" without a pricer.
    double rate() const override;

    // The fixing the coupon pays on: stored or forecast, as above. Needs an
    // evaluation date ("no evaluation date set: an ibor coupon needs a
    // reference date"); the index's errors (an invalid fixing date, a missing
    // past fixing, no forwarding curve) pass through.
    double index_fixing() const;

    struct ForecastPeriod {
        Date value_date;
        Date end_date;
        double year_fraction;
    };
    // The period the forecast runs over; fails with "cannot calculate
    // forward rate between {} and {}: non positive time ({}) using {}
    // daycounter" for an empty or negative period.
    ForecastPeriod forecast_period() const { return memo_forecast_period(); }

    // The same object as `index()`.
    const std::shared_ptr<IborIndex>& ibor_index() const noexcept { return ibor_index_; }

  private:
    ForecastPeriod forecast_period_from(Date fixing_date) const;

    // The fixing date and forecast period depend only on the coupon's own
    // dates and its index's conventions, but for the at-par switch, which is
    // read at every forecast; the calendar steps behind them dominate a
    // re-pricing, so they are worked out once (per switch value) and kept. A
    // failure keeps nothing, so it is raised again on the next call.
    Date memo_fixing_date() const;
    const ForecastPeriod& memo_forecast_period() const;

    struct ForecastMemo {
        bool has_fixing = false;
        bool has_period = false;
        bool par = false;
        Date fixing;
        ForecastPeriod period{};
    };

    std::shared_ptr<IborIndex> ibor_index_;
    mutable ForecastMemo memo_;
};

}  // namespace kestrone
