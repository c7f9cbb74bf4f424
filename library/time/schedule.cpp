/*
 * Builds a Schedule, an ordered list of dates with one regularity flag per period between
 * neighbours, either from dates given outright or from rules. The rule-driven constructor first
 * validates and normalizes its inputs. It then generates unadjusted dates backward from
 * termination or forward from the start. Finally it snaps third Wednesdays, applies business-day
 * conventions and merges neighbours that adjustment made collide. Accessors check indices and
 * throw when optional parts were not supplied. MakeSchedule gathers settings through chained
 * setters and fills in defaults in build.
 */
#include "time/schedule.hpp"

#include <algorithm>
#include <compare>

#include "errors.hpp"
#include "time/imm.hpp"

namespace kestrone {

namespace {

bool is_roll_rule(DateGeneration rule) {
    return rule == DateGeneration::Backward || rule == DateGeneration::Forward;
}

[[noreturn]] void fail_degenerate(Date single, Date effective, Date termination, DateGeneration rule, bool eom) {
    KS_FAIL("degenerate single date ({}) schedule: effective date: {}, termination date: {}, generation rule: {}, "
            "end of month: {}",
            single, effective, termination, rule, eom);
}

}  // namespace

Schedule::Schedule(Date effective, Date termination, Period tenor, Calendar calendar,
                   BusinessDayConvention convention, BusinessDayConvention termination_convention,
                   DateGeneration rule, bool end_of_month, Date first_date, Date next_to_last_date)
    : calendar_(std::move(calendar)), convention_(convention), termination_convention_(termination_convention) {
    using enum DateGeneration;

    // ---- effective settings and checks
    bool eom = false;
    // The end-of-month rule takes effect only for a tenor of at least one month, given in months
    // or years. With end_of_month set, 6M or 1Y turn it on, while 0M or any tenor in days or weeks
    // leave it off.
    if (end_of_month && (tenor.unit() == TimeUnit::Months || tenor.unit() == TimeUnit::Years)) {
        const auto c = Period::partial_cmp(tenor, Period(1, TimeUnit::Months));
        eom = c != std::partial_ordering::less && c != std::partial_ordering::unordered;
    }
    // A stub date equal to the matching end date adds nothing and is dropped before the checks.
    if (first_date == effective) first_date = Date();
    if (next_to_last_date == termination) next_to_last_date = Date();

    KS_REQUIRE(!termination.is_null(), "null termination date");
    KS_REQUIRE(!effective.is_null(), "null effective date");
    KS_REQUIRE(effective < termination, "effective date ({}) later than or equal to termination date ({})", effective,
               termination);

    if (tenor.length() == 0)
        rule = Zero;
    else
        KS_REQUIRE(tenor.length() > 0, "non positive tenor ({}) not allowed", tenor);

    // A first date must lie in (effective, termination]. ThirdWednesday also requires a third
    // Wednesday of any month, and every other non-rolling rule refuses a first date. Next-to-last
    // dates below follow the same pattern over [effective, termination).
    if (!first_date.is_null()) {
        if (is_roll_rule(rule)) {
            KS_REQUIRE(effective < first_date && first_date <= termination,
                       "first date ({}) out of effective-termination date range ({}, {}]", first_date, effective,
                       termination);
        } else if (rule == ThirdWednesday) {
            KS_REQUIRE(is_imm_date(first_date, false), "first date ({}) is not an IMM date", first_date);
            // Generation runs forward from the effective date: a first date
            // outside the range would come out of order.
            KS_REQUIRE(effective < first_date && first_date <= termination,
                       "first date ({}) out of effective-termination date range ({}, {}]", first_date, effective,
                       termination);
        } else if (rule == ThirdWednesdayInclusive) {
            KS_FAIL("unknown rule ({})", rule);
        } else {
            KS_FAIL("first date incompatible with {} date generation rule", rule);
        }
    }
    if (!next_to_last_date.is_null()) {
        if (is_roll_rule(rule)) {
            KS_REQUIRE(effective <= next_to_last_date && next_to_last_date < termination,
                       "next to last date ({}) out of effective-termination date range [{}, {})", next_to_last_date,
                       effective, termination);
        } else if (rule == ThirdWednesday) {
            KS_REQUIRE(is_imm_date(next_to_last_date, false), "next-to-last date ({}) is not an IMM date",
                       next_to_last_date);
            KS_REQUIRE(effective <= next_to_last_date && next_to_last_date < termination,
                       "next to last date ({}) out of effective-termination date range [{}, {})", next_to_last_date,
                       effective, termination);
        } else if (rule == ThirdWednesdayInclusive) {
            KS_FAIL("unknown rule ({})", rule);
        } else {
            KS_FAIL("next to last date incompatible with {} date generation rule", rule);
        }
    }
    // Compares underlying codes, so ThirdWednesday and every rule coded above it refuse the
    // end-of-month rule.
    if (eom && static_cast<std::uint8_t>(rule) >= static_cast<std::uint8_t>(ThirdWednesday))
        KS_FAIL("endOfMonth convention incompatible with {} date generation rule", rule);
    // Both stubs given the wrong way round would leave the dates out of order.
    if (!first_date.is_null() && !next_to_last_date.is_null())
        KS_REQUIRE(first_date <= next_to_last_date, "first date ({}) later than next to last date ({})", first_date,
                   next_to_last_date);

    // ---- generation
    // Unadjusted rolls: calendar time by whole tenors, from a month end to
    // month ends when the end-of-month rule is in effect.
    const auto roll = [&](Date from, std::int64_t k) {
        // Each date comes from the seed by k whole tenors in one step, not from the previous date.
        // When the seed is on its month's last day, the result moves to its own month's last day.
        const Date t = Date::advance(from, k * tenor.length(), tenor.unit());
        return eom && Date::is_end_of_month(from) ? Date::end_of_month(t) : t;
    };
    // Dates count as one when the convention adjusts them to the same day, so a roll that would
    // repeat its neighbour after adjustment is skipped.
    const auto same = [this](Date a, Date b, BusinessDayConvention c) {
        return calendar_.adjust(a, c) == calendar_.adjust(b, c);
    };
    // Exactly one date per branch goes in without a flag, which keeps one flag per period.
    const auto push = [this](Date d, bool regular) {
        dates_.push_back(d);
        is_regular_.push_back(regular);
    };

    Date seed;
    bool has_seed = true;
    switch (rule) {
        case Zero:
            tenor = Period(0, TimeUnit::Years);
            push(effective, true);
            dates_.push_back(termination);
            // the flag went in with the first date; there is one period
            has_seed = false;
            break;

        case Backward: {
            dates_.push_back(termination);
            seed = termination;
            if (!next_to_last_date.is_null()) {
                // A next-to-last date is regular only if it lies exactly one tenor before
                // termination.
                push(next_to_last_date, roll(termination, -1) == next_to_last_date);
                seed = next_to_last_date;
            }
            const Date exit = first_date.is_null() ? effective : first_date;
            // E.g. 6M back from 2021-01-15 with effective 2020-03-01: 2020-07-15 is kept, and
            // 2020-01-15 falls before the exit and ends the loop. Effective then follows as an
            // irregular front period, since one tenor back from 2020-07-15 is not 2020-03-01.
            for (std::int64_t k = 1;; ++k) {
                const Date t = roll(seed, -k);
                if (t < exit) break;
                if (!same(t, dates_.back(), convention)) push(t, true);
            }
            if (!first_date.is_null() && !same(first_date, dates_.back(), convention))
                push(first_date, roll(dates_.back(), -1) == first_date);
            if (!same(effective, dates_.back(), convention))
                push(effective, roll(dates_.back(), -1) == effective);
            // The dates were built from the end, so both vectors are reversed; flag i then
            // describes dates_[i] to dates_[i + 1].
            std::reverse(dates_.begin(), dates_.end());
            std::reverse(is_regular_.begin(), is_regular_.end());
            break;
        }

        default: {
            if (is_cds_rule(rule)) {
                const Date p = previous_twentieth(effective, rule);
                // Under CDS rules, when the previous_twentieth date adjusts to after the effective
                // date, a date three months earlier starts the list with a regular flag.
                if (calendar_.adjust(p, convention) > effective)
                    push(Date::advance(p, -3, TimeUnit::Months), true);
                dates_.push_back(p);
            } else {
                dates_.push_back(effective);
            }
            seed = dates_.back();

            if (!first_date.is_null()) {
                // A given first date becomes the seed; its front period is regular only if it lies
                // exactly one tenor after the start.
                push(first_date, roll(seed, 1) == first_date);
                seed = first_date;
            } else if (is_twentieth_rule(rule)) {
                Date t = next_twentieth(effective, rule);
                // Under OldCDS, a candidate with t - effective below 30 is replaced by
                // next_twentieth of the day after it. The front period is flagged regular only
                // under CDS rules.
                if (rule == OldCDS && t - effective < 30) t = next_twentieth(Date::add_days(t, 1), OldCDS);
                if (t != effective) push(t, is_cds_rule(rule));
                seed = t;
            }

            const Date exit = next_to_last_date.is_null() ? termination : next_to_last_date;
            for (std::int64_t k = 1;; ++k) {
                const Date t = roll(seed, k);
                if (t > exit) break;
                if (!same(t, dates_.back(), convention)) push(t, true);
            }
            if (!next_to_last_date.is_null() && !same(next_to_last_date, dates_.back(), convention))
                push(next_to_last_date, roll(dates_.back(), 1) == next_to_last_date);
            // If the last rolled date still differs from termination after the termination
            // convention, a final date is added. Under twentieth rules it is
            // next_twentieth(termination), flagged regular; otherwise it is termination itself, as
            // an irregular back period.
            if (!same(dates_.back(), termination, termination_convention)) {
                if (is_twentieth_rule(rule))
                    push(next_twentieth(termination, rule), true);
                else
                    push(termination, false);
            }
            break;
        }
    }

    // ---- adjustments
    const std::size_t n = dates_.size();
    // ThirdWednesday snaps only the inner dates to their month's third Wednesday and leaves both
    // ends; the Inclusive rule snaps all dates. Snapping happens before business-day adjustment.
    if (rule == ThirdWednesday || rule == ThirdWednesdayInclusive) {
        const std::size_t from = rule == ThirdWednesday ? 1 : 0;
        const std::size_t to = rule == ThirdWednesday ? (n >= 1 ? n - 1 : 0) : n;
        for (std::size_t i = from; i < to; ++i)
            dates_[i] = Date::nth_weekday(3, Weekday::Wednesday, dates_[i].month(), dates_[i].year());
    }
    // The first date is not business-adjusted under OldCDS, and the last is not adjusted under any
    // CDS rule.
    if (convention != BusinessDayConvention::Unadjusted && rule != OldCDS)
        dates_.front() = calendar_.adjust(dates_.front(), convention);
    if (termination_convention != BusinessDayConvention::Unadjusted && !is_cds_rule(rule))
        dates_.back() = calendar_.adjust(dates_.back(), termination_convention);
    if (n >= 2) {
        // Inner dates move to their month end before adjustment only when the end-of-month rule is
        // on and the seed is an end of month on the calendar. has_seed is false only for Zero,
        // which has no inner dates.
        const bool to_month_ends = has_seed && eom && calendar_.is_end_of_month(seed);
        for (std::size_t i = 1; i + 1 < n; ++i)
            dates_[i] = calendar_.adjust(to_month_ends ? Date::end_of_month(dates_[i]) : dates_[i], convention);
    }

    // E.g. Backward with an effective and a termination date that adjust to the same day leaves
    // one date, and the schedule is refused.
    if (dates_.size() < 2) fail_degenerate(dates_.front(), effective, termination, rule, eom);

    // Adjustment may have pushed the next-to-last date onto or past the last
    // one, or the second onto or before the first: the two merge.
    if (dates_[dates_.size() - 2] >= dates_.back()) {
        // The last period vanishes and the one before it now ends at termination. Its flag is true
        // only when the two dates had become equal, and false when adjustment carried one past the
        // other.
        const std::size_t k = dates_.size() - 2;
        if (is_regular_.size() >= 2) is_regular_[is_regular_.size() - 2] = dates_[k] == dates_.back();
        dates_[k] = dates_.back();
        dates_.pop_back();
        if (!is_regular_.empty()) is_regular_.pop_back();
        if (dates_.size() < 2) fail_degenerate(dates_.front(), effective, termination, rule, eom);
    }
    // The mirror case at the front: the second period absorbs the first and is regular only if the
    // two dates coincided.
    if (dates_[1] <= dates_.front()) {
        if (is_regular_.size() >= 2) is_regular_[1] = dates_[1] == dates_.front();
        dates_[1] = dates_.front();
        dates_.erase(dates_.begin());
        if (!is_regular_.empty()) is_regular_.erase(is_regular_.begin());
        if (dates_.size() < 2) fail_degenerate(dates_.front(), effective, termination, rule, eom);
    }

    // The stored settings are the normalized ones: dropped stub dates stay null, a zero tenor is
    // 0Y under the Zero rule, and the end-of-month flag records whether the rule took effect.
    tenor_ = tenor;
    first_date_ = first_date;
    next_to_last_date_ = next_to_last_date;
    end_of_month_ = eom;
    rule_ = rule;
}

Schedule::Schedule(std::vector<Date> dates) : dates_(std::move(dates)), calendar_(Calendar::null_calendar()) {}

Schedule::Schedule(std::vector<Date> dates, Calendar calendar, BusinessDayConvention convention,
                   std::optional<BusinessDayConvention> termination_convention, std::optional<Period> tenor,
                   std::optional<DateGeneration> rule, std::optional<bool> end_of_month, std::vector<bool> is_regular)
    : dates_(std::move(dates)),
      is_regular_(std::move(is_regular)),
      tenor_(tenor),
      calendar_(std::move(calendar)),
      end_of_month_(end_of_month),
      convention_(convention),
      termination_convention_(termination_convention),
      rule_(rule) {
    // Flags are optional, but when given there must be one per period: 3 dates take 2 flags.
    KS_REQUIRE(is_regular_.empty() || is_regular_.size() + 1 == dates_.size(),
               "{} regularity flag(s) given for {} date(s): one per period required", is_regular_.size(),
               dates_.size());
}

Date Schedule::date(std::size_t i) const {
    KS_REQUIRE(i < dates_.size(), "schedule date index {} out of range [0, {})", i, dates_.size());
    return dates_[i];
}

Date Schedule::start_date() const {
    KS_REQUIRE(!dates_.empty(), "empty Schedule: no start date");
    return dates_.front();
}

Date Schedule::end_date() const {
    KS_REQUIRE(!dates_.empty(), "empty Schedule: no end date");
    return dates_.back();
}

Period Schedule::tenor() const {
    KS_REQUIRE(tenor_.has_value(), "full interface (tenor) not available");
    return *tenor_;
}

bool Schedule::is_regular(std::size_t i) const {
    KS_REQUIRE(!is_regular_.empty(), "full interface (isRegular) not available");
    // Periods count from 1: period i runs from date i - 1 to date i and reads flag i - 1.
    KS_REQUIRE(i >= 1 && i <= is_regular_.size(), "index ({}) must be in [1, {}]", i, is_regular_.size());
    return is_regular_[i - 1];
}

MakeSchedule& MakeSchedule::from(Date effective_date) {
    effective_date_ = effective_date;
    return *this;
}

MakeSchedule& MakeSchedule::to(Date termination_date) {
    termination_date_ = termination_date;
    return *this;
}

MakeSchedule& MakeSchedule::with_tenor(Period tenor) {
    tenor_ = tenor;
    return *this;
}

MakeSchedule& MakeSchedule::with_frequency(Frequency frequency) {
    // The conversion's own error record is kept, in its diagnostic form,
    // inside the builder's message.
    std::optional<Period> tenor;
    std::string cause;
    try {
        tenor = Period::from_frequency(frequency);
    } catch (const KestroneError& e) {
        cause = e.diagnostic();
    }
    if (!tenor) KS_FAIL("no period equivalent for the given frequency: {}", cause);
    tenor_ = tenor;
    return *this;
}

MakeSchedule& MakeSchedule::with_calendar(Calendar calendar) {
    calendar_ = std::move(calendar);
    return *this;
}

MakeSchedule& MakeSchedule::with_convention(BusinessDayConvention convention) {
    convention_ = convention;
    return *this;
}

MakeSchedule& MakeSchedule::with_termination_date_convention(BusinessDayConvention convention) {
    termination_convention_ = convention;
    return *this;
}

MakeSchedule& MakeSchedule::with_rule(DateGeneration rule) {
    rule_ = rule;
    return *this;
}

MakeSchedule& MakeSchedule::end_of_month(bool flag) {
    end_of_month_ = flag;
    return *this;
}

MakeSchedule& MakeSchedule::with_first_date(Date date) {
    first_date_ = date;
    return *this;
}

MakeSchedule& MakeSchedule::with_next_to_last_date(Date date) {
    next_to_last_date_ = date;
    return *this;
}

Schedule MakeSchedule::build() const {
    KS_REQUIRE(!effective_date_.is_null(), "effective date not provided");
    KS_REQUIRE(!termination_date_.is_null(), "termination date not provided");
    KS_REQUIRE(tenor_.has_value(), "tenor/frequency not provided");
    // Without an explicit convention, Following applies when a calendar was set and Unadjusted
    // otherwise. The termination convention defaults to that resolved value, and a missing
    // calendar becomes the null calendar.
    const BusinessDayConvention convention =
        convention_.value_or(calendar_ ? BusinessDayConvention::Following : BusinessDayConvention::Unadjusted);
    const BusinessDayConvention termination_convention = termination_convention_.value_or(convention);
    return Schedule(effective_date_, termination_date_, *tenor_, calendar_.value_or(Calendar::null_calendar()),
                    convention, termination_convention, rule_, end_of_month_, first_date_, next_to_last_date_);
}

}  // namespace kestrone
