#pragma once
// The ISDA CDS Standard Model, as R. White sets it out in "The Pricing and
// Risk Management of Credit Default Swaps, with a Focus on the ISDA Model"
// (OpenGamma Quantitative Research 16, 2013), sections 3 and 4: both legs of
// a credit default swap integrated in closed form over a grid of dates
// between which the discount curve has a flat forward rate and the credit
// curve a flat hazard rate.
//
// Over an interval with discount factors P0, P1 and survival probabilities
// Q0, Q1 at its ends, fhat = ln P0 - ln P1 and hhat = ln Q0 - ln Q1 are the
// integrated forward and hazard rates, and the protection paid on default
// is worth (P0 Q0 - P1 Q1) hhat / (fhat + hhat) per unit of loss. The
// accrual paid on default adds the time accrued since the coupon's start.
// Near fhat + hhat = 0 both quotients lose their digits; the `Taylor` fix
// replaces them by their series below 1e-4 (negative values included),
// `NoFix` only for |fhat + hhat| below 1e-4 and adds 1e-50 to the
// denominator of the exact form it keeps elsewhere. At fhat + hhat = 0 the
// series is the interval's limit, P0 Q0 hhat for the protection.
//
// Protection runs to maturity: past the last date of the grid, on the
// curves' own extrapolation.
//
// The model takes only what it was written for: curves of that shape
// (`IsdaNodeGrid`) counting Actual/365 (Fixed) from today, coupons counting
// Actual/360 or Actual/365 (Fixed), a face-value claim, accrual settled and
// protection paid at default. The accrual on default counts the coupon's
// days in its own basis: 365/360 of the Actual/365 time for Actual/360
// coupons, the time itself for Actual/365 (Fixed) ones.
//
// Everything else is the CDS engines' common part (`CdsEngine`): the signs,
// the result formulas, the handles and the settings. A valuation allocates
// nothing once the engine's grid has grown.

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "pricingengines/credit/isdanodegrid.hpp"
#include "pricingengines/credit/midpointcdsengine.hpp"
#include "time/daycounter.hpp"

namespace kestrone {

enum class NumericalFix : std::uint8_t {
    NoFix = 0,
    Taylor = 1,
};

enum class AccrualBias : std::uint8_t {
    // Accrual counted from half a day before the coupon's start.
    HalfDayBias = 0,
    NoBias = 1,
};

enum class ForwardsInCouponPeriod : std::uint8_t {
    // One interval per coupon, as if both curves were flat over it.
    Flat = 0,
    // The coupon cut at every grid date inside it.
    Piecewise = 1,
};

// The protection of one interval per unit of loss: (P0 Q0 - P1 Q1) hhat /
// (fhat + hhat), or its series to the fifth term under `Taylor` with
// fhat + hhat < 1e-4 and under `NoFix` with |fhat + hhat| < 1e-4.
double isda_protection_interval(double p0, double p1, double q0, double q1, NumericalFix fix);

// The accrual on default of one interval from t0 to t1 of a coupon whose
// accrual counts from `tstart`, per unit of annual accrual rate: the
// integral of (t - tstart) P(t) dS over the interval, with P and Q
// exponential between the ends; its series where the protection takes it.
double isda_accrual_interval(double p0, double p1, double q0, double q1, double t0, double t1, double tstart,
                             NumericalFix fix);

class IsdaCdsEngine final : public CdsEngine {
  public:
    // Refuses only a recovery rate outside [0, 1] (or not finite); the
    // options start as `Taylor`, `HalfDayBias` and `Piecewise`.
    IsdaCdsEngine(Handle<DefaultProbabilityTermStructure> probability, double recovery,
                  Handle<YieldTermStructure> discount, std::optional<bool> include_settlement_date_flows,
                  std::shared_ptr<Settings> settings);

    NumericalFix numerical_fix() const noexcept { return numerical_fix_; }
    AccrualBias accrual_bias() const noexcept { return accrual_bias_; }
    ForwardsInCouponPeriod forwards_in_coupon_period() const noexcept { return forwards_in_coupon_period_; }
    // Take effect at the next valuation; nobody is told.
    void set_numerical_fix(NumericalFix fix) noexcept { numerical_fix_ = fix; }
    void set_accrual_bias(AccrualBias bias) noexcept { accrual_bias_ = bias; }
    void set_forwards_in_coupon_period(ForwardsInCouponPeriod forwards) noexcept {
        forwards_in_coupon_period_ = forwards;
    }

    // Passes Actual/365 (Fixed); throws "{label} term structure day counter
    // ({name}) should be Act/365(Fixed)", with "(none)" for a curve without
    // day counter.
    static void check_day_counter(const std::optional<DayCounter>& day_counter, std::string_view label);

    // Throws, in this order: "no discount term structure set", "no
    // probability term structure set", the day-counter refusals (yield, then
    // probability), "no evaluation date set: the ISDA CDS engine needs
    // today's date", "yield term structure reference date ({}) should be
    // evaluation date ({})" and its probability twin, "ISDA engine not
    // compatible with non accrual paying CDS", "ISDA engine not compatible
    // with end period payment", "claim not set", "ISDA engine not compatible
    // with non face value claim", "maturity or protection start date not
    // set", the grid's refusals, "side, notional or spread not set",
    // "upfront payment not set"; while summing, "premium leg flow #{} is not
    // a coupon", "ISDA engine requires a coupon day counter Act/365Fixed or
    // Act/360 ({})" and the curves' errors. The results are written at the
    // end only.
    void calculate() override;

  private:
    IsdaNodeGrid grid_;
    NumericalFix numerical_fix_ = NumericalFix::Taylor;
    AccrualBias accrual_bias_ = AccrualBias::HalfDayBias;
    ForwardsInCouponPeriod forwards_in_coupon_period_ = ForwardsInCouponPeriod::Piecewise;
};

}  // namespace kestrone
