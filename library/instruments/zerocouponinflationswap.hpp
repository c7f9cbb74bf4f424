#pragma once
// The zero-coupon inflation swap: one fixed flow against one inflation-indexed
// flow, both paid at maturity.
//
// Leg 0 holds the fixed flow, N ((1 + K)^T - 1) with T the year fraction from
// start to maturity, and leg 1 the indexed flow. Neither is a coupon, so an
// engine's BPS of the fixed leg is 0; the swap gives the fixed leg's
// sensitivity to one basis point on K in closed form instead, from the
// leg's end discount.

#include <memory>

#include "cashflows/cashflow.hpp"
#include "instruments/swap.hpp"
#include "settings.hpp"
#include "time/date.hpp"
#include "time/daycounter.hpp"

namespace kestrone {

// What the closed form reads besides the swap's legs and results.
struct ZeroCouponInflationSwapTerms {
    double nominal;
    double fixed_rate;
    Date start_date;
    // Raw, before any adjustment.
    Date maturity_date;
    // Measures T from the start to the raw maturity.
    DayCounter day_counter;
};

class ZeroCouponInflationSwap : public Swap {
  public:
    ZeroCouponInflationSwap(Leg fixed_leg, Leg inflation_leg, bool fixed_leg_paid, ZeroCouponInflationSwapTerms terms,
                            std::shared_ptr<Settings> settings);

    // Leg 0 and leg 1 as the swap reports them, payer signs applied.
    double fixed_leg_npv() const { return leg_npv(0); }
    double inflation_leg_npv() const { return leg_npv(1); }
    // N ((1 + K + 0.0001)^T - (1 + K)^T) D, negative when the fixed leg is
    // paid, with D the fixed leg's end discount from the valuation.
    double fixed_leg_bps() const;

    const ZeroCouponInflationSwapTerms& terms() const noexcept { return terms_; }

  private:
    ZeroCouponInflationSwapTerms terms_;
};

}  // namespace kestrone
