#pragma once
// What every term structure shares: where its time axis starts, how dates
// become times, and the range checks that every query makes first.
//
// `TermStructureBase` is the record: a reference date that is either fixed at
// construction or follows the evaluation date of a `Settings` object (moved
// forward by some business days on a calendar), the optional day counter and
// calendar, the extrapolation flag, and the structure's own observable and
// observer. `TermStructure` is the interface that yield, credit, inflation and
// volatility structures extend; it owns the record and answers the common
// queries from it and from the structure's `max_date`.
//
// A moving structure caches its reference date and forgets it on every
// notification that reaches its observer, so the calendar advance runs once
// per change of the evaluation date. Successful checks allocate nothing; only
// a failure formats its message.

#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>

#include "math/comparison.hpp"
#include "patterns/observable.hpp"
#include "settings.hpp"
#include "termstructures/changescope.hpp"
#include "time/calendar.hpp"
#include "time/date.hpp"
#include "time/daycounter.hpp"

namespace kestrone {

class BootstrapAccess;

// The reference date of a structure, shared with the callback of its
// observer. For a fixed structure `date` is the date given at construction;
// for a moving one it is the cached result of the last computation.
struct ReferenceDateCell {
    std::optional<Date> date;
    bool moving = false;
};

namespace detail {

[[noreturn, gnu::cold]] void fail_no_day_counter();
[[noreturn, gnu::cold]] void fail_negative_time(double t);
[[noreturn, gnu::cold]] void fail_past_max_time(double t, double max_time);
[[noreturn, gnu::cold]] void fail_before_reference_date(Date date, Date reference);
[[noreturn, gnu::cold]] void fail_past_max_date(Date date, Date max_date);

}  // namespace detail

class TermStructureBase {
  public:
    // Builds nothing but the record: registers nothing. A moving record needs
    // its calendar, settlement days and settings (stops otherwise).
    TermStructureBase(std::optional<Calendar> calendar, std::optional<std::uint32_t> settlement_days,
                      std::optional<DayCounter> day_counter, std::shared_ptr<Settings> settings, bool moving,
                      std::optional<Date> reference_date);

    // Fixed at `reference_date` for its whole life.
    static TermStructureBase with_reference_date(Date reference_date, std::optional<Calendar> calendar,
                                                 std::optional<DayCounter> day_counter);
    // Follows the evaluation date of `settings`, advanced by `settlement_days`
    // business days on `calendar`; keeps the settings alive.
    static TermStructureBase moving(std::uint32_t settlement_days, Calendar calendar,
                                    std::optional<DayCounter> day_counter, std::shared_ptr<Settings> settings);

    // The record owns the structure's observable: copies would split it.
    TermStructureBase(const TermStructureBase&) = delete;
    TermStructureBase& operator=(const TermStructureBase&) = delete;
    TermStructureBase(TermStructureBase&&) noexcept = default;
    TermStructureBase& operator=(TermStructureBase&&) noexcept = default;

    // The fixed date, or for a moving structure the evaluation date advanced
    // by the settlement days (computed on the first call after a change).
    Date reference_date() const {
        const ReferenceDateCell& cell = *reference_;
        if (cell.date && !cell.date->is_null()) [[likely]]
            return *cell.date;
        return compute_reference_date();
    }

    bool is_moving() const noexcept { return reference_->moving; }
    const std::optional<std::uint32_t>& settlement_days() const noexcept { return settlement_days_; }
    const std::optional<Calendar>& calendar() const noexcept { return calendar_; }
    const std::optional<DayCounter>& day_counter_opt() const noexcept { return day_counter_; }
    // Throws "no day counter provided for this term structure" when absent.
    const DayCounter& day_counter() const {
        if (!day_counter_) [[unlikely]]
            detail::fail_no_day_counter();
        return *day_counter_;
    }
    const std::shared_ptr<Settings>& settings() const noexcept { return settings_; }

    // The user's choice on a possibly shared structure, so it can be changed
    // through a const reference; changing it notifies nobody.
    bool allows_extrapolation() const noexcept { return allows_extrapolation_; }
    void set_allows_extrapolation(bool allow) const noexcept { allows_extrapolation_ = allow; }

    Observable& observable() const noexcept { return *observable_; }
    const std::shared_ptr<Observable>& shared_observable() const noexcept { return observable_; }
    // Forgets a moving reference date, then notifies `observable`.
    std::shared_ptr<Observer> observer() const { return observer_; }

    // The provided operations, for structures that use the record directly
    // with a maximum date of their own. The maximum is asked for (through the
    // callable) only when neither flag allows extrapolation.
    double time_from_reference(Date date) const {
        const DayCounter& dc = day_counter();
        return dc.year_fraction(reference_date(), date);
    }

    template <class MaxDate>
    void check_range_date(Date date, bool extrapolate, MaxDate&& max_date) const {
        const Date reference = reference_date();
        if (date < reference) [[unlikely]]
            detail::fail_before_reference_date(date, reference);
        if (extrapolate || allows_extrapolation_) return;
        if (date <= max_date()) return;
        detail::fail_past_max_date(date, max_date());
    }

