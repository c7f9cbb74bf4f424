#pragma once
// Credit default swaps: protection on a reference entity bought or sold for
// a running spread paid on a premium schedule, optionally with an upfront
// payment, an accrual rebate and a claim paid on default.
//
// The premium leg holds one fixed-rate coupon per schedule period (the
// spread on the notional, simple, under the premium day counter, paid on
// the period's end rolled by the payment convention); the first coupon
// accrues from the first schedule date even when protection starts later,
// and the engines apply the protection start themselves. The upfront and
// the rebate are paid on the upfront date; the rebate returns what the
// premium leg has accrued at trade date + 1.
//
// The swap is valued by a CDS engine (mid-point or ISDA) through the two
// blocks below; it observes the evaluation date of its `Settings` and its
// engine. The engine must read the same `Settings`; nothing checks it.

#include <cstdint>
#include <memory>
#include <optional>
#include <source_location>

#include "cashflows/cashflow.hpp"
#include "cashflows/simplecashflow.hpp"
#include "handle.hpp"
#include "instrument.hpp"
#include "pricingengine.hpp"
#include "settings.hpp"
#include "time/calendar.hpp"
#include "time/dategeneration.hpp"
#include "time/daycounter.hpp"
#include "time/period.hpp"
#include "time/schedule.hpp"

namespace kestrone {

class YieldTermStructure;

enum class ProtectionSide : std::uint8_t {
    // Pays the premium, receives the claim.
    Buyer = 0,
    Seller = 1,
};

// The engine that implied hazard rates and CDS helpers build.
enum class PricingModel : std::uint8_t {
    Midpoint = 0,
    Isda = 1,
};

// The one check of a recovery rate, shared by the CDS engines, the CDS
// helpers and the implied hazard rate: a fraction of the notional, finite
// and within [0, 1]. Throws "recovery rate ({}) must lie in [0, 1]", located
// at the caller.
void check_recovery_rate(double recovery_rate, std::source_location where = std::source_location::current());

// The amount paid on default.
class Claim {
  public:
    virtual ~Claim() = default;
    virtual double amount(Date default_date, double notional, double recovery_rate) const = 0;
    // The claim as its concrete type for callers that recognise it (through
    // `dynamic_cast`), or null for a claim that does not want to be
    // recognised.
    virtual const Claim* as_any() const noexcept { return nullptr; }
};

// (1 - recovery) of the notional, whatever the date.
class FaceValueClaim final : public Claim {
  public:
    double amount(Date, double notional, double recovery_rate) const override {
        return (1.0 - recovery_rate) * notional;
    }
    const Claim* as_any() const noexcept override { return this; }
};

// The optional contract terms; the defaults are those of the plain
// constructor.
struct CdsTerms {
    // Unset: the first schedule date.
    std::optional<Date> protection_start = std::nullopt;
    // Of the upfront and the rebate. Unset: `cash_settlement_days` business
    // days of the schedule's calendar after the trade date.
    std::optional<Date> upfront_date = std::nullopt;
    // Unset: the protection start under the CDS and CDS2015 rules, the day
    // before it under any other.
    std::optional<Date> trade_date = std::nullopt;
    // Null: a face-value claim.
    std::shared_ptr<Claim> claim = nullptr;
    // Of the last premium period, also when it is the only one (the accrual
    // rebate of a one-coupon contract still counts in the premium day
    // counter). Unset: the premium day counter.
    std::optional<DayCounter> last_period_day_counter = std::nullopt;
    std::uint32_t cash_settlement_days = 3;
    // The premium accrued up to default is paid on default.
    bool settles_accrual = true;
    // Default payments at the default date rather than the period's payment
    // date.
    bool pays_at_default_time = true;
    // An accrual rebate flow is built.
    bool rebates_accrual = true;
};

// What a CDS engine receives. Unset numbers are `null_real`, unset dates
// the null date; the flows and the claim are shared with the swap.
class CreditDefaultSwapArguments final : public PricingEngineArguments {
  public:
    // Checks, in this order: "side not set", "notional not set", "null
    // notional set" (0; a NaN passes), "spread not set", "coupons not set",
    // "upfront payment not set", "claim not set", "protection start date
    // not set", "maturity date not set".
    void validate() const override;

