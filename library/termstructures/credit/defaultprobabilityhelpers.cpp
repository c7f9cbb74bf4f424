/*
 * Implements the two CDS bootstrap helpers on a shared core. The core turns the tracked evaluation
 * date into a protection start, a schedule and node dates, then builds a buyer contract priced by
 * a mid-point or ISDA engine that reads the probability handle. set_up_dates computes every date
 * before storing any and keeps a failure in date_error_. rebuild_swap puts either a contract or an
 * error into the swap_ slot. Answers call check_contract, update_curve and valued_contract in that
 * order, and the upfront helper also forces today's cash flows to count while it values.
 */
#include "termstructures/credit/defaultprobabilityhelpers.hpp"

#include <algorithm>
#include <utility>

#include "errors.hpp"
#include "pricingengines/credit/isdacdsengine.hpp"
#include "pricingengines/credit/midpointcdsengine.hpp"

namespace kestrone {

namespace {

// The settings' flag for today's cash flows set to true for as long as it
// lives, then put back; nobody is told either time.
class TodaysCashFlowsIncluded {
  public:
    // The old value is read in the initializer list, before the body overwrites it, so the
    // destructor restores exactly what was there.
    explicit TodaysCashFlowsIncluded(Settings& settings)
        : settings_(settings), saved_(settings.include_todays_cash_flows()) {
        settings_.set_include_todays_cash_flows(true);
    }
    // Runs on every exit from the scope, including an exception thrown by the valuation, so the
    // flag is not left forced on.
    ~TodaysCashFlowsIncluded() { settings_.set_include_todays_cash_flows(saved_); }
    // Copying is deleted so that only one object restores the flag; a copy would write the saved
    // value back a second time.
    TodaysCashFlowsIncluded(const TodaysCashFlowsIncluded&) = delete;
    TodaysCashFlowsIncluded& operator=(const TodaysCashFlowsIncluded&) = delete;

