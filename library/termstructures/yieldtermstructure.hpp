#pragma once
// The interface of every yield curve: discount factors, zero rates and
// forward rates, by time, by date and by period.
//
// A curve supplies only `discount_impl`, its discount factor at a time. Every
// other query reaches the curve through `discount` (the range check, then
// `discount_impl`), so a curve that must bring itself up to date before it
// answers (a bootstrapped one) replaces `discount` and every query follows.
// Zero rates at time zero and instantaneous forwards are taken over a step of
// 0.0001 years.

#include "interestrate.hpp"
#include "termstructures/termstructure.hpp"
#include "time/period.hpp"

namespace kestrone {

class YieldTermStructure : public TermStructure {
  public:
    // The step that replaces a zero time in zero rates and is the width of
    // the window of an instantaneous forward.
    static constexpr double dt = 0.0001;

    // The curve's own discount factor at `t`; checks no range.
    virtual double discount_impl(double t) const = 0;

    // The curve as its concrete type for callers that recognise it (through
    // `dynamic_cast`), or null for a curve that does not want to be
    // recognised. Borrows the curve.
    virtual const YieldTermStructure* as_any() const { return nullptr; }

    // Overrides keep the default `extrapolate` of false.
    virtual double discount(double t, bool extrapolate = false) const {
        check_range(t, extrapolate);
        return discount_impl(t);
    }
    // Tests the date only as a time: a date before the reference date fails
    // as a negative time.
    double discount_date(Date date, bool extrapolate = false) const {
        return discount(time_from_reference(date), extrapolate);
    }

    // The rate carries the curve's day counter.
    InterestRate zero_rate(double t, Compounding compounding, Frequency frequency, bool extrapolate = false) const;
    // The rate carries `day_counter`, over whose year fraction from the
    // reference date it is implied.
    InterestRate zero_rate_date(Date date, const DayCounter& day_counter, Compounding compounding,
                                Frequency frequency, bool extrapolate = false) const;

    // Equal times give the instantaneous forward. The rate carries the
    // curve's day counter.
    InterestRate forward_rate(double t1, double t2, Compounding compounding, Frequency frequency,
                              bool extrapolate = false) const;
    // Equal dates give the instantaneous forward. The rate carries
    // `day_counter`.
    InterestRate forward_rate_dates(Date d1, Date d2, const DayCounter& day_counter, Compounding compounding,
                                    Frequency frequency, bool extrapolate = false) const;
    // From `date` to `date` plus `period` (plain date arithmetic, no calendar).
    InterestRate forward_rate_period(Date date, Period period, const DayCounter& day_counter,
                                     Compounding compounding, Frequency frequency, bool extrapolate = false) const;

  protected:
    using TermStructure::TermStructure;
};

}  // namespace kestrone
