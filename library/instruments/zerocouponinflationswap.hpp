#pragma once
// The zero-coupon inflation swap: one fixed flow against one inflation-indexed
// flow, both paid at maturity.
//
// Leg 0 holds the fixed flow, N ((1 + K)^T - 1) with T the year fraction from
// start to maturity, and leg 1 the indexed flow, N (I(maturity) / I(start) -
// 1) with I the index level observed with the swap's lag and interpolation.
// The swap type names the inflation leg: a `Payer` swap pays inflation and
// receives fixed. Neither flow is a coupon, so an engine's BPS of the fixed
// leg is 0; the swap gives the fixed leg's sensitivity to one basis point on
// K in closed form instead, from the leg's end discount. The fair rate needs
// no engine: it is read off the indexed flow.
//
// Notifications reach the swap from the index through the indexed flow: a
// new fixing, a relinked index curve or a moved evaluation date invalidates
// its results.

#include <memory>
#include <optional>
#include <source_location>

#include "cashflows/cashflow.hpp"
#include "indexes/inflationindex.hpp"
#include "instruments/fixedvsfloatingswap.hpp"
#include "instruments/swap.hpp"
#include "settings.hpp"
#include "time/calendar.hpp"
#include "time/date.hpp"
#include "time/daycounter.hpp"
#include "time/period.hpp"

namespace kestrone {

// Refuses an observation lag that would read levels not yet published when
// observing `index`: with Flat observation the availability lag must not be
// longer than the lag ("index tries to observe inflation fixings that do not
// yet exist: availability lag {} versus obs lag = {}"); with Linear not
// longer than the lag less one index period ("inconsistency between swap
// observation lag {}, interpolated index period {} and index availability
// {}: need (obsLag-index period) >= availLag"). Periods that cannot be
// compared or subtracted (days against months) fail the check. The error
// carries the caller's location.
void check_observation_lag(Period observation_lag, const InflationIndex& index, CpiInterpolationType interpolation,
                           std::source_location where = std::source_location::current());

// The indexed flow: N (I1 / I0 - 1), I0 and I1 the index observed at the
// start and end dates with the lag and interpolation, read afresh on every
// call.
class ZeroInflationCashFlow final : public CashFlow {
  public:
    // Observes the index.
    ZeroInflationCashFlow(double notional, std::shared_ptr<ZeroInflationIndex> index,
                          CpiInterpolationType interpolation, Date start_date, Date end_date, Period observation_lag,
                          Date fixing_date, Date payment_date);

    Observable& observable() const override { return *observable_; }
    Date date() const override { return payment_date_; }
    double amount() const override { return notional_ * (growth() - 1.0); }
    // I1 / I0.
    double growth() const;

    double notional() const noexcept { return notional_; }
    const std::shared_ptr<ZeroInflationIndex>& index() const noexcept { return index_; }
    CpiInterpolationType interpolation() const noexcept { return interpolation_; }
    Date start_date() const noexcept { return start_date_; }
    // The swap's maturity, unadjusted.
    Date end_date() const noexcept { return end_date_; }
    Period observation_lag() const noexcept { return observation_lag_; }
    // The end date less the lag, neither snapped nor adjusted; reported,
    // not read by the amount.
    Date fixing_date() const noexcept { return fixing_date_; }

  private:
    std::shared_ptr<Observable> observable_;
    std::shared_ptr<CallbackObserver> observer_;
    std::shared_ptr<ZeroInflationIndex> index_;
    double notional_;
    Date start_date_;
    Date end_date_;
    Date fixing_date_;
    Date payment_date_;
    Period observation_lag_;
    CpiInterpolationType interpolation_;
};

// What the closed forms read besides the swap's legs and results.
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
    // A swap over two given one-flow legs.
    ZeroCouponInflationSwap(Leg fixed_leg, Leg inflation_leg, bool fixed_leg_paid, ZeroCouponInflationSwapTerms terms,
                            std::shared_ptr<Settings> settings);

    // Checks the lag against the index first, then builds both flows: each
    // paid on the maturity rolled on its own calendar and convention (the
    // inflation ones default to the fixed ones). Before the fixed amount
    // N ((1 + K)^T - 1) is worked out, a nominal that is not finite throws
    // "non-finite nominal ({})", a NaN fixed rate "fixed rate is NaN" and a
    // fixed rate not above -1 "non-positive compounding base ({}) for fixed
    // rate {}": (1 + K)^T has no value for a fractional T there.
    static std::shared_ptr<ZeroCouponInflationSwap> make(
        SwapType type, double nominal, Date start_date, Date maturity, Calendar fixed_calendar,
        BusinessDayConvention fixed_convention, DayCounter day_counter, double fixed_rate,
        std::shared_ptr<ZeroInflationIndex> index, Period observation_lag, CpiInterpolationType interpolation,
        std::optional<Calendar> inflation_calendar, std::optional<BusinessDayConvention> inflation_convention,
        std::shared_ptr<Settings> settings);

    // Leg 0 and leg 1 as the swap reports them, payer signs applied.
    double fixed_leg_npv() const { return leg_npv(0); }
    double inflation_leg_npv() const { return leg_npv(1); }
    // N ((1 + K + 0.0001)^T - (1 + K)^T) D, negative when the fixed leg is
    // paid, with D the fixed leg's end discount from the valuation.
    double fixed_leg_bps() const;
    // (I1 / I0)^(1/T) - 1 from the indexed flow, without engine or
    // calculation. Throws "fair rate undefined: zero year fraction from
    // start date ({}) to maturity ({})" before reading the index when T is 0;
    // over given legs, where the growth is read back from the indexed amount,
    // a zero nominal throws "fair rate undefined: zero nominal, ...".
    double fair_rate() const;

    const ZeroCouponInflationSwapTerms& terms() const noexcept { return terms_; }
    double nominal() const noexcept { return terms_.nominal; }
    double fixed_rate() const noexcept { return terms_.fixed_rate; }
    Date start_date() const noexcept { return terms_.start_date; }
    // The raw maturity, which is neither leg's payment date.
    Date maturity_date() const noexcept { return terms_.maturity_date; }

    // What `make` adds; null (or absent) on a swap over given legs.
    const std::shared_ptr<ZeroInflationCashFlow>& indexed_flow() const noexcept { return indexed_flow_; }
    const std::shared_ptr<ZeroInflationIndex>& index() const noexcept { return index_; }
    std::optional<SwapType> type() const noexcept { return type_; }
    std::optional<Period> observation_lag() const noexcept { return observation_lag_; }
    std::optional<CpiInterpolationType> interpolation() const noexcept { return interpolation_; }
    // The maturity less the observation lag, unsnapped; throws "no indexed
    // flow: the swap was built over given legs" on a swap over given legs.
    Date inflation_fixing_date() const;
    Date obs_date() const { return inflation_fixing_date(); }

  private:
    double growth() const;

    ZeroCouponInflationSwapTerms terms_;
    std::shared_ptr<ZeroInflationCashFlow> indexed_flow_;
    std::shared_ptr<ZeroInflationIndex> index_;
    std::optional<SwapType> type_;
    std::optional<Period> observation_lag_;
    std::optional<CpiInterpolationType> interpolation_;
};

}  // namespace kestrone
