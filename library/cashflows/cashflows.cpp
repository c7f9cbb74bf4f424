/*
 * Computes leg analytics by walking the flows in leg order and testing each for liveness at one
 * settlement date. Valuation is split into a per-flow share (`flow_shares`) and its accumulation
 * (`add_shares`). Both `npv_bps` overloads use that same pair, so a share taken back from
 * `LegReuse` adds exactly what a fresh valuation would. `npv` and `atm_rate` build on the plain
 * `npv_bps`, `bps_at_yield` discounts on a flat curve built from the yield, and `accrued_amount`
 * looks only at the first pending payment date.
 */
#include "cashflows/cashflows.hpp"

#include <algorithm>

#include "cashflows/coupon.hpp"
#include "errors.hpp"
#include "event.hpp"
#include "termstructures/yields/flatforward.hpp"

namespace kestrone {

namespace {

// A flow that has not occurred but already trades ex-coupon is still excluded.
bool is_live(const CashFlow& flow, const Settings& settings, Date settlement, std::optional<bool> include) {
    return !flow.has_occurred(settings, settlement, include) && !flow.trading_ex_coupon(settings, settlement);
}

}  // namespace

Date CashFlows::start_date(const Leg& leg) {
    KS_REQUIRE(!leg.empty(), "empty leg");
    Date d = Date::max_date();
    for (const auto& flow : leg) {
        const Coupon* coupon = flow->as_coupon();
        // Starting from the largest date, each flow can only lower the result; the empty-leg check
        // keeps `max_date` from being returned.
        d = std::min(d, coupon ? coupon->accrual_start_date() : flow->date());
    }
    return d;
}

Date CashFlows::maturity_date(const Leg& leg) {
    KS_REQUIRE(!leg.empty(), "empty leg");
    Date d = Date::min_date();
    for (const auto& flow : leg) {
        const Coupon* coupon = flow->as_coupon();
        d = std::max(d, coupon ? coupon->accrual_end_date() : flow->date());
    }
    return d;
}

bool CashFlows::all_occurred(const Leg& leg, const Settings& settings, std::optional<Date> reference_date,
                             std::optional<bool> include_reference_date) {
    return std::all_of(leg.rbegin(), leg.rend(), [&](const std::shared_ptr<CashFlow>& flow) {
        return flow->has_occurred(settings, reference_date, include_reference_date);
    });
}

namespace {

// One flow's shares of the sums: both the plain and the reusing valuation
// add exactly these, in leg order. Inlined, the plain valuation keeps no
// record of them.
[[gnu::always_inline]] inline CashFlows::LegReuse::Kept flow_shares(const CashFlow& flow, const YieldTermStructure& curve, const Settings& settings,
                                      Date settlement, std::optional<bool> include) {
    CashFlows::LegReuse::Kept shares;
    shares.flow = &flow;
    shares.live = is_live(flow, settings, settlement, include);
    // A flow that is not live keeps zero shares but still records its pointer, so the reusing
    // valuation can recognise it later.
    if (!shares.live) return shares;
    const double df = curve.discount_date(flow.date());
    if (const Coupon* coupon = flow.as_coupon()) {
        shares.coupon = true;
        // The rate does not enter: for example, nominal 1,000,000, accrual 0.5 and discount 0.98
        // give 490,000.
        shares.bps = coupon->nominal() * coupon->accrual_period() * df;
        shares.npv = coupon->amount() * df;
    } else {
        shares.npv = flow.amount() * df;
    }
    return shares;
}

[[gnu::always_inline]] inline void add_shares(CashFlows::NpvBps& result,
                                              const CashFlows::LegReuse::Kept& shares) noexcept {
    if (!shares.live) return;
    // Coupons feed `npv` and `bps`, while other flows feed `npv` and `non_coupon_npv`, so `npv -
    // non_coupon_npv` is always the coupon part.
    if (shares.coupon) {
        result.bps += shares.bps;
        result.npv += shares.npv;
    } else {
        result.npv += shares.npv;
        result.non_coupon_npv += shares.npv;
    }
}

}  // namespace

CashFlows::NpvBps CashFlows::npv_bps(const Leg& leg, const YieldTermStructure& curve, const Settings& settings,
                                     std::optional<bool> include_settlement_date_flows,
                                     std::optional<Date> settlement_date, std::optional<Date> npv_date) {
    // Resolved once, so every flow is tested against the same date; an unset evaluation date
    // throws here even for an empty leg.
    const Date settlement = event_reference_date(settings, settlement_date);
    NpvBps result{0.0, 0.0, 0.0, 0.0};
    for (const auto& flow : leg)
        add_shares(result, flow_shares(*flow, curve, settings, settlement, include_settlement_date_flows));
    result.npv_discount = curve.discount_date(npv_date.value_or(settlement));
    return result;
}

CashFlows::NpvBps CashFlows::npv_bps(const Leg& leg, const YieldTermStructure& curve, const Settings& settings,
                                     bool include_settlement_date_flows, Date settlement_date, Date npv_date,
                                     const ChangeScope& scope, const CurveReads& reads, LegReuse& reuse) {
    if (!scope.is_open())
        return npv_bps(leg, curve, settings, include_settlement_date_flows, settlement_date, npv_date);
    const std::size_t n = leg.size();
    // What is kept serves when it was kept in the base state for the same
    // flows and the same live test.
    const bool reusable = reuse.stamp != 0 && reuse.stamp == scope.base && reuse.kept.size() == n &&
                          reuse.settlement == settlement_date && reuse.include == include_settlement_date_flows;
    // In a reference state this pass rewrites the record; in any other state the record is only
    // read.
    const bool refill = scope.is_reference();
    if (refill) {
        // A new scope asks for every flow's reads again.
        if (!reusable) {
            reuse.kept.resize(n);
            // Clearing the pointers makes every flow fetch fresh reads below rather than inherit
            // another flow's.
            for (LegReuse::Kept& kept : reuse.kept) kept.flow = nullptr;
            reuse.dated = false;
        }
        // Nothing counts as kept until the pass completes.
        reuse.stamp = 0;
        reuse.settlement = settlement_date;
        reuse.include = include_settlement_date_flows;
    }
    bool same_flows = reuse.kept.size() == n;
    NpvBps result{0.0, 0.0, 0.0, 0.0};
    for (std::size_t f = 0; f < n; ++f) {
        const CashFlow& flow = *leg[f];
        // Turns false at the first index whose kept pointer differs from the leg's flow and stays
        // false for the rest of the pass.
        if (same_flows && reuse.kept[f].flow != &flow) same_flows = false;
        if (reusable) {
            const LegReuse::Kept& kept = reuse.kept[f];
            // A kept share serves only for the very same flow object, and only when the scope
            // promises nothing moved between that flow's first and last read dates.
            if (kept.flow == &flow && !scope.may_move(kept.reads.first, kept.reads.last)) {
                add_shares(result, kept);
                continue;
            }
        }
        LegReuse::Kept shares = flow_shares(flow, curve, settings, settlement_date, include_settlement_date_flows);
        add_shares(result, shares);
        if (refill) {
            // A flow already kept at this index keeps its reads, so `reads` is asked at most once
            // per flow per scope.
            shares.reads = reuse.kept[f].flow == &flow ? reuse.kept[f].reads : reads.reads(flow);
            reuse.kept[f] = shares;
        }
    }
    result.npv_discount = curve.discount_date(npv_date);
    if (refill) {
        // Dates are recomputed only for changed flows or a record never dated; an empty leg stays
        // undated because `start_date` would throw on it.
        if (!same_flows || !reuse.dated) {
            reuse.dated = n != 0;
            if (reuse.dated) {
                reuse.start = start_date(leg);
                reuse.maturity = maturity_date(leg);
            }
        }
        same_flows = true;
        // The new stamp makes this record the base that later states of the scope can reuse.
        reuse.stamp = scope.stamp;
    }
    reuse.same_flows = same_flows;
    return result;
}

double CashFlows::npv(const Leg& leg, const YieldTermStructure& curve, const Settings& settings,
                      std::optional<bool> include_settlement_date_flows, std::optional<Date> settlement_date,
                      std::optional<Date> npv_date) {
    // Returning before `npv_bps` means an empty leg needs no evaluation date here.
    if (leg.empty()) return 0.0;
    const NpvBps r = npv_bps(leg, curve, settings, include_settlement_date_flows, settlement_date, npv_date);
    // Dividing moves the value from the curve's reference date to the NPV date: a sum of 98 with
    // an NPV-date discount of 0.98 gives 100.
    return r.npv / r.npv_discount;
}

double CashFlows::atm_rate(const Leg& leg, const YieldTermStructure& curve, const Settings& settings,
                           std::optional<bool> include_settlement_date_flows, std::optional<Date> settlement_date,
                           std::optional<Date> npv_date, std::optional<double> target_npv) {
    if (leg.empty()) return 0.0;
    const NpvBps r = npv_bps(leg, curve, settings, include_settlement_date_flows, settlement_date, npv_date);
    // The target is stated at the NPV date; the sums are in today's money.
    const double gap = (target_npv ? *target_npv * r.npv_discount : r.npv) - r.non_coupon_npv;
    if (gap == 0.0) return 0.0;
    KS_REQUIRE(r.bps != 0.0, "null bps: impossible atm rate");
    return gap / r.bps;
}

double CashFlows::bps_at_yield(const Leg& leg, const InterestRate& yield, const Settings& settings,
                               std::optional<bool> include_settlement_date_flows,
                               std::optional<Date> settlement_date, std::optional<Date> npv_date) {
    if (leg.empty()) return 0.0;
    const Date settlement = event_reference_date(settings, settlement_date);
    // The flat curve starts at the settlement date, and a frequency is passed only for
    // compoundings that take one.
    const FlatForward curve(settlement, yield.rate(), yield.day_counter(), yield.compounding(),
                            takes_frequency(yield.compounding()) ? yield.frequency() : Frequency::NoFrequency);
    double sum = 0.0;
    for (const auto& flow : leg) {
        if (!is_live(*flow, settings, settlement, include_settlement_date_flows)) continue;
        const double df = curve.discount_date(flow->date());
        if (const Coupon* coupon = flow->as_coupon()) {
            sum += df * (coupon->nominal() * coupon->accrual_period());
        } else {
            // Contributes nothing, but a flow that cannot give its amount
            // makes the figure meaningless.
            static_cast<void>(flow->amount());
        }
    }
    // The factor 1e-4 turns the unit-rate sum into one basis point, and the division moves it to
    // the NPV date.
    return sum * 1.0e-4 / curve.discount_date(npv_date.value_or(settlement));
}

double CashFlows::accrued_amount(const Leg& leg, const Settings& settings,
                                 std::optional<bool> include_settlement_date_flows,
                                 std::optional<Date> settlement_date) {
    // Relies on payment-date order, so the first pending flow carries the nearest payment date.
    const auto next = std::find_if(leg.begin(), leg.end(), [&](const std::shared_ptr<CashFlow>& flow) {
        return !flow->has_occurred(settings, settlement_date, include_settlement_date_flows);
    });
    if (next == leg.end()) return 0.0;
    const Date settlement = event_reference_date(settings, settlement_date);
    const Date payment = (*next)->date();
    double result = 0.0;
    // Only the run of consecutive flows sharing that payment date is summed, and flows that are
    // not coupons add nothing.
    for (auto it = next; it != leg.end() && (*it)->date() == payment; ++it)
        if (const Coupon* coupon = (*it)->as_coupon()) result += coupon->accrued_amount(settlement);
    return result;
}

}  // namespace kestrone
