/*
 * Implements the credit default swap. The constructor turns a schedule and contract terms into a
 * premium leg of fixed coupons at the spread, plus an upfront payment and, on request, an
 * accrual-rebate payment, both dated at the cash settlement date. `setup_arguments` copies all of
 * this into the engine block. `fetch_results` reads back the fair spread, fair upfront and leg
 * values, which the accessors return after `calculate`, throwing when the engine gave none.
 * `implied_hazard_rate` prices the same arguments with its own engine over a flat hazard curve and
 * solves for the rate that reaches a target value.
 */
#include "instruments/creditdefaultswap.hpp"

#include <cstddef>
#include <limits>
#include <utility>

#include "cashflows/coupon.hpp"
#include "cashflows/fixedrateleg.hpp"
#include "errors.hpp"
#include "interestrate.hpp"
#include "math/solvers1d/brent.hpp"
#include "null.hpp"
#include "pricingengines/credit/isdacdsengine.hpp"
#include "pricingengines/credit/midpointcdsengine.hpp"
#include "quotes/simplequote.hpp"
#include "termstructures/credit/flathazardrate.hpp"
#include "time/calendars/weekendsonly.hpp"

namespace kestrone {

// `where` is the location the failure is reported at, so passing the caller's location puts the
// caller's site in the error.
void check_recovery_rate(double recovery_rate, std::source_location where) {
    // NaN and the infinities fail the comparison too.
    if (!(recovery_rate >= 0.0 && recovery_rate <= 1.0)) [[unlikely]]
        fail_at(where, "recovery rate ({}) must lie in [0, 1]", recovery_rate);
}

void CreditDefaultSwapArguments::validate() const {
    // The checks run in this order, and notional is tested both for null and for exactly 0.
    // `accrual_rebate` is not checked, because it stays null unless the contract rebates accrual.
    KS_REQUIRE(side.has_value(), "side not set");
    KS_REQUIRE(!is_null(notional), "notional not set");
    KS_REQUIRE(notional != 0.0, "null notional set");
    KS_REQUIRE(!is_null(spread), "spread not set");
    KS_REQUIRE(!leg.empty(), "coupons not set");
    KS_REQUIRE(upfront_payment != nullptr, "upfront payment not set");
    KS_REQUIRE(claim != nullptr, "claim not set");
    KS_REQUIRE(!protection_start.is_null(), "protection start date not set");
    KS_REQUIRE(!maturity.is_null(), "maturity date not set");
}

void CreditDefaultSwapResults::reset() {
    // Every result goes back to null, so a run that sets only some results leaves the rest
    // reported as not available.
    instrument.reset();
    fair_spread = null_real;
    fair_upfront = null_real;
    coupon_leg_bps = null_real;
    coupon_leg_npv = null_real;
    default_leg_npv = null_real;
    upfront_bps = null_real;
    upfront_npv = null_real;
    accrual_rebate_npv = null_real;
}

namespace {

Leg premium_leg(double notional, double spread, const Schedule& schedule, BusinessDayConvention payment_convention,
                const DayCounter& day_counter, const std::optional<DayCounter>& last_period_day_counter) {
    // A single date spans no period: protection without premium.
    if (schedule.size() == 1) return {};
    // A schedule of n dates gives n - 1 coupons, with the spread as the coupon rate, compounded
    // simply.
    FixedRateLeg builder(schedule);
    builder.with_notional(notional)
        .with_coupon_rate(spread, day_counter, Compounding::Simple, Frequency::Annual)
        .with_payment_adjustment(payment_convention);
    if (last_period_day_counter) {
        // The leg builder keeps the last-period day counter for legs of two
        // coupons or more; a contract's only coupon is its last one all the
        // same and counts the maturity day like the last coupon of a longer
        // contract, so it takes the day counter as its first-period one.
        if (schedule.size() == 2)
            builder.with_first_period_day_counter(*last_period_day_counter);
        else
            builder.with_last_period_day_counter(*last_period_day_counter);
    }
    return FixedRateLeg::into_leg(builder.build());
}

// What the buyer gets back of the premium accrued at trade date + 1: the
// accrued amount of the coupon running then, nothing for an inner coupon
// paid exactly then, the whole coupon for the last one.
double accrual_rebate_amount(const Leg& leg, Date trade_date, Date first_schedule_date) {
    // A trade before the first schedule date comes before any accrual, so nothing is rebated.
    if (trade_date < first_schedule_date) return 0.0;
    // Take coupons paid 20 March, 20 June and 20 September. A trade on 19 June gives a reference
    // of 20 June, which is an inner coupon's payment date, so the rebate is 0. A trade on 1 April
    // gives the June coupon's amount accrued to 2 April.
    const Date reference = trade_date + 1;
    for (std::size_t i = 0; i < leg.size(); ++i) {
        const CashFlow& flow = *leg[i];
        // Coupons paid before the reference are already settled and are skipped.
        if (flow.date() < reference) continue;
        const Coupon* coupon = flow.as_coupon();
        KS_REQUIRE(coupon != nullptr, "premium leg flow #{} is not a coupon", i + 1);
        if (flow.date() == reference) return i + 1 == leg.size() ? coupon->amount() : 0.0;
        return coupon->accrued_amount(reference);
    }
    // Every coupon was paid before the reference, so nothing is left to rebate.
    return 0.0;
}

}  // namespace

// Only the two flags are taken from the caller; there is no upfront, and every other term keeps
// its default.
CreditDefaultSwap::CreditDefaultSwap(ProtectionSide side, double notional, double spread, const Schedule& schedule,
                                     BusinessDayConvention payment_convention, const DayCounter& day_counter,
                                     bool settles_accrual, bool pays_at_default_time,
                                     std::shared_ptr<Settings> settings)
    : CreditDefaultSwap(Passkey{}, side, notional, std::nullopt, spread, schedule, payment_convention, day_counter,
                        CdsTerms{.settles_accrual = settles_accrual, .pays_at_default_time = pays_at_default_time},
                        std::move(settings)) {}

std::shared_ptr<CreditDefaultSwap> CreditDefaultSwap::from_terms(ProtectionSide side, double notional,
                                                                 std::optional<double> upfront, double spread,
                                                                 const Schedule& schedule,
                                                                 BusinessDayConvention payment_convention,
                                                                 const DayCounter& day_counter,
                                                                 const CdsTerms& terms,
                                                                 std::shared_ptr<Settings> settings) {
    // `Passkey{}` lets `make_shared` reach the full constructor.
    return std::make_shared<CreditDefaultSwap>(Passkey{}, side, notional, upfront, spread, schedule,
                                               payment_convention, day_counter, terms, std::move(settings));
}

std::shared_ptr<CreditDefaultSwap> CreditDefaultSwap::with_terms(ProtectionSide side, double notional,
                                                                 double spread, const Schedule& schedule,
                                                                 BusinessDayConvention payment_convention,
                                                                 const DayCounter& day_counter,
                                                                 const CdsTerms& terms,
                                                                 std::shared_ptr<Settings> settings) {
    // Same as `from_terms` but with no upfront, which leaves the upfront payment at 0.
    return from_terms(side, notional, std::nullopt, spread, schedule, payment_convention, day_counter, terms,
                      std::move(settings));
}

CreditDefaultSwap::CreditDefaultSwap(Passkey, ProtectionSide side, double notional, std::optional<double> upfront,
                                     double spread, const Schedule& schedule,
                                     BusinessDayConvention payment_convention, const DayCounter& day_counter,
                                     const CdsTerms& terms, std::shared_ptr<Settings> settings)
    : upfront_(upfront),
      settings_(std::move(settings)),
      notional_(notional),
      spread_(spread),
      cash_settlement_days_(terms.cash_settlement_days),
      side_(side),
      settles_accrual_(terms.settles_accrual),
      pays_at_default_time_(terms.pays_at_default_time) {
    // Checked before the first and last schedule dates are read.
    KS_REQUIRE(!schedule.empty(), "CreditDefaultSwap needs a non-empty schedule.");
    const Date first = schedule.dates().front();
    const bool cds_rule = schedule.rule().has_value() && is_cds_rule(*schedule.rule());
    protection_start_ = terms.protection_start.value_or(first);
    // Only under a CDS date rule may protection start after the first schedule date. A non-CDS
    // schedule starting 20 March with protection from 21 March throws.
    KS_REQUIRE(cds_rule || protection_start_ <= first, "protection can not start after accrual");

    leg_ = premium_leg(notional, spread, schedule, payment_convention, day_counter, terms.last_period_day_counter);

    // Without a given trade date, a CDS-rule contract trades on the protection start and any other
    // contract on the day before, so protection from 20 March means a trade on 19 March.
    trade_date_ = terms.trade_date ? *terms.trade_date : cds_rule ? protection_start_ : protection_start_ - 1;
    Date upfront_date;
    if (terms.upfront_date) {
        upfront_date = *terms.upfront_date;
    } else {
        // Counts `cash_settlement_days_` on the schedule's calendar from the trade date, adjusting
        // under the payment convention.
        upfront_date = detail::cds_cash_settlement_date(schedule.calendar(), trade_date_, cash_settlement_days_,
                                                        payment_convention);
    }
    // The check applies to a given upfront date as well as to a derived one.
    KS_REQUIRE(upfront_date >= protection_start_,
               "The cash settlement date must not be before the protection start date.");
    // The upfront is a fraction of the notional: 0.02 on 10,000,000 pays 200,000, and a missing
    // upfront pays 0.
    upfront_payment_ = std::make_shared<SimpleCashFlow>(upfront ? notional * *upfront : 0.0, upfront_date);
    // Without `rebates_accrual`, `accrual_rebate_` stays null and is passed to the engines as
    // null.
    if (terms.rebates_accrual) {
        double rebate = 0.0;
        if (leg_.size() == 1 && terms.last_period_day_counter && trade_date_ >= first) {
            // The rebate counts the premium accrued up to trade date + 1 in
            // the premium day counter, without the maturity day that the
            // only coupon of the contract pays for.
            rebate = accrual_rebate_amount(
                premium_leg(notional, spread, schedule, payment_convention, day_counter, std::nullopt), trade_date_,
                first);
        } else {
            rebate = accrual_rebate_amount(leg_, trade_date_, first);
        }
        // The rebate is paid on the same date as the upfront.
        accrual_rebate_ = std::make_shared<SimpleCashFlow>(rebate, upfront_date);
    }

    // Only the evaluation date is observed; the flows built here are not registered.
    settings_->evaluation_date_observable().register_observer(observer());
    claim_ = terms.claim ? terms.claim : std::make_shared<FaceValueClaim>();
    // The maturity is the last schedule date, whereas `protection_end_date` reads the last
    // coupon's accrual end.
    maturity_ = schedule.dates().back();
}

namespace {

double available(const std::optional<double>& value, const char* what) {
    KS_REQUIRE(value.has_value(), "{} not available", what);
    return *value;
}

}  // namespace

double CreditDefaultSwap::fair_spread() const {
    // Each result accessor runs `calculate` first, then throws "... not available" if the engine
    // left that result null.
    calculate();
    return available(fair_spread_, "fair spread");
}

double CreditDefaultSwap::fair_upfront() const {
    calculate();
    return available(fair_upfront_, "fair upfront");
}

double CreditDefaultSwap::coupon_leg_npv() const {
    calculate();
    return available(coupon_leg_npv_, "coupon-leg NPV");
}

double CreditDefaultSwap::default_leg_npv() const {
    calculate();
    return available(default_leg_npv_, "default-leg NPV");
}

Date CreditDefaultSwap::protection_end_date() const {
    // An empty leg, as a one-date schedule gives, throws here.
    KS_REQUIRE(!leg_.empty(), "protection end date requires a non-empty premium leg");
    const Coupon* last = leg_.back()->as_coupon();
    KS_REQUIRE(last != nullptr, "protection end date requires a final premium coupon");
    return last->accrual_end_date();
}

bool CreditDefaultSwap::is_expired() const {
    // Walks back from the last coupon and returns at the first one not yet paid; an empty leg
    // counts as expired.
    for (auto it = leg_.rbegin(); it != leg_.rend(); ++it)
        if (!(*it)->has_occurred(*settings_)) return false;
    return true;
}

void CreditDefaultSwap::setup_arguments(PricingEngineArguments& arguments) const {
    CreditDefaultSwapArguments& block = argument_block<CreditDefaultSwapArguments>(arguments);
    block.side = side_;
    block.notional = notional_;
    // Assignment keeps the block's storage: a revaluation allocates nothing.
    block.leg = leg_;
    block.upfront_payment = upfront_payment_;
    block.accrual_rebate = accrual_rebate_;
    block.settles_accrual = settles_accrual_;
    block.pays_at_default_time = pays_at_default_time_;
    block.claim = claim_;
    // An absent upfront reaches the engine as null.
    block.upfront = null_from_optional(upfront_);
    block.spread = spread_;
    block.protection_start = protection_start_;
    block.maturity = maturity_;
}

void CreditDefaultSwap::fetch_results(const PricingEngineResults& results) const {
    const CreditDefaultSwapResults& block = result_block<CreditDefaultSwapResults>(results);
    Instrument::fetch_results(block);
    // Each null in the block becomes an empty optional, which its accessor reports as not
    // available.
    fair_spread_ = optional_from_null(block.fair_spread);
    fair_upfront_ = optional_from_null(block.fair_upfront);
    coupon_leg_bps_ = optional_from_null(block.coupon_leg_bps);
    coupon_leg_npv_ = optional_from_null(block.coupon_leg_npv);
    default_leg_npv_ = optional_from_null(block.default_leg_npv);
    upfront_bps_ = optional_from_null(block.upfront_bps);
    upfront_npv_ = optional_from_null(block.upfront_npv);
    accrual_rebate_npv_ = optional_from_null(block.accrual_rebate_npv);
}

double CreditDefaultSwap::implied_hazard_rate(double target_npv, const Handle<YieldTermStructure>& discount,
                                              const DayCounter& day_counter, double recovery_rate, double accuracy,
                                              PricingModel model) const {
    check_recovery_rate(recovery_rate);
    // The solver moves this quote, and the flat curve reads its hazard rate from it.
    const auto hazard_rate = std::make_shared<SimpleQuote>(0.0);
    // A flat curve with zero settlement days on a weekends-only calendar, moving with the
    // evaluation date of this swap's settings.
    const Handle<DefaultProbabilityTermStructure> probability(FlatHazardRate::from_parts(
        TermStructureBase::moving(0, calendars::weekends_only(), day_counter, settings_), QuoteHandle(hazard_rate)));
    std::shared_ptr<CdsEngine> engine;
    // `Isda` selects the ISDA engine; any other model gets the mid-point engine.
    if (model == PricingModel::Isda)
        engine = std::make_shared<IsdaCdsEngine>(probability, recovery_rate, discount, std::nullopt, settings_);
    else
        engine = std::make_shared<MidPointCdsEngine>(probability, recovery_rate, discount, std::nullopt, settings_);
    // The arguments are filled and validated only once, since only the hazard rate changes between
    // evaluations. An incomplete contract therefore throws here instead of failing inside the
    // solver.
    setup_arguments(engine->arguments());
    engine->arguments().validate();

    const auto objective = [&](double h) {
        // Setting an unchanged value notifies nobody.
        hazard_rate->set_value(h);
        // Results are reset before each run, so the value read below comes from this run.
        engine->reset();
        try {
            engine->calculate();
        } catch (const KestroneError&) {
            // The solver reports the failure as a value that is not finite.
            return std::numeric_limits<double>::quiet_NaN();
        }
        // A null value becomes NaN as well, so a run that yields no value is treated like a failed
        // run.
        const double npv = result_block<CreditDefaultSwapResults>(engine->results()).instrument.npv;
        return is_null(npv) ? std::numeric_limits<double>::quiet_NaN() : npv - target_npv;
    };
    // The starting guess is spread / (1 - recovery), scaled by 365/360. Spread 0.01 and recovery
    // 0.4 give 0.01 / 0.6 * 365 / 360, about 0.0169, with a first step of a tenth of that.
    const double guess = ((spread_ / (1.0 - recovery_rate)) * 365.0) / 360.0;
    return Brent(Solver1D{100, std::nullopt, std::nullopt}).solve_with_step(objective, accuracy, guess, 0.1 * guess);
}

void CreditDefaultSwap::setup_expired() const {
    Instrument::setup_expired();
    // Every result is set to 0, so for an expired swap the accessors return 0 instead of throwing.
    fair_spread_ = 0.0;
    fair_upfront_ = 0.0;
    coupon_leg_bps_ = 0.0;
    coupon_leg_npv_ = 0.0;
    default_leg_npv_ = 0.0;
    upfront_bps_ = 0.0;
    upfront_npv_ = 0.0;
    // Zeroed with the rest: an expired swap keeps no stale rebate value.
    accrual_rebate_npv_ = 0.0;
}

namespace detail {

Date cds_cash_settlement_date(const Calendar& calendar, Date trade_date, std::uint32_t days,
                              BusinessDayConvention convention) {
    // The unsigned count is checked against the largest `int32_t` before the cast, so a larger
    // count cannot become negative.
    KS_REQUIRE(days <= static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max()),
               "cash settlement days ({}) overflow Integer", days);
    return calendar.advance(trade_date, static_cast<std::int32_t>(days), TimeUnit::Days, convention, false);
}

}  // namespace detail

