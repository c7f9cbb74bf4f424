/*
 * Derives zero and forward rates from discount factors. Each query turns one or two times or dates
 * into discount factors through `discount`, so any range check or update a curve puts there
 * applies. It then hands the ratio to `InterestRate` to imply a rate over the matching period.
 * Equal times or dates become an instantaneous forward over a window of width `dt`.
 */
#include "termstructures/yieldtermstructure.hpp"

#include <algorithm>

#include "errors.hpp"

namespace kestrone {

InterestRate YieldTermStructure::zero_rate(double t, Compounding compounding, Frequency frequency,
                                           bool extrapolate) const {
    // The day counter is asked for first, before the time is looked at.
    const DayCounter& dc = day_counter();
    // A zero time would give an empty period, so the rate is implied over dt instead.
    if (t == 0.0) t = dt;
    const double d = discount(t, extrapolate);
    return InterestRate::implied_rate(1.0 / d, dc, compounding, frequency, t);
}

InterestRate YieldTermStructure::zero_rate_date(Date date, const DayCounter& day_counter, Compounding compounding,
                                                Frequency frequency, bool extrapolate) const {
    const double t = time_from_reference(date);
    if (t == 0.0) {
        const double d = discount(dt, extrapolate);
        return InterestRate::implied_rate(1.0 / d, day_counter, compounding, frequency, dt);
    }
    // The discount factor is read at the curve's time, the rate implied over
    // the caller's year fraction; the two agree when the day counters do.
    const double d = discount(t, extrapolate);
    return InterestRate::implied_rate_between(1.0 / d, day_counter, compounding, frequency, reference_date(), date);
}

InterestRate YieldTermStructure::forward_rate(double t1, double t2, Compounding compounding, Frequency frequency,
                                              bool extrapolate) const {
    const DayCounter& dc = day_counter();
    double d1 = 0.0;
    double d2 = 0.0;
    double tau = 0.0;
    if (t1 == t2) {
        // The range is checked at t1 with the caller's flag, since the window itself is read with
        // extrapolation on.
        check_range(t1, extrapolate);
        // The window may end past the maximum time: it is read extrapolating.
        const double s1 = std::max(t1 - dt / 2.0, 0.0);
        const double s2 = s1 + dt;
        d1 = discount(s1, true);
        d2 = discount(s2, true);
        tau = s2 - s1;
    } else if (t1 < t2) {
        d1 = discount(t1, extrapolate);
        d2 = discount(t2, extrapolate);
        tau = t2 - t1;
    } else {
        // Reversed times throw.
        KS_FAIL("t1 ({}) >= t2 ({})", t1, t2);
    }
    return InterestRate::implied_rate(d1 / d2, dc, compounding, frequency, tau);
}

InterestRate YieldTermStructure::forward_rate_dates(Date d1, Date d2, const DayCounter& day_counter,
                                                    Compounding compounding, Frequency frequency,
                                                    bool extrapolate) const {
    if (d1 == d2) {
        check_range_date(d1, extrapolate);
        const double t = time_from_reference(d1);
        const double s1 = std::max(t - dt / 2.0, 0.0);
        const double s2 = s1 + dt;
        const double discount1 = discount(s1, true);
        const double discount2 = discount(s2, true);
        // The rate is implied over dt as a time, not over a year fraction of `day_counter` between
        // dates.
        return InterestRate::implied_rate(discount1 / discount2, day_counter, compounding, frequency, dt);
    }
    KS_REQUIRE(d1 < d2, "{} later than {}", d1, d2);
    const double discount1 = discount(time_from_reference(d1), extrapolate);
    const double discount2 = discount(time_from_reference(d2), extrapolate);
    // Both discount factors use the curve's own times; the rate is implied over `day_counter`'s
    // year fraction from d1 to d2.
    return InterestRate::implied_rate_between(discount1 / discount2, day_counter, compounding, frequency, d1, d2);
}

InterestRate YieldTermStructure::forward_rate_period(Date date, Period period, const DayCounter& day_counter,
                                                     Compounding compounding, Frequency frequency,
                                                     bool extrapolate) const {
    // A zero period gives the instantaneous forward at `date`; a negative one fails the order
    // check in forward_rate_dates.
    return forward_rate_dates(date, Date::add_period(date, period), day_counter, compounding, frequency,
                              extrapolate);
}

}  // namespace kestrone
