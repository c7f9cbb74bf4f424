#pragma once
// Default-probability helpers: CDS quotes turned into conditions on the
// credit curve being bootstrapped.
//
// `SpreadCdsHelper` quotes the fair running spread of a standard contract,
// `UpfrontCdsHelper` its fair upfront on top of a fixed running spread. Each
// owns a private `CreditDefaultSwap` (notional 100, protection bought)
// priced by its own mid-point or ISDA engine on a probability handle that
// `set_term_structure` links weakly to the curve being built, and on the
// caller's discount curve. The contract follows the evaluation date of the
// helper's `Settings`: its protection starts `settlement_days` calendar days
// after it, its schedule runs to the standard CDS maturity of the tenor
// (under the CDS rules) or to the start plus the tenor, and a new evaluation
// date rebuilds dates, schedule and contract. The helper's node sits on the
// later of the contract's last schedule date and that date rolled by the
// payment convention (protection and accrual end on the first, the last
// payment falls on the second), one day later under the ISDA model, whose
// protection covers the last day.
//
// The contract is rebuilt at every `set_term_structure` (every bootstrap
// run) and every re-dating, so a bootstrap always prices contracts built for
// its own evaluation date and curve. A date set-up computes every date
// before writing any: a failure keeps the last good dates, and it is the
// helper's answer, surviving every rebuild, until a set-up succeeds. A
// contract that cannot be built leaves its error as the answer likewise.
//
// `implied_quote` values the contract afresh every time, because the curve
// being bootstrapped moves its nodes without telling the contract. Asked
// directly while the linked curve is stale (a quote moved), it first brings
// the curve up to date, which runs its bootstrap and rebuilds this helper's
// contract; then it values the rebuilt contract with exclusive access, so a
// valuation that reached the helper again from inside itself, which valid
// use cannot do, stops instead of replacing the contract under it.
//
// Construction is two-phase: the helper is shared before its first date
// set-up, so that the re-dating can hold it weakly. Ownership: the helper
// holds its settings, handles and contract; its curves hold it, and it
// holds them only weakly.

#include <cstdint>
#include <memory>
#include <optional>
#include <variant>

#include "handle.hpp"
#include "instruments/creditdefaultswap.hpp"
#include "quote.hpp"
#include "settings.hpp"
#include "termstructures/bootstraphelper.hpp"
#include "termstructures/credit/defaulttermstructure.hpp"
#include "termstructures/yieldtermstructure.hpp"
#include "time/calendar.hpp"
#include "time/dategeneration.hpp"
#include "time/daycounter.hpp"
#include "time/period.hpp"
#include "time/schedule.hpp"

namespace kestrone {

// The helpers of credit curves.
using DefaultProbabilityHelper = BootstrapHelper<DefaultProbabilityTermStructure>;

// The contract terms a caller may override; the defaults are those of
// `SpreadCdsHelper::make`.
struct CdsHelperTerms {
    PricingModel model = PricingModel::Midpoint;
    bool settles_accrual = true;
    bool pays_at_default_time = true;
    // Of the accrual. Unset: the protection start.
    std::optional<Date> start_date = std::nullopt;
    std::optional<DayCounter> last_period_day_counter = std::nullopt;
    bool rebates_accrual = true;
};

// What the two CDS helpers share: the contract's conventions, its dates and
// schedule, the contract itself (or what keeps it from being built) and its
// valuation.
class CdsHelperCore : public DefaultProbabilityHelper {
  public:
    // Links the helper and the engine's probability handle to `curve`, both
    // weakly, then rebuilds the contract; never fails (a failure to build is
    // kept as the helper's answer).
    void set_term_structure(const std::shared_ptr<DefaultProbabilityTermStructure>& curve) override;

    // The contract of the last rebuild, or what kept it from being built.
    // Throws "the helper's credit default swap is built when the
    // bootstrapping curve is set" before the first rebuild.
    std::shared_ptr<CreditDefaultSwap> swap() const;