std::optional<Date> cds_maturity(Date trade_date, Period tenor, DateGeneration rule) {
    // Only the three CDS rules are accepted. Tenors must be whole years or a multiple of 3 months,
    // and a 0 tenor is refused under OldCDS.
    KS_REQUIRE(rule == DateGeneration::OldCDS || rule == DateGeneration::CDS || rule == DateGeneration::CDS2015,
               "cds_maturity should only be used with date generation rule CDS2015, CDS or OldCDS");
    KS_REQUIRE(tenor.unit() == TimeUnit::Years || (tenor.unit() == TimeUnit::Months && tenor.length() % 3 == 0),
               "cds_maturity expects a tenor that is a multiple of 3 months.");
    KS_REQUIRE(!(rule == DateGeneration::OldCDS && tenor.length() == 0), "A tenor of 0M is not supported for OldCDS.");
    Date anchor = previous_twentieth(trade_date, rule);
    if (rule == DateGeneration::CDS2015 && (anchor.month() == Month::June || anchor.month() == Month::December)) {
        // The semi-annual roll: a contract traded from a June or December
        // roll date on runs from the quarter before it.
        if (tenor.length() == 0) return std::nullopt;
        anchor = anchor - Period(3, TimeUnit::Months);
    }
    // The maturity falls one quarter after anchor + tenor. An anchor of 20 September with 1Y gives
    // 20 December of the next year. Under CDS2015, an anchor of 20 June first moves to 20 March,
    // so 1Y gives 20 June of the next year.
    const Date maturity = (anchor + tenor) + Period(3, TimeUnit::Months);
    // A maturity on or before the trade date throws, with the tenor and both dates in the message.
    KS_REQUIRE(maturity > trade_date,
               "error calculating CDS maturity. Tenor is {}, trade date is {} generating a maturity of {} <= trade "
               "date.",
               tenor, trade_date, maturity);
    return maturity;
}

}  // namespace kestrone