    // A time past the maximum by rounding noise (42 epsilons of either side)
    // still passes.
    template <class MaxTime>
    void check_range(double t, bool extrapolate, MaxTime&& max_time) const {
        if (!(t >= 0.0 && t < HUGE_VAL)) [[unlikely]]
            detail::fail_negative_time(t);
        note_read(t);
        if (extrapolate || allows_extrapolation_) return;
        const double max_t = max_time();
        if (max_t >= t || approx_equal_either(t, max_t)) return;
        detail::fail_past_max_time(t, max_t);
    }

    // The latest time queried since the last reset, read or not: a fit
    // learns from it how far a helper's price reads the curve it fits.
    // Queries past it are rare, so keeping it costs a compare.
    void note_read(double t) const noexcept {
        if (t > read_horizon_) [[unlikely]]
            read_horizon_ = t;
    }
    double read_horizon() const noexcept { return read_horizon_; }
    void reset_read_horizon() const noexcept { read_horizon_ = -HUGE_VAL; }

  private:
    Date compute_reference_date() const;

    std::optional<std::uint32_t> settlement_days_;
    std::shared_ptr<ReferenceDateCell> reference_;
    std::shared_ptr<Observable> observable_;
    std::shared_ptr<CallbackObserver> observer_;
    std::optional<Calendar> calendar_;
    std::optional<DayCounter> day_counter_;
    std::shared_ptr<Settings> settings_;
    mutable bool allows_extrapolation_ = false;
    mutable double read_horizon_ = -HUGE_VAL;
};

// The interface of every term structure. It owns the structure's record;
// a structure supplies `max_date` and may answer a different observable and
// observer (a lazily calculated one answers those of its calculation state).
class TermStructure {
  public:
    virtual ~TermStructure() = default;
    TermStructure(const TermStructure&) = delete;
    TermStructure& operator=(const TermStructure&) = delete;

    // Where the structure's observers register, and what it notifies when it
    // changes.
    virtual Observable& observable() const { return base_.observable(); }
    const TermStructureBase& base() const noexcept { return base_; }
    // The observer the structure registers with its inputs.
    virtual std::shared_ptr<Observer> observer() const { return base_.observer(); }
    // Registers `observer` with what the structure is built from, beyond its
    // own observable; nothing by default.
    virtual void register_with_dependencies(const std::shared_ptr<Observer>& observer) const;
    // The latest date answered without extrapolation.
    virtual Date max_date() const = 0;

    const std::optional<DayCounter>& day_counter_opt() const noexcept { return base_.day_counter_opt(); }
    const DayCounter& day_counter() const { return base_.day_counter(); }
    const std::optional<Calendar>& calendar() const noexcept { return base_.calendar(); }
    // Throws "settlement days not provided for this instance" for a fixed
    // structure.
    std::uint32_t settlement_days() const;
    Date reference_date() const { return base_.reference_date(); }
    // The year fraction from the reference date under the structure's day
    // counter; checks no range.
    double time_from_reference(Date date) const { return base_.time_from_reference(date); }
    // The time of `max_date`. A structure that already holds that time (a
    // curve on dated nodes) answers it directly: the range check of every
    // query asks for it.
    virtual double max_time() const { return base_.time_from_reference(max_date()); }

    bool allows_extrapolation() const noexcept { return base_.allows_extrapolation(); }
    void enable_extrapolation() const noexcept { base_.set_allows_extrapolation(true); }
    void disable_extrapolation() const noexcept { base_.set_allows_extrapolation(false); }

    // A date before the reference date always fails; one past `max_date`
    // fails unless `extrapolate` or the structure's flag allows it.
    void check_range_date(Date date, bool extrapolate) const {
        base_.check_range_date(date, extrapolate, [this] { return max_date(); });
    }
    // A negative, NaN or infinite time always fails; one past `max_time`
    // fails unless `extrapolate` or the structure's flag allows it.
    void check_range(double t, bool extrapolate) const {
        base_.check_range(t, extrapolate, [this] { return max_time(); });
    }

    // The promise of the fit running on the structure about the states it
    // tries (termstructures/changescope.hpp); no scope outside a fit.
    const ChangeScope& change_scope() const noexcept { return change_scope_; }
    void set_change_scope(BootstrapAccess key, const ChangeScope& scope) const noexcept;

    // The latest time that a query has asked the structure for since a fit
    // last reset it (-inf after the reset).
    double read_horizon() const noexcept { return base_.read_horizon(); }
    void reset_read_horizon(BootstrapAccess key) const noexcept;

  protected:
    explicit TermStructure(TermStructureBase base) : base_(std::move(base)) {}

  private:
    TermStructureBase base_;
    mutable ChangeScope change_scope_;
};

}  // namespace kestrone