    Period tenor() const noexcept { return tenor_; }
    std::int32_t settlement_days() const noexcept { return settlement_days_; }
    const Calendar& calendar() const noexcept { return calendar_; }
    Frequency frequency() const noexcept { return frequency_; }
    BusinessDayConvention payment_convention() const noexcept { return payment_convention_; }
    DateGeneration rule() const noexcept { return rule_; }
    const DayCounter& day_counter() const noexcept { return day_counter_; }
    double recovery_rate() const noexcept { return recovery_rate_; }
    const Handle<YieldTermStructure>& discount_curve() const noexcept { return discount_curve_; }
    const CdsHelperTerms& terms() const noexcept { return terms_; }
    const std::shared_ptr<Settings>& settings() const noexcept { return base().date_watch()->settings; }
    // The handle the contract's engine reads.
    const Handle<DefaultProbabilityTermStructure>& probability() const noexcept { return probability_; }
    // Of the last good date set-up (null before the first).
    Date protection_start() const noexcept { return protection_start_; }
    const Schedule& schedule() const noexcept { return schedule_; }

  protected:
    struct Private {};

    // Builds the relative-date base over `settings` (following its
    // evaluation date), refuses a recovery rate that is not finite or lies
    // outside [0, 1] ("recovery rate ({}) must lie in [0, 1]") and registers
    // its observer with `discount_curve`.
    CdsHelperCore(QuoteHandle quote, Period tenor, std::int32_t settlement_days, Calendar calendar,
                  Frequency frequency, BusinessDayConvention payment_convention, DateGeneration rule,
                  DayCounter day_counter, double recovery_rate, Handle<YieldTermStructure> discount_curve,
                  CdsHelperTerms terms, std::shared_ptr<Settings> settings);

    // The second phase of construction: installs the re-dating (holding the
    // helper weakly) and runs the first date set-up, whose failure is thrown
    // (the helper is dropped).
    template <class Helper>
    static std::shared_ptr<Helper> finish(std::shared_ptr<Helper> helper) {
        RelativeDateHelperBase::bind_reinitialise(helper, [](Helper& h) { static_cast<CdsHelperCore&>(h).redate(); });
        static_cast<CdsHelperCore&>(*helper).set_up_dates();
        static_cast<CdsHelperCore&>(*helper).check_dates();
        return helper;
    }

    // The contract of the current schedule on `terms` (the helper's, with no
    // upfront date), without its engine.
    virtual std::shared_ptr<CreditDefaultSwap> build_swap(const Schedule& schedule, CdsTerms terms) const = 0;
    // The dates a helper computes beyond the core's (the upfront date), from
    // the evaluation date; may throw, and writes nothing.
    virtual Date extra_date(Date) const { return Date(); }
    virtual void write_extra_date(Date) {}

    // The first step of every answer: throws a copy of the contract slot's
    // error.
    void check_contract() const { static_cast<void>(contract()); }
    // Brings the linked curve, if any, up to date; its failure is thrown.
    void update_curve() const;
    // The contract now in the slot (or its error), valued afresh with
    // exclusive access; a second valuation from inside this one stops.
    std::shared_ptr<CreditDefaultSwap> valued_contract() const;

  private:
    // Computes every date and the schedule, and writes them only when all
    // succeeded; stores or clears the failure. Never throws a
    // `KestroneError`.
    void set_up_dates();
    // Throws the stored set-up failure.
    void check_dates() const;
    // A new evaluation date: new dates, then a new contract (or the set-up
    // failure in the slot).
    void redate();
    // Replaces the contract slot: the set-up failure, the new contract with
    // its engine, or the failure to build it.
    void rebuild_swap();
    Date evaluation_date() const;
    const std::shared_ptr<CreditDefaultSwap>& contract() const;