  private:
    Settings& settings_;
    std::optional<bool> saved_;
};

// Produces the error object that fills the contract slot before the first rebuild: KS_FAIL throws,
// and the catch hands back the thrown KestroneError with the macro's message.
KestroneError unbuilt_contract_error() {
    try {
        KS_FAIL("the helper's credit default swap is built when the bootstrapping curve is set");
    } catch (const KestroneError& error) {
        return error;
    }
}

}  // namespace

// ---- CdsHelperCore

CdsHelperCore::CdsHelperCore(QuoteHandle quote, Period tenor, std::int32_t settlement_days, Calendar calendar,
                             Frequency frequency, BusinessDayConvention payment_convention, DateGeneration rule,
                             DayCounter day_counter, double recovery_rate,
                             Handle<YieldTermStructure> discount_curve, CdsHelperTerms terms,
                             std::shared_ptr<Settings> settings)
    : DefaultProbabilityHelper(RelativeDateHelperBase::make(std::move(quote), std::move(settings), true)),
      tenor_(tenor),
      calendar_(std::move(calendar)),
      day_counter_(std::move(day_counter)),
      discount_curve_(std::move(discount_curve)),
      terms_(std::move(terms)),
      schedule_(std::vector<Date>{}),
      swap_(unbuilt_contract_error()),
      recovery_rate_(recovery_rate),
      settlement_days_(settlement_days),
      frequency_(frequency),
      payment_convention_(payment_convention),
      rule_(rule) {
    // A rejected rate throws from the constructor, before the observer is registered with the
    // discount curve.
    check_recovery_rate(recovery_rate);
    // The helper is then notified when the discount curve changes, as it is when its quote
    // changes.
    discount_curve_.register_observer(base().observer());
}

Date CdsHelperCore::evaluation_date() const {
    // The base records the evaluation date it last tracked; reading that instead of the settings
    // keeps a set-up on the date the base observed.
    const std::optional<Date>& seen = base().date_watch()->last_evaluation_date;
    KS_REQUIRE(seen.has_value(), "a relative-date helper always tracks an evaluation date");
    return *seen;
}

void CdsHelperCore::set_up_dates() {
    try {
        const Date today = evaluation_date();
        // Adds calendar days, not business days: with one settlement day the protection starts on
        // the next calendar date, even if that date is a holiday.
        const Date protection_start = today + settlement_days_;
        // An explicit start date replaces only the schedule's first date; protection_start_ still
        // follows the evaluation date.
        Date start = terms_.start_date.value_or(protection_start);
        // Under the CDS rules the start stays unadjusted, while every other rule rolls it by the
        // payment convention.
        if (!is_cds_rule(rule_)) start = calendar_.adjust(start, payment_convention_);
        Date end;
        // OldCDS takes its end from cds_maturity here, like the CDS rules, although at the start
        // it was rolled like any other rule.
        if (rule_ == DateGeneration::OldCDS || is_cds_rule(rule_)) {
            const Date reference = terms_.start_date.value_or(today);
            // cds_maturity returns nothing when no maturity remains for this reference and tenor,
            // and the requirement turns that into the stored date error.
            const std::optional<Date> maturity = cds_maturity(reference, tenor_, rule_);
            KS_REQUIRE(maturity.has_value(),
                       "the CDS2015 contract quoted at a zero tenor on {} has already matured (creditdefaultswap:494)",
                       reference);
            end = *maturity;
        } else {
            // With an explicit start, the tenor counts from that start plus the settlement days.
            // Without one it counts from the protection start: with one settlement day and a 5Y
            // tenor, the end is five years after tomorrow.
            const Date reference = terms_.start_date ? *terms_.start_date + settlement_days_ : protection_start;
            end = reference + tenor_;
        }
        // The termination date stays unadjusted and end-of-month is off, so the schedule's last
        // date is the raw end computed above.
        Schedule schedule = MakeSchedule()
                                .from(start)
                                .to(end)
                                .with_frequency(frequency_)
                                .with_calendar(calendar_)
                                .with_convention(payment_convention_)
                                .with_termination_date_convention(BusinessDayConvention::Unadjusted)
                                .with_rule(rule_)
                                .end_of_month(false)
                                .build();
        // The helper's earliest date is the first schedule date, which an explicit start date can
        // move away from the protection start.
        const Date earliest = schedule.dates().front();
        // The last payment rolls by the payment convention, but protection
        // and accrual run to the unadjusted maturity, which a rolling back
        // (Preceding, or Modified Following at a month end) leaves later.
        const Date maturity = schedule.dates().back();
        // A maturity on a Saturday rolls to Monday under Following, and Monday becomes the node.
        // Under Preceding it rolls to Friday, so the unadjusted Saturday stays the node.
        Date latest = std::max(maturity, calendar_.adjust(maturity, payment_convention_));
        // The ISDA model protects through the maturity date itself.
        if (terms_.model == PricingModel::Isda) latest = latest + 1;
        // Computed before anything is written, so a throwing upfront date leaves the old dates in
        // place, like any other failure in this block.
        const Date extra = extra_date(today);

        // Writing starts only after every computation has succeeded. The error is cleared last, so
        // a failure persists until one full set-up succeeds.
        protection_start_ = protection_start;
        schedule_ = std::move(schedule);
        mutable_base().set_earliest_date(earliest);
        mutable_base().set_latest_date(latest);
        write_extra_date(extra);
        date_error_.reset();
    } catch (const KestroneError& failure) {
        // Only KestroneError is caught. The previous dates and schedule stay as they were, and the
        // error surfaces at the next check_dates or rebuild.
        date_error_ = failure;
    }
}

void CdsHelperCore::check_dates() const {
    // Throws a copy, so the stored error remains for later calls.
    if (date_error_) throw KestroneError(*date_error_);
}

// Dates come first because rebuild_swap reads schedule_, protection_start_ and date_error_. The
// other order would build a contract on the previous evaluation date.
void CdsHelperCore::redate() {
    set_up_dates();
    rebuild_swap();
}

void CdsHelperCore::rebuild_swap() {
    // A pending date error replaces any existing contract, so answers fail until a set-up succeeds
    // instead of pricing stale dates.
    if (date_error_) {
        swap_ = *date_error_;
        return;
    }
    try {
        // The trade date is the evaluation date and cash settlement is fixed at three days. No
        // upfront date is set here; UpfrontCdsHelper's build_swap fills it in.
        const CdsTerms terms{.protection_start = protection_start_,
                             .upfront_date = std::nullopt,
                             .trade_date = evaluation_date(),
                             .claim = nullptr,
                             .last_period_day_counter = terms_.last_period_day_counter,
                             .cash_settlement_days = 3,
                             .settles_accrual = terms_.settles_accrual,
                             .pays_at_default_time = terms_.pays_at_default_time,
                             .rebates_accrual = terms_.rebates_accrual};
        // build_swap is each helper's hook: a buyer contract on notional 100 whose upfront and
        // running spread differ between the two helpers.
        std::shared_ptr<CreditDefaultSwap> swap = build_swap(schedule_, terms);
        std::shared_ptr<CdsEngine> engine;
        if (terms_.model == PricingModel::Isda) {
            // The engine reads the probability handle, so it prices on whatever curve
            // set_term_structure linked; the three setters below fix its numerical conventions.
            auto isda = std::make_shared<IsdaCdsEngine>(probability_, recovery_rate_, discount_curve_, false,
                                                        settings());
            isda->set_numerical_fix(NumericalFix::Taylor);
            isda->set_accrual_bias(AccrualBias::HalfDayBias);
            isda->set_forwards_in_coupon_period(ForwardsInCouponPeriod::Piecewise);
            engine = std::move(isda);
        } else {
            engine = std::make_shared<MidPointCdsEngine>(probability_, recovery_rate_, discount_curve_, std::nullopt,
                                                         settings());
        }
        // The engine is attached before the contract enters the slot, so a contract stored here
        // always has an engine.
        swap->set_pricing_engine(std::move(engine));
        swap_ = std::move(swap);
    } catch (const KestroneError& failure) {
        // A failure to build also replaces the previous contract, so no answer uses a contract
        // from an earlier schedule.
        swap_ = failure;
    }
}

void CdsHelperCore::set_term_structure(const std::shared_ptr<DefaultProbabilityTermStructure>& curve) {
    // The base link comes first. The probability handle is then linked weakly, so the curve, which
    // holds the helper, is not kept alive by it.
    DefaultProbabilityHelper::set_term_structure(curve);
    probability_.link_to_weak(curve);
    rebuild_swap();
}

const std::shared_ptr<CreditDefaultSwap>& CdsHelperCore::contract() const {
    // Rethrows a copy of the stored error, and the slot keeps it for the next caller.
    if (const auto* error = std::get_if<KestroneError>(&swap_)) [[unlikely]]
        throw KestroneError(*error);
    return std::get<std::shared_ptr<CreditDefaultSwap>>(swap_);
}

// Returns the shared pointer by value, so a caller keeps this contract alive across later
// rebuilds.
std::shared_ptr<CreditDefaultSwap> CdsHelperCore::swap() const { return contract(); }

// Does nothing when no curve is linked.
void CdsHelperCore::update_curve() const {
    // Every credit curve brings itself up to date in its survival
    // probability, and time 0 is in the range of every curve. Inside a
    // bootstrap the curve counts as calculated and this costs a flag test.
    if (has_term_structure()) static_cast<void>(term_structure()->survival_probability(0.0, true));
}

std::shared_ptr<CreditDefaultSwap> CdsHelperCore::valued_contract() const {
    // The contract is fetched before the guard, so a slot error is thrown without touching
    // valuing_.
    std::shared_ptr<CreditDefaultSwap> swap = contract();
    // A nested valuation finds valuing_ still true and stops here.
    KS_STOP_UNLESS(!valuing_, "a CDS helper was asked for its implied quote while valuing its contract");
    valuing_ = true;
    // The local guard clears valuing_ when recalculate returns or throws, so one failed valuation
    // does not block every later one.
    struct Release {
        bool& flag;
        ~Release() { flag = false; }
    } release{valuing_};
    // Forces a full valuation even if the contract reports nothing changed. Returning the local
    // pointer keeps this contract alive even if the slot is replaced afterwards.
    swap->recalculate();
    return swap;
}

// ---- SpreadCdsHelper

SpreadCdsHelper::SpreadCdsHelper(Private, QuoteHandle running_spread, Period tenor, std::int32_t settlement_days,
                                 Calendar calendar, Frequency frequency, BusinessDayConvention payment_convention,
                                 DateGeneration rule, DayCounter day_counter, double recovery_rate,
                                 Handle<YieldTermStructure> discount_curve, CdsHelperTerms terms,
                                 std::shared_ptr<Settings> settings)
    : CdsHelperCore(std::move(running_spread), tenor, settlement_days, std::move(calendar), frequency,
                    payment_convention, rule, std::move(day_counter), recovery_rate, std::move(discount_curve),
                    std::move(terms), std::move(settings)) {}

// Passes default terms to with_terms, so both factories share one construction path.
std::shared_ptr<SpreadCdsHelper> SpreadCdsHelper::make(QuoteHandle running_spread, Period tenor,
                                                       std::int32_t settlement_days, Calendar calendar,
                                                       Frequency frequency, BusinessDayConvention payment_convention,
                                                       DateGeneration rule, DayCounter day_counter,
                                                       double recovery_rate,
                                                       Handle<YieldTermStructure> discount_curve,
                                                       std::shared_ptr<Settings> settings) {
    return with_terms(std::move(running_spread), tenor, settlement_days, std::move(calendar), frequency,
                      payment_convention, rule, std::move(day_counter), recovery_rate, std::move(discount_curve),
                      CdsHelperTerms{}, std::move(settings));
}

std::shared_ptr<SpreadCdsHelper> SpreadCdsHelper::with_terms(QuoteHandle running_spread, Period tenor,
                                                             std::int32_t settlement_days, Calendar calendar,
                                                             Frequency frequency,
                                                             BusinessDayConvention payment_convention,
                                                             DateGeneration rule, DayCounter day_counter,
                                                             double recovery_rate,
                                                             Handle<YieldTermStructure> discount_curve,
                                                             CdsHelperTerms terms,
                                                             std::shared_ptr<Settings> settings) {
    // The constructor runs only the first phase. finish then binds the re-dating and runs the
    // first set-up, throwing its failure.
    return finish(std::make_shared<SpreadCdsHelper>(Private{}, std::move(running_spread), tenor, settlement_days,
                                                    std::move(calendar), frequency, payment_convention, rule,
                                                    std::move(day_counter), recovery_rate, std::move(discount_curve),
                                                    std::move(terms), std::move(settings)));
}

std::shared_ptr<CreditDefaultSwap> SpreadCdsHelper::build_swap(const Schedule& schedule, CdsTerms terms) const {
    // A buyer contract on notional 100 with no upfront and a running spread of 0.01; the answer is
    // its fair spread, not this coupon.
    return CreditDefaultSwap::from_terms(ProtectionSide::Buyer, 100.0, std::nullopt, 0.01, schedule,
                                         payment_convention(), day_counter(), terms, settings());
}

double SpreadCdsHelper::implied_quote() const {
    // Order matters: a slot error is thrown before the curve is touched, and updating the curve
    // can rebuild the contract before valued_contract reads the slot.
    check_contract();
    update_curve();
    return valued_contract()->fair_spread();
}

// ---- UpfrontCdsHelper

UpfrontCdsHelper::UpfrontCdsHelper(Private, QuoteHandle upfront, double running_spread, Period tenor,
                                   std::int32_t settlement_days, Calendar calendar, Frequency frequency,
                                   BusinessDayConvention payment_convention, DateGeneration rule,
                                   DayCounter day_counter, double recovery_rate,
                                   Handle<YieldTermStructure> discount_curve, std::uint32_t upfront_settlement_days,
                                   CdsHelperTerms terms, std::shared_ptr<Settings> settings)
    : CdsHelperCore(std::move(upfront), tenor, settlement_days, std::move(calendar), frequency, payment_convention,
                    rule, std::move(day_counter), recovery_rate, std::move(discount_curve), std::move(terms),
                    std::move(settings)),
      running_spread_(running_spread),
      upfront_settlement_days_(upfront_settlement_days) {}

std::shared_ptr<UpfrontCdsHelper> UpfrontCdsHelper::make(QuoteHandle upfront, double running_spread, Period tenor,
                                                         std::int32_t settlement_days, Calendar calendar,
                                                         Frequency frequency,
                                                         BusinessDayConvention payment_convention,
                                                         DateGeneration rule, DayCounter day_counter,
                                                         double recovery_rate,
                                                         Handle<YieldTermStructure> discount_curve,
                                                         std::uint32_t upfront_settlement_days, CdsHelperTerms terms,
                                                         std::shared_ptr<Settings> settings) {
    return finish(std::make_shared<UpfrontCdsHelper>(
        Private{}, std::move(upfront), running_spread, tenor, settlement_days, std::move(calendar), frequency,
        payment_convention, rule, std::move(day_counter), recovery_rate, std::move(discount_curve),
        upfront_settlement_days, std::move(terms), std::move(settings)));
}

// Counts upfront_settlement_days from the evaluation date on the helper's calendar and payment
// convention. A throw here aborts the whole date set-up.
Date UpfrontCdsHelper::extra_date(Date evaluation_date) const {
    return detail::cds_cash_settlement_date(calendar(), evaluation_date, upfront_settlement_days_,
                                            payment_convention());
}

std::shared_ptr<CreditDefaultSwap> UpfrontCdsHelper::build_swap(const Schedule& schedule,
                                                                CdsTerms terms) const {
    // upfront_date_ was written by the last successful set-up, so the contract's upfront date and
    // its schedule come from the same set-up.
    terms.upfront_date = upfront_date_;
    // An upfront of 0.01 on top of the fixed running spread; the answer is the fair upfront, not
    // this value.
    return CreditDefaultSwap::from_terms(ProtectionSide::Buyer, 100.0, 0.01, running_spread_, schedule,
                                         payment_convention(), day_counter(), terms, settings());
}

double UpfrontCdsHelper::implied_quote() const {
    check_contract();
    update_curve();
    // Scoped to the valuation alone: the guard is created after update_curve and restores the flag
    // when this function returns or throws.
    const TodaysCashFlowsIncluded included(*settings());
    return valued_contract()->fair_upfront();
}

}  // namespace kestrone
