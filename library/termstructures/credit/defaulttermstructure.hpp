#pragma once
// The interface of every credit curve: survival and default probabilities,
// default densities and hazard rates of one reference entity, by time and by
// date, and an optional set of multiplicative survival jumps.
//
// A curve supplies three primitives at a time, without any check: the
// survival probability, the default density and the hazard rate (all per
// year, continuous). Everything else is provided here once: the range check,
// the date-to-time conversion, the jump factor, complements and differences.
// Times are year fractions under the curve's day counter from its reference
// date. The date forms check only the time, so a date before the reference
// date fails as a negative time, also when extrapolating.
//
// Jumps lower the survival probability at every time strictly after the
// jump's own time, by the factor the jump's quote holds (in (0, 1]). The
// density and the hazard rate are those of the continuous part: they ignore
// jumps. Jump times are computed from the current reference date at every
// query, and quote values are read again every time: nothing is cached.

#include <cstddef>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "handle.hpp"
#include "quote.hpp"
#include "termstructures/termstructure.hpp"
#include "time/date.hpp"

namespace kestrone {

// The survival jumps of a curve, fixed at construction. `dates` holds one
// date per quote, in the order given (or generated); `dates_ordered` records
// whether they never decrease, which lets the factor stop at the first jump
// not before the query time.
struct Jumps {
    std::vector<QuoteHandle> quotes;
    std::vector<Date> dates;
    bool dates_ordered = true;
};

class DefaultProbabilityTermStructure : public TermStructure {
  public:
    // The curve's own primitives at `t`; no range check, no jumps.
    virtual double survival_probability_impl(double t) const = 0;
    virtual double default_density_impl(double t) const = 0;
    // The curve as its concrete type for callers that recognise it (through
    // `dynamic_cast`), or null for one that does not want to be recognised.
    virtual const DefaultProbabilityTermStructure* as_any() const { return nullptr; }
    // The curve's jump set; null for a curve without one.
    virtual const Jumps* jumps() const { return nullptr; }
    virtual double hazard_rate_impl(double t) const = 0;

    // The jump dates in stored order; empty without a jump set.
    std::span<const Date> jump_dates() const noexcept {
        const Jumps* j = jumps();
        return j ? std::span<const Date>(j->dates) : std::span<const Date>();
    }
    // The time of each jump date from the current reference date, in stored
    // order. A curve without jumps answers without asking for its reference
    // date.
    std::vector<double> jump_times() const;

    // From the reference date to `t`: the jump factor times the curve's
    // survival probability.
    double survival_probability(double t, bool extrapolate = false) const {
        check_range(t, extrapolate);
        const Jumps* j = jumps();
        const double factor = j ? jump_factor(*this, *j, t) : 1.0;
        return factor * survival_probability_impl(t);
    }
    double survival_probability_date(Date date, bool extrapolate = false) const {
        return survival_probability(time_from_reference(date), extrapolate);
    }
    double default_probability(double t, bool extrapolate = false) const {
        return 1.0 - survival_probability(t, extrapolate);
    }
    double default_probability_date(Date date, bool extrapolate = false) const {
        return 1.0 - survival_probability_date(date, extrapolate);
    }
    // Of a default in (t1, t2]: 1 - S(t2) less 1 - S(t1), with nothing before
    // time 0. Throws "initial time ({}) later than final time ({})" unless
    // t1 <= t2 (a NaN fails), before anything is evaluated.
    double default_probability_between(double t1, double t2, bool extrapolate = false) const;
    // The same between two dates; a `d1` before the reference date counts
    // from the reference date. Throws "initial date ({}) later than final
    // date ({})" before the reference date is asked for.
    double default_probability_between_dates(Date d1, Date d2, bool extrapolate = false) const;

    double default_density(double t, bool extrapolate = false) const {
        check_range(t, extrapolate);
        return default_density_impl(t);
    }
    double default_density_date(Date date, bool extrapolate = false) const {
        return default_density(time_from_reference(date), extrapolate);
    }
    double hazard_rate(double t, bool extrapolate = false) const {
        check_range(t, extrapolate);
        return hazard_rate_impl(t);
    }
    double hazard_rate_date(Date date, bool extrapolate = false) const {
        return hazard_rate(time_from_reference(date), extrapolate);
    }

    // Builds the jump set of a curve whose record is `base`: checks the
    // counts ("mismatch between number of jumps ({}) and jump dates ({})"),
    // generates 31 December of the reference year and the years after when
    // no dates are given ("automatic jump dates exceed the maximum supported
    // date" past 2199), refuses null dates ("null jump date"), and registers
    // the record's observer with every jump quote handle.
    static Jumps with_jumps(const TermStructureBase& base, std::vector<QuoteHandle> quotes,
                            std::vector<Date> dates);
    // The product of the jumps dated strictly before `t`, whatever their
    // stored order; a jump at or after `t` is not read. Throws "invalid jump
    // quote" for a quote without a value and "invalid jump value: {}" for a
    // value outside (0, 1].
    static double jump_factor(const TermStructure& curve, const Jumps& jumps, double t);

  protected:
    using TermStructure::TermStructure;
};

namespace detail {

// The (date, value) pairs of a curve on dated nodes, in node order.
std::vector<std::pair<Date, double>> dated_nodes(std::span<const Date> dates, std::span<const double> values);

}  // namespace detail

}  // namespace kestrone
