#pragma once
// Analytics over a leg: its date range, its value and basis-point
// sensitivity on a yield curve, the rate that gives it a target value, its
// sensitivity at a flat yield and the amount accrued at a settlement date.
//
// A flow counts (is "live") at a settlement date when it has not occurred
// there and does not trade ex-coupon there (`CashFlow`). The settlement date
// defaults to the evaluation date, which must then be set ("no evaluation
// date set: an event needs a reference date"); the NPV date, to which values
// are discounted, defaults to the settlement date. Curves are always asked
// without extrapolation. The functions keep no state and cache nothing;
// each makes one pass over the leg, in leg order. The one exception is the
// valuation that a curve fit repeats while it moves one part of a curve
// (`LegReuse`), which keeps each flow's share and adds it back unchanged
// where the fit promises the curve did not move.

#include <cstdint>
#include <optional>
#include <vector>

#include "cashflows/cashflow.hpp"
#include "interestrate.hpp"
#include "settings.hpp"
#include "termstructures/changescope.hpp"
#include "termstructures/yieldtermstructure.hpp"
#include "time/date.hpp"

namespace kestrone {

class CashFlows {
  public:
    CashFlows() = delete;

    struct NpvBps {
        // The live flows' amounts discounted to the curve's reference date.
        double npv;
        // Sum over live coupons of nominal x accrual period x discount:
        // unscaled, the value of a unit rate on the coupons' accruals.
        double bps;
        // The part of `npv` from flows that are not coupons.
        double non_coupon_npv;
        // The curve's discount factor at the NPV date.
        double npv_discount;
    };

    // The dates between which a flow's amount and its discount read the
    // curve that a fit moves.
    struct FlowReads {
        Date first;
        Date last;
    };
    // Says where each flow reads the moving curve; a flow of unknown reads
    // spans every date.
    class CurveReads {
      public:
        virtual ~CurveReads() = default;
        virtual FlowReads reads(const CashFlow& flow) const = 0;
    };
    // What the valuations of one leg under a fit's scopes keep: each flow's
    // reads, whether it was live and its shares of the sums, as computed in
    // a reference state of the scope `stamp` (0: nothing kept).
    struct LegReuse {
        struct Kept {
            const CashFlow* flow = nullptr;
            FlowReads reads;
            double npv = 0.0;
            double bps = 0.0;
            bool live = false;
            bool coupon = false;
        };
        std::uint64_t stamp = 0;
        Date settlement;
        bool include = false;
        std::vector<Kept> kept;
        // The leg's `start_date` and `maturity_date` when `dated`, taken
        // of the kept flows; `same_flows`: the last valuation's flows were
        // the kept ones.
        Date start;
        Date maturity;
        bool dated = false;
        bool same_flows = false;
    };

    // The earliest accrual start of a coupon or payment date of another
    // flow, occurred or not; "empty leg" when there is no flow.
    static Date start_date(const Leg& leg);
    // The latest accrual end of a coupon or payment date of another flow;
    // "empty leg" when there is no flow.
    static Date maturity_date(const Leg& leg);

    // Whether every flow has occurred: scans from the last flow backwards and
    // stops at the first one still to come, so a live leg is recognised after
    // one test. True for an empty leg, without looking at the settings.
    static bool all_occurred(const Leg& leg, const Settings& settings,
                             std::optional<Date> reference_date = std::nullopt,
                             std::optional<bool> include_reference_date = std::nullopt);

    // Allocates nothing. Also an empty leg needs a settlement date.
    static NpvBps npv_bps(const Leg& leg, const YieldTermStructure& curve, const Settings& settings,
                          std::optional<bool> include_settlement_date_flows = std::nullopt,
                          std::optional<Date> settlement_date = std::nullopt,
                          std::optional<Date> npv_date = std::nullopt);
    // The same sums, under the scope of a fit on `curve` (or on the curve
    // that `reads` describes): a flow kept in the scope's base state whose
    // reads lie outside the scope's window adds its kept shares, in leg
    // order, so the sums are bit for bit those of a full valuation; every
    // other flow is valued. A reference state refills what is kept (the
    // reads once per scope). Without an open scope, `npv_bps` above.
    static NpvBps npv_bps(const Leg& leg, const YieldTermStructure& curve, const Settings& settings,
                          bool include_settlement_date_flows, Date settlement_date, Date npv_date,
                          const ChangeScope& scope, const CurveReads& reads, LegReuse& reuse);
    // The value at the NPV date: the discounted sum over the discount factor
    // at the NPV date. 0 for an empty leg, with nothing else looked at.
    static double npv(const Leg& leg, const YieldTermStructure& curve, const Settings& settings,
                      std::optional<bool> include_settlement_date_flows = std::nullopt,
                      std::optional<Date> settlement_date = std::nullopt,
                      std::optional<Date> npv_date = std::nullopt);
    // The coupon rate that, earned on every live coupon in place of its own
    // amount, gives the leg the value `target_npv` at the NPV date (its own
    // value when none is given): (target - non-coupon value) / BPS. A gap of
    // exactly 0 gives 0; otherwise a zero BPS throws "null bps: impossible
    // atm rate". 0 for an empty leg.
    static double atm_rate(const Leg& leg, const YieldTermStructure& curve, const Settings& settings,
                           std::optional<bool> include_settlement_date_flows = std::nullopt,
                           std::optional<Date> settlement_date = std::nullopt,
                           std::optional<Date> npv_date = std::nullopt,
                           std::optional<double> target_npv = std::nullopt);
    // The value at the NPV date of one basis point on the live coupons'
    // nominals, discounted at the flat yield from the settlement date.
    // Amounts of other flows are still evaluated, so their failures show.
    // 0 for an empty leg.
    static double bps_at_yield(const Leg& leg, const InterestRate& yield, const Settings& settings,
                               std::optional<bool> include_settlement_date_flows = std::nullopt,
                               std::optional<Date> settlement_date = std::nullopt,
                               std::optional<Date> npv_date = std::nullopt);
    // The accrued amount, at the settlement date, of the coupons that pay on
    // the payment date of the first flow still to come. Ex-coupon coupons are
    // not skipped: they give their negative accrued amount. 0 for an empty
    // leg or one whose flows have all occurred.
    static double accrued_amount(const Leg& leg, const Settings& settings,
                                 std::optional<bool> include_settlement_date_flows = std::nullopt,
                                 std::optional<Date> settlement_date = std::nullopt);
};

}  // namespace kestrone