    double notional = null_real;
    double upfront = null_real;
    double spread = null_real;
    Leg leg;
    Date protection_start;
    Date maturity;
    std::shared_ptr<SimpleCashFlow> upfront_payment;
    std::shared_ptr<SimpleCashFlow> accrual_rebate;
    std::shared_ptr<Claim> claim;
    bool settles_accrual = false;
    bool pays_at_default_time = false;
    std::optional<ProtectionSide> side;
};

// What a CDS engine answers; unset values are `null_real`. The engines put
// nothing into the additional results.
class CreditDefaultSwapResults final : public PricingEngineResults {
  public:
    void reset() override;
    const InstrumentResults* base() const override { return &instrument; }

    InstrumentResults instrument;
    double fair_spread = null_real;
    double fair_upfront = null_real;
    double coupon_leg_bps = null_real;
    double coupon_leg_npv = null_real;
    double default_leg_npv = null_real;
    double upfront_bps = null_real;
    double upfront_npv = null_real;
    double accrual_rebate_npv = null_real;
};

class CreditDefaultSwap final : public Instrument {
    struct Passkey {
        explicit Passkey() = default;
    };

  public:
    // No upfront, the default terms (a rebate, three settlement days) with
    // the two flags given.
    CreditDefaultSwap(ProtectionSide side, double notional, double spread, const Schedule& schedule,
                      BusinessDayConvention payment_convention, const DayCounter& day_counter, bool settles_accrual,
                      bool pays_at_default_time, std::shared_ptr<Settings> settings);

    // The general constructor. Throws "CreditDefaultSwap needs a non-empty
    // schedule.", "protection can not start after accrual" (a protection
    // start after the first schedule date, except under the CDS and CDS2015
    // rules), "The cash settlement date must not be before the protection
    // start date.", "premium leg flow #{} is not a coupon", and the errors of
    // the leg builder and of the flows. A schedule of one date gives an
    // empty premium leg.
    static std::shared_ptr<CreditDefaultSwap> from_terms(ProtectionSide side, double notional,
                                                         std::optional<double> upfront, double spread,
                                                         const Schedule& schedule,
                                                         BusinessDayConvention payment_convention,
                                                         const DayCounter& day_counter, const CdsTerms& terms,
                                                         std::shared_ptr<Settings> settings);
    // `from_terms` without an upfront.
    static std::shared_ptr<CreditDefaultSwap> with_terms(ProtectionSide side, double notional, double spread,
                                                         const Schedule& schedule,
                                                         BusinessDayConvention payment_convention,
                                                         const DayCounter& day_counter, const CdsTerms& terms,
                                                         std::shared_ptr<Settings> settings);

    CreditDefaultSwap(Passkey, ProtectionSide side, double notional, std::optional<double> upfront, double spread,
                      const Schedule& schedule, BusinessDayConvention payment_convention,
                      const DayCounter& day_counter, const CdsTerms& terms, std::shared_ptr<Settings> settings);

    // Each values the swap first, then throws "fair spread not available"
    // (fair upfront, coupon-leg NPV, default-leg NPV likewise) when the
    // engine gave none.
    double fair_spread() const;
    double fair_upfront() const;
    double coupon_leg_npv() const;
    double default_leg_npv() const;
    // The last results as they stand, without valuing.
    std::optional<double> coupon_leg_bps() const noexcept { return coupon_leg_bps_; }
    std::optional<double> upfront_bps() const noexcept { return upfront_bps_; }
    std::optional<double> upfront_npv() const noexcept { return upfront_npv_; }
    std::optional<double> accrual_rebate_npv() const noexcept { return accrual_rebate_npv_; }

