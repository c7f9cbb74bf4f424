/*
 * Implements the out-of-line parts of the term structure record and interface: the cold failure
 * helpers that the inline checks call, the record's constructor and its two factories, the lazy
 * computation of a moving reference date, and the setters that only a fit can reach. The record's
 * observer callback empties the cached date of a moving record. The next reference_date() call
 * then finds no date, lands in compute_reference_date, advances the evaluation date by the
 * settlement days and caches the result in the same shared cell.
 */
#include "termstructures/termstructure.hpp"

#include <utility>

#include "errors.hpp"
#include "termstructures/bootstrapcurve.hpp"

namespace kestrone {

namespace detail {

void fail_no_day_counter() { KS_FAIL("no day counter provided for this term structure"); }

void fail_negative_time(double t) { KS_FAIL("negative time ({}) given", t); }

void fail_past_max_time(double t, double max_time) {
    KS_FAIL("time ({}) is past max curve time ({})", t, max_time);
}

void fail_before_reference_date(Date date, Date reference) {
    KS_FAIL("date ({}) before reference date ({})", date, reference);
}

void fail_past_max_date(Date date, Date max_date) {
    KS_FAIL("date ({}) is past max curve date ({})", date, max_date);
}

}  // namespace detail

TermStructureBase::TermStructureBase(std::optional<Calendar> calendar, std::optional<std::uint32_t> settlement_days,
                                     std::optional<DayCounter> day_counter, std::shared_ptr<Settings> settings,
                                     bool moving, std::optional<Date> reference_date)
    : settlement_days_(settlement_days),
      reference_(std::make_shared<ReferenceDateCell>(ReferenceDateCell{reference_date, moving})),
      observable_(std::make_shared<Observable>()),
      calendar_(std::move(calendar)),
      day_counter_(std::move(day_counter)),
      settings_(std::move(settings)) {
    // A fixed record needs none of the three; a moving one needs all of them because
    // compute_reference_date dereferences the calendar, the settlement days and the settings
    // without checking again.
    KS_STOP_UNLESS(!moving || (calendar_ && settlement_days_ && settings_),
                   "a moving term structure needs a calendar, settlement days and settings");
    // The callback shares the cell, not the record: the record may move.
    std::shared_ptr<ReferenceDateCell> cell = reference_;
    observer_ = CallbackObserver::make(
        [cell] {
            // A fixed record keeps its date. Clearing it would lose it for good, since
            // compute_reference_date only recomputes a moving cell.
            if (cell->moving) cell->date.reset();
        },
        observable_);
}

TermStructureBase TermStructureBase::with_reference_date(Date reference_date, std::optional<Calendar> calendar,
                                                         std::optional<DayCounter> day_counter) {
    // No settlement days and no settings: settlement_days() on the structure throws, and a null
    // `reference_date` ends in the "no reference date provided" failure.
    return TermStructureBase(std::move(calendar), std::nullopt, std::move(day_counter), nullptr, false,
                             reference_date);
}

TermStructureBase TermStructureBase::moving(std::uint32_t settlement_days, Calendar calendar,
                                            std::optional<DayCounter> day_counter,
                                            std::shared_ptr<Settings> settings) {
    TermStructureBase base(std::move(calendar), settlement_days, std::move(day_counter), std::move(settings), true,
                           std::nullopt);
    // The constructor registers nothing, so only a moving record watches the evaluation date.
    // observer_ is a shared pointer, so moving the record out on return keeps the registered
    // observer the same object.
    base.settings_->evaluation_date_observable().register_observer(base.observer_);
    return base;
}

Date TermStructureBase::compute_reference_date() const {
    ReferenceDateCell& cell = *reference_;
    // Only a moving cell that was emptied by a notification, or never filled, is recomputed. A
    // fixed cell falls through to the check below.
    if (cell.moving && !cell.date) {
        const std::optional<Date> evaluation = settings_->evaluation_date();
        KS_REQUIRE(evaluation.has_value(), "no evaluation date set: a moving term structure needs one");
        KS_REQUIRE(!evaluation->is_null(), "null evaluation date set for a moving term structure");
        const std::uint32_t n = *settlement_days_;
        // The count is passed to advance as a signed 32-bit value.
        KS_REQUIRE(n <= 2147483647u, "settlement days ({}) overflow Integer", n);
        // Ten calendar days per settlement day, and ten more, must fit below
        // the last representable date; a longer run of holidays near the end
        // of the range still fails, as an ordinary error of the date type.
        const std::int64_t guard = static_cast<std::int64_t>(evaluation->serial_number()) +
                                   10 * static_cast<std::int64_t>(n) + 10;
        // For example, n = 2 gives 10*2 + 10 = 30, so the evaluation date must lie at least 30
        // days before the maximum date.
        KS_REQUIRE(guard < static_cast<std::int64_t>(Date::max_date().serial_number()) + 1,
                   "evaluation date ({}) is too close to the maximum date to advance {} settlement days",
                   *evaluation, n);
        // The result stays cached until the next notification reaches the record's observer.
        cell.date = calendar_->advance(*evaluation, static_cast<std::int32_t>(n), TimeUnit::Days,
                                       BusinessDayConvention::Following, false);
    }
    if (cell.date && !cell.date->is_null()) return *cell.date;
    KS_FAIL("no reference date provided: construct with one or override reference_date");
}

// By default a structure has no inputs beyond its own observable.
void TermStructure::register_with_dependencies(const std::shared_ptr<Observer>&) const {}

std::uint32_t TermStructure::settlement_days() const {
    const std::optional<std::uint32_t>& days = base_.settlement_days();
    KS_REQUIRE(days.has_value(), "settlement days not provided for this instance");
    return *days;
}

// Only a holder of the BootstrapAccess key can call this. The field is mutable, so a fit can set
// it on a const structure.
void TermStructure::set_change_scope(BootstrapAccess, const ChangeScope& scope) const noexcept {
    change_scope_ = scope;
}

void TermStructure::reset_read_horizon(BootstrapAccess) const noexcept { base_.reset_read_horizon(); }

}  // namespace kestrone
