#pragma once
// The overnight-indexed swap: a fixed leg against a leg of overnight-indexed
// coupons, compounded or averaged.
//
// It is a `FixedVsFloatingSwap` whose floating leg is an `OvernightLeg` of one
// spread, and which fills the floating columns of a coupon-by-coupon argument
// block from its overnight coupons (`fill_floating_columns`). Valuation, fair
// rate and spread, leg NPVs and BPS are those of the fixed-vs-floating swap on
// whatever engine it carries; `MakeOIS` builds one with a discounting swap
// engine attached.
//
// Besides, it keeps the last fixing date of its overnight leg, from which the
// OIS rate helpers learn how far a curve must reach: `dates_from_fixing`, the
// end of the index's deposit fixed on that date.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "cashflows/overnightindexedcoupon.hpp"
#include "cashflows/rateaveraging.hpp"
#include "indexes/iborindex.hpp"
#include "instruments/fixedvsfloatingswap.hpp"
#include "settings.hpp"
#include "time/calendar.hpp"
#include "time/date.hpp"
#include "time/daycounter.hpp"
#include "time/schedule.hpp"

namespace kestrone {

class OvernightIndexedSwap final : public FixedVsFloatingSwap {
    class Columns;

  public:
    // The overnight leg: one coupon per period of `overnight_schedule` on
    // `overnight_nominals` (the last repeating), paying the index compounded
    // or averaged plus `spread`, accruing on the index's day counter, paid
    // `payment_lag` business days of the payment calendar after each accrual
    // end, rolled by `payment_adjustment`. The payment calendar is the one
    // given, else the overnight schedule's; the fixed leg pays on it too,
    // rolled by the overnight schedule's convention, with the same lag. The
    // overnight leg's errors come first, then the fixed leg's.
    OvernightIndexedSwap(SwapType swap_type, std::vector<double> fixed_nominals, Schedule fixed_schedule,
                         double fixed_rate, DayCounter fixed_day_count, std::vector<double> overnight_nominals,
                         Schedule overnight_schedule, std::shared_ptr<OvernightIndex> overnight_index, double spread,
                         std::int32_t payment_lag, BusinessDayConvention payment_adjustment,
                         std::optional<Calendar> payment_calendar, RateAveraging averaging,
                         std::shared_ptr<Settings> settings);

    // The same object as `index()`.
    const std::shared_ptr<OvernightIndex>& overnight_index() const noexcept { return index(); }
    // The floating leg's coupons, in leg order.
    const std::vector<std::shared_ptr<OvernightIndexedCoupon>>& overnight_coupons() const noexcept;
    const Leg& overnight_leg() const noexcept { return floating_leg(); }
    // The fixing date of the last overnight coupon's last day; none only for
    // an empty overnight leg.
    std::optional<Date> last_fixing_date() const noexcept { return last_fixing_date_; }
    const Calendar& payment_calendar() const noexcept { return payment_calendar_; }
    std::int32_t payment_lag() const noexcept { return payment_lag_; }
    // Of the overnight coupons' payments.
    BusinessDayConvention payment_adjustment() const noexcept { return payment_adjustment_; }
    RateAveraging averaging() const noexcept { return averaging_; }

    // The maturity of the index's deposit fixed on the last fixing date: its
    // value date by the index's fixing days on the fixing calendar, advanced
    // by the index's tenor. Throws "empty overnight leg", and "{} is not a
    // valid fixing date" for a last fixing date off the fixing calendar.
    Date dates_from_fixing() const;

    // The swap's floating-column routine: empties the seven floating columns
    // and appends, per coupon in leg order, its accrual start, payment date,
    // nominal, last fixing date, accrual period, spread and amount. A failing
    // amount ends the run with its error, the columns partly filled.
    static void fill_floating_columns(std::span<const std::shared_ptr<OvernightIndexedCoupon>> coupons,
                                      FixedVsFloatingSwapArguments& arguments);

  private:
    OvernightIndexedSwap(std::shared_ptr<const Columns> columns, Calendar payment_calendar, SwapType swap_type,
                         std::vector<double>&& fixed_nominals, Schedule&& fixed_schedule, double fixed_rate,
                         DayCounter&& fixed_day_count, std::vector<double>&& overnight_nominals,
                         Schedule&& overnight_schedule, std::shared_ptr<OvernightIndex>&& overnight_index,
                         double spread, std::int32_t payment_lag, BusinessDayConvention payment_adjustment,
                         RateAveraging averaging, std::shared_ptr<Settings>&& settings);

    std::shared_ptr<const Columns> columns_;
    std::optional<Date> last_fixing_date_;
    Calendar payment_calendar_;
    std::int32_t payment_lag_;
    BusinessDayConvention payment_adjustment_;
    RateAveraging averaging_;
};

}  // namespace kestrone