    ProtectionSide side() const noexcept { return side_; }
    double notional() const noexcept { return notional_; }
    double running_spread() const noexcept { return spread_; }
    std::optional<double> upfront() const noexcept { return upfront_; }
    bool settles_accrual() const noexcept { return settles_accrual_; }
    bool pays_at_default_time() const noexcept { return pays_at_default_time_; }
    // The premium leg, coupons in schedule order.
    const Leg& coupons() const noexcept { return leg_; }
    const std::shared_ptr<Claim>& claim() const noexcept { return claim_; }
    // Always present; amount 0 without an upfront.
    const std::shared_ptr<SimpleCashFlow>& upfront_payment() const noexcept { return upfront_payment_; }
    // Null without a rebate.
    const std::shared_ptr<SimpleCashFlow>& accrual_rebate() const noexcept { return accrual_rebate_; }
    Date protection_start() const noexcept { return protection_start_; }
    Date trade_date() const noexcept { return trade_date_; }
    std::uint32_t cash_settlement_days() const noexcept { return cash_settlement_days_; }
    // The last schedule date.
    Date maturity() const noexcept { return maturity_; }
    const std::shared_ptr<Settings>& settings() const noexcept { return settings_; }
    // The accrual end of the last premium coupon. Throws "protection end
    // date requires a non-empty premium leg" and "protection end date
    // requires a final premium coupon".
    Date protection_end_date() const;

    // The flat hazard rate at which the swap is worth `target_npv` under
    // `model`, on `discount` with `recovery_rate`: Brent's method from the
    // guess spread / (1 - recovery) x 365/360 with a tenth of it as the
    // step, to `accuracy`, within 100 valuations. The swap is valued by a
    // private engine on a private flat curve that moves with the swap's
    // evaluation date (no settlement days, weekends only, `day_counter`);
    // its own engine, results and flags are left alone. Throws the
    // recovery-rate refusal first, then the argument-block refusals and the
    // solver's; a valuation that fails
    // shows as the solver's "function value must be finite, got f({}) =
    // NaN".
    double implied_hazard_rate(double target_npv, const Handle<YieldTermStructure>& discount,
                               const DayCounter& day_counter, double recovery_rate, double accuracy,
                               PricingModel model) const;

    // Live while a premium flow is still to come at the evaluation date; the
    // upfront and the rebate do not count, and an empty leg has expired.
    bool is_expired() const override;
    // Takes only a `CreditDefaultSwapArguments` block; reuses its storage.
    void setup_arguments(PricingEngineArguments& arguments) const override;
    // Takes only a `CreditDefaultSwapResults` block.
    void fetch_results(const PricingEngineResults& results) const override;

  protected:
    // NPV, error estimate and every CDS result 0, the rebate NPV included.
    void setup_expired() const override;

  private:
    std::optional<double> upfront_;
    mutable std::optional<double> fair_spread_;
    mutable std::optional<double> fair_upfront_;
    mutable std::optional<double> coupon_leg_bps_;
    mutable std::optional<double> coupon_leg_npv_;
    mutable std::optional<double> default_leg_npv_;
    mutable std::optional<double> upfront_bps_;
    mutable std::optional<double> upfront_npv_;
    mutable std::optional<double> accrual_rebate_npv_;
    Leg leg_;
    std::shared_ptr<Settings> settings_;
    std::shared_ptr<Claim> claim_;
    std::shared_ptr<SimpleCashFlow> upfront_payment_;
    double notional_;
    double spread_;
    std::shared_ptr<SimpleCashFlow> accrual_rebate_;
    Date protection_start_;
    Date trade_date_;
    std::uint32_t cash_settlement_days_;
    Date maturity_;
    ProtectionSide side_;
    bool settles_accrual_;
    bool pays_at_default_time_;
};

// The standard maturity of a CDS traded on `trade_date` with `tenor` under
// the roll conventions of `rule` (OldCDS, CDS or CDS2015): the quarterly
// twentieth before the trade date plus the tenor plus 3 months; under
// CDS2015 the semi-annual roll moves a June or December anchor back one
// quarter, and a 0M tenor there gives no maturity. Throws for another rule,
// a tenor that is not a multiple of 3 months (any number of years passes),
// a 0M tenor under OldCDS, and a maturity not after the trade date.
std::optional<Date> cds_maturity(Date trade_date, Period tenor, DateGeneration rule);

namespace detail {

// `days` business days of `calendar` after `trade_date`, rolled by
// `convention`: the default upfront date of the swap and of its builder.
Date cds_cash_settlement_date(const Calendar& calendar, Date trade_date, std::uint32_t days,
                              BusinessDayConvention convention);

}  // namespace detail

}  // namespace kestrone