    Period tenor_;
    Calendar calendar_;
    DayCounter day_counter_;
    Handle<YieldTermStructure> discount_curve_;
    Handle<DefaultProbabilityTermStructure> probability_;
    CdsHelperTerms terms_;
    Schedule schedule_;
    std::variant<std::shared_ptr<CreditDefaultSwap>, KestroneError> swap_;
    std::optional<KestroneError> date_error_;
    double recovery_rate_;
    Date protection_start_;
    std::int32_t settlement_days_;
    Frequency frequency_;
    BusinessDayConvention payment_convention_;
    DateGeneration rule_;
    // Set while the contract is valued for an answer.
    mutable bool valuing_ = false;
};

// A contract quoted by its fair running spread.
class SpreadCdsHelper final : public CdsHelperCore {
  public:
    // With the default terms. Fails for a recovery rate that is not finite
    // or lies outside [0, 1] ("recovery rate ({}) must lie in [0, 1]"),
    // without an evaluation date ("a relative-date helper always tracks an
    // evaluation date"), for a frequency without a period ("no period
    // equivalent for the given frequency: ..."), with the errors of
    // `cds_maturity`, and with "the CDS2015 contract quoted at a zero tenor
    // on {} has already matured (creditdefaultswap:494)".
    static std::shared_ptr<SpreadCdsHelper> make(QuoteHandle running_spread, Period tenor,
                                                 std::int32_t settlement_days, Calendar calendar, Frequency frequency,
                                                 BusinessDayConvention payment_convention, DateGeneration rule,
                                                 DayCounter day_counter, double recovery_rate,
                                                 Handle<YieldTermStructure> discount_curve,
                                                 std::shared_ptr<Settings> settings);
    static std::shared_ptr<SpreadCdsHelper> with_terms(QuoteHandle running_spread, Period tenor,
                                                       std::int32_t settlement_days, Calendar calendar,
                                                       Frequency frequency, BusinessDayConvention payment_convention,
                                                       DateGeneration rule, DayCounter day_counter,
                                                       double recovery_rate,
                                                       Handle<YieldTermStructure> discount_curve,
                                                       CdsHelperTerms terms, std::shared_ptr<Settings> settings);

    SpreadCdsHelper(Private, QuoteHandle running_spread, Period tenor, std::int32_t settlement_days,
                    Calendar calendar, Frequency frequency, BusinessDayConvention payment_convention,
                    DateGeneration rule, DayCounter day_counter, double recovery_rate,
                    Handle<YieldTermStructure> discount_curve, CdsHelperTerms terms,
                    std::shared_ptr<Settings> settings);

    // The contract's fair spread: the slot's error, the curve's failure,
    // the valuation's, or "fair spread not available".
    double implied_quote() const override;

  private:
    std::shared_ptr<CreditDefaultSwap> build_swap(const Schedule& schedule, CdsTerms terms) const override;
};

// A contract quoted by its fair upfront, as a fraction of the notional, on
// top of a fixed running spread; the upfront is paid `upfront_settlement_days`
// business days after the evaluation date.
class UpfrontCdsHelper final : public CdsHelperCore {
  public:
    // Fails as `SpreadCdsHelper::make` does, and when the upfront date
    // leaves the supported dates.
    static std::shared_ptr<UpfrontCdsHelper> make(QuoteHandle upfront, double running_spread, Period tenor,
                                                  std::int32_t settlement_days, Calendar calendar,
                                                  Frequency frequency, BusinessDayConvention payment_convention,
                                                  DateGeneration rule, DayCounter day_counter, double recovery_rate,
                                                  Handle<YieldTermStructure> discount_curve,
                                                  std::uint32_t upfront_settlement_days, CdsHelperTerms terms,
                                                  std::shared_ptr<Settings> settings);

    UpfrontCdsHelper(Private, QuoteHandle upfront, double running_spread, Period tenor,
                     std::int32_t settlement_days, Calendar calendar, Frequency frequency,
                     BusinessDayConvention payment_convention, DateGeneration rule, DayCounter day_counter,
                     double recovery_rate, Handle<YieldTermStructure> discount_curve,
                     std::uint32_t upfront_settlement_days, CdsHelperTerms terms,
                     std::shared_ptr<Settings> settings);

    // The contract's fair upfront, valued with the settings' flag for
    // today's cash flows set (the upfront may be paid today) and put back
    // as it was on every path, without notification. The curve is brought
    // up to date before the flag is set, so the other helpers' valuations
    // in that bootstrap see the caller's flag.
    double implied_quote() const override;

    double running_spread() const noexcept { return running_spread_; }
    std::uint32_t upfront_settlement_days() const noexcept { return upfront_settlement_days_; }
    Date upfront_date() const noexcept { return upfront_date_; }

  private:
    std::shared_ptr<CreditDefaultSwap> build_swap(const Schedule& schedule, CdsTerms terms) const override;
    Date extra_date(Date evaluation_date) const override;
    void write_extra_date(Date date) override { upfront_date_ = date; }

    double running_spread_;
    std::uint32_t upfront_settlement_days_;
    Date upfront_date_;
};

}  // namespace kestrone
