/*
 * Builds a credit default swap by market convention, and every date is resolved inside `build`.
 * The trade date comes first, from the override or else the evaluation date. The upfront date, the
 * protection start and, unless the term is a ready schedule, a premium schedule from protection
 * start to an end derived from the term all follow from it. The setters only overwrite one stored
 * field. `build` reads those fields without changing them, so the same builder can be built again
 * with different results if the evaluation date moves.
 */
#include "instruments/makecds.hpp"

#include <utility>

#include "errors.hpp"
#include "time/calendars/weekendsonly.hpp"

namespace kestrone {

// The coupon and last-period day counters differ only in the flag passed to `actual360_with`.
MakeCreditDefaultSwap::MakeCreditDefaultSwap(CdsMaturitySpec term, double running_spread,
                                             std::shared_ptr<Settings> settings)
    : term_(std::move(term)),
      settings_(std::move(settings)),
      day_counter_(DayCounter::actual360_with(false)),
      last_period_day_counter_(DayCounter::actual360_with(true)),
      running_spread_(running_spread) {}

// The date goes into the `Date` alternative of the term variant, so the end is used as given
// rather than derived from a tenor.
MakeCreditDefaultSwap MakeCreditDefaultSwap::from_term_date(Date term_date, double running_spread,
                                                            std::shared_ptr<Settings> settings) {
    return MakeCreditDefaultSwap(term_date, running_spread, std::move(settings));
}

// Replaces the whole variant, so a schedule or tenor set before is discarded.
MakeCreditDefaultSwap& MakeCreditDefaultSwap::with_term(CdsMaturitySpec term) {
    term_ = std::move(term);
    return *this;
}

// Takes precedence over both the given schedule's first date and the rule-based default.
MakeCreditDefaultSwap& MakeCreditDefaultSwap::with_protection_start(Date date) {
    protection_start_ = date;
    return *this;
}

MakeCreditDefaultSwap& MakeCreditDefaultSwap::with_upfront_date(Date date) {
    upfront_date_ = date;
    return *this;
}

MakeCreditDefaultSwap& MakeCreditDefaultSwap::with_trade_date(Date date) {
    trade_date_ = date;
    return *this;
}

MakeCreditDefaultSwap& MakeCreditDefaultSwap::with_coupon_tenor(Period tenor) {
    coupon_tenor_ = tenor;
    return *this;
}

MakeCreditDefaultSwap& MakeCreditDefaultSwap::with_day_counter(DayCounter day_counter) {
    day_counter_ = std::move(day_counter);
    return *this;
}

MakeCreditDefaultSwap& MakeCreditDefaultSwap::with_last_period_day_counter(DayCounter day_counter) {
    last_period_day_counter_ = std::move(day_counter);
    return *this;
}

MakeCreditDefaultSwap& MakeCreditDefaultSwap::with_running_spread(double spread) {
    running_spread_ = spread;
    return *this;
}

MakeCreditDefaultSwap& MakeCreditDefaultSwap::with_nominal(double nominal) {
    nominal_ = nominal;
    return *this;
}

MakeCreditDefaultSwap& MakeCreditDefaultSwap::with_upfront_rate(double rate) {
    upfront_rate_ = rate;
    return *this;
}

MakeCreditDefaultSwap& MakeCreditDefaultSwap::with_claim(std::shared_ptr<Claim> claim) {
    claim_ = std::move(claim);
    return *this;
}

MakeCreditDefaultSwap& MakeCreditDefaultSwap::with_cash_settlement_days(std::uint32_t days) {
    cash_settlement_days_ = days;
    return *this;
}

MakeCreditDefaultSwap& MakeCreditDefaultSwap::with_side(ProtectionSide side) {
    side_ = side;
    return *this;
}

MakeCreditDefaultSwap& MakeCreditDefaultSwap::with_settles_accrual(bool flag) {
    settles_accrual_ = flag;
    return *this;
}

MakeCreditDefaultSwap& MakeCreditDefaultSwap::with_pays_at_default_time(bool flag) {
    pays_at_default_time_ = flag;
    return *this;
}

MakeCreditDefaultSwap& MakeCreditDefaultSwap::with_rebates_accrual(bool flag) {
    rebates_accrual_ = flag;
    return *this;
}

MakeCreditDefaultSwap& MakeCreditDefaultSwap::with_convention(BusinessDayConvention convention) {
    convention_ = convention;
    return *this;
}

MakeCreditDefaultSwap& MakeCreditDefaultSwap::with_rule(DateGeneration rule) {
    rule_ = rule;
    return *this;
}

std::shared_ptr<CreditDefaultSwap> MakeCreditDefaultSwap::build() const {
    Date trade_date;
    // The evaluation date is read only when no trade date was set, so a builder with a trade date
    // works without one.
    if (trade_date_) {
        trade_date = *trade_date_;
    } else {
        const std::optional<Date> evaluation = settings_->evaluation_date();
        KS_REQUIRE(evaluation.has_value(),
                   "no evaluation date set: MakeCreditDefaultSwap needs one to derive the trade date");
        trade_date = *evaluation;
    }
    // The calendar is fixed: no setter changes it.
    const Calendar calendar = calendars::weekends_only();
    Date upfront_date;
    // Otherwise the cash settlement days from the trade date on the weekends-only calendar, rolled
    // Following.
    if (upfront_date_) {
        upfront_date = *upfront_date_;
    } else {
        upfront_date = detail::cds_cash_settlement_date(calendar, trade_date, cash_settlement_days_,
                                                        BusinessDayConvention::Following);
    }

    // Null unless the term holds a `Schedule`, and this null-ness also decides below whether a
    // schedule is generated.
    const Schedule* given_schedule = std::get_if<Schedule>(&term_);
    Date protection_start;
    if (protection_start_) {
        protection_start = *protection_start_;
    } else if (given_schedule) {
        // The swap itself refuses an empty schedule; say so before looking
        // into it.
        KS_REQUIRE(!given_schedule->empty(), "CreditDefaultSwap needs a non-empty schedule.");
        protection_start = given_schedule->dates().front();
    } else {
        // Under a CDS rule protection starts on the trade date; under any other rule (for example
        // Backward) it starts one day later, with no business-day roll.
        protection_start = is_cds_rule(rule_) ? trade_date : trade_date + 1;
    }

    std::optional<Schedule> generated;
    if (!given_schedule) {
        Date end;
        if (const Period* tenor = std::get_if<Period>(&term_)) {
            // `OldCDS` and the CDS rules take their end from `cds_maturity`, which yields no date
            // when the contract has already matured.
            if (rule_ == DateGeneration::OldCDS || is_cds_rule(rule_)) {
                const std::optional<Date> maturity = cds_maturity(trade_date, *tenor, rule_);
                KS_REQUIRE(maturity.has_value(), "a {} CDS2015 contract traded on {} has already matured", *tenor,
                           trade_date);
                end = *maturity;
            } else {
                // Plain date arithmetic; rolling is left to the schedule.
                end = trade_date + *tenor;
            }
        } else {
            end = std::get<Date>(term_);
        }
        // The premium schedule starts at the protection start, not the trade date, and its dates
        // are rolled by `convention_` while the termination date stays unadjusted.
        generated.emplace(protection_start, end, coupon_tenor_, calendar, convention_,
                          BusinessDayConvention::Unadjusted, rule_, false);
    }

    // The remaining contract terms travel together as `CdsTerms`; designated initializers must
    // follow the struct's declaration order.
    const CdsTerms terms{
        .protection_start = protection_start,
        .upfront_date = upfront_date,
        .trade_date = trade_date,
        .claim = claim_,
        .last_period_day_counter = last_period_day_counter_,
        .cash_settlement_days = cash_settlement_days_,
        .settles_accrual = settles_accrual_,
        .pays_at_default_time = pays_at_default_time_,
        .rebates_accrual = rebates_accrual_,
    };
    // `generated` is engaged exactly when `given_schedule` is null, so the dereference always hits
    // a built schedule.
    return CreditDefaultSwap::from_terms(side_, nominal_, upfront_rate_, running_spread_,
                                         given_schedule ? *given_schedule : *generated, convention_, day_counter_,
                                         terms, settings_);
}

}  // namespace kestrone
