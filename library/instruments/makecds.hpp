#pragma once
// The market-convention builder of credit default swaps.
//
// From a maturity (a ready schedule, a tenor from the trade date or a term
// date), a running spread and a `Settings` it derives the trade date (the
// evaluation date), the upfront date (three weekday business days later),
// the protection start (the trade date under the CDS rules, the day after
// under any other) and a quarterly premium schedule on a weekends-only
// calendar, and builds the swap with Actual/360 coupons, the last one
// counting its end day. No engine is attached.
//
// The builder is a value: setters replace one field and return the builder,
// and `build` leaves it usable again.

#include <cstdint>
#include <memory>
#include <optional>
#include <variant>

#include "instruments/creditdefaultswap.hpp"
#include "settings.hpp"
#include "time/calendar.hpp"
#include "time/date.hpp"
#include "time/dategeneration.hpp"
#include "time/daycounter.hpp"
#include "time/period.hpp"
#include "time/schedule.hpp"

namespace kestrone {

// How the end of the swap is given: a complete premium schedule, used
// unchanged; a tenor from the trade date; or the end date itself.
using CdsMaturitySpec = std::variant<Schedule, Period, Date>;

class MakeCreditDefaultSwap {
  public:
    // Notional 1, no upfront, a buyer's swap under the CDS rule with the
    // defaults of `CdsTerms`, coupons every 3 months rolled Following.
    MakeCreditDefaultSwap(CdsMaturitySpec term, double running_spread, std::shared_ptr<Settings> settings);
    static MakeCreditDefaultSwap from_term_date(Date term_date, double running_spread,
                                                std::shared_ptr<Settings> settings);

    MakeCreditDefaultSwap& with_term(CdsMaturitySpec term);
    MakeCreditDefaultSwap& with_protection_start(Date date);
    MakeCreditDefaultSwap& with_upfront_date(Date date);
    MakeCreditDefaultSwap& with_trade_date(Date date);
    MakeCreditDefaultSwap& with_coupon_tenor(Period tenor);
    MakeCreditDefaultSwap& with_day_counter(DayCounter day_counter);
    MakeCreditDefaultSwap& with_last_period_day_counter(DayCounter day_counter);
    MakeCreditDefaultSwap& with_running_spread(double spread);
    MakeCreditDefaultSwap& with_nominal(double nominal);
    MakeCreditDefaultSwap& with_upfront_rate(double rate);
    MakeCreditDefaultSwap& with_claim(std::shared_ptr<Claim> claim);
    MakeCreditDefaultSwap& with_cash_settlement_days(std::uint32_t days);
    MakeCreditDefaultSwap& with_side(ProtectionSide side);
    MakeCreditDefaultSwap& with_settles_accrual(bool flag);
    MakeCreditDefaultSwap& with_pays_at_default_time(bool flag);
    MakeCreditDefaultSwap& with_rebates_accrual(bool flag);
    MakeCreditDefaultSwap& with_convention(BusinessDayConvention convention);
    MakeCreditDefaultSwap& with_rule(DateGeneration rule);

    // Throws "no evaluation date set: MakeCreditDefaultSwap needs one to
    // derive the trade date" (before anything else), "CreditDefaultSwap needs
    // a non-empty schedule." for an empty schedule without a protection
    // start, "a {} CDS2015 contract traded on {} has already matured", and
    // the errors of `cds_maturity`, the schedule and the swap unchanged.
    std::shared_ptr<CreditDefaultSwap> build() const;

  private:
    CdsMaturitySpec term_;
    std::optional<Date> protection_start_;
    std::optional<Date> upfront_date_;
    std::optional<Date> trade_date_;
    Period coupon_tenor_{3, TimeUnit::Months};
    std::shared_ptr<Settings> settings_;
    DayCounter day_counter_;
    DayCounter last_period_day_counter_;
    double running_spread_;
    double nominal_ = 1.0;
    double upfront_rate_ = 0.0;
    std::shared_ptr<Claim> claim_;
    std::uint32_t cash_settlement_days_ = 3;
    ProtectionSide side_ = ProtectionSide::Buyer;
    bool settles_accrual_ = true;
    bool pays_at_default_time_ = true;
    bool rebates_accrual_ = true;
    BusinessDayConvention convention_ = BusinessDayConvention::Following;
    DateGeneration rule_ = DateGeneration::CDS;
};

}  // namespace kestrone
