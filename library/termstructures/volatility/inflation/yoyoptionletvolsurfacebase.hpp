#pragma once
// The date rules every year-on-year optionlet volatility structure shares:
// which date a query observes and how far it lies from the structure's base
// date. They are free functions over the structure's term-structure record
// and its own observation lag, index frequency and interpolation flag, so
// the constant volatility and the interpolated and bootstrapped curves all
// use them.
//
// A query for exercise date D with lag L observes D moved back by L, snapped
// to the start of its inflation period unless the index interpolates. The
// base date is the reference date treated the same way with the structure's
// own lag. Times for the variance are measured from that base date.

#include "termstructures/termstructure.hpp"
#include "time/date.hpp"
#include "time/period.hpp"

namespace kestrone {

// Which text reports a structure without a day counter: the constant
// volatility reports it through its term-structure record ("no day counter
// provided for this term structure"), the interpolated and bootstrapped
// curves as a volatility surface ("day counter not provided for this
// volatility surface").
enum class MissingDayCounterText : bool { TermStructure, VolatilitySurface };

// `date` moved back by `lag`, then the start of its inflation period under
// `frequency` unless `interpolated` ("frequency not handled: {}" otherwise).
Date observed_date(Date date, Period lag, Frequency frequency, bool interpolated);

// The reference date of `base` observed with the structure's own lag; the
// reference date's failure (no evaluation date for a moving structure) is
// reported.
Date volatility_base_date(const TermStructureBase& base, Period own_lag, Frequency frequency, bool interpolated);

// The day counter's year fraction from the base date to the date observed
// for `date` with `obs_lag`. Failures in this order: the observed date's
// period, the missing day counter (text chosen by `missing`), the reference
// date. No range test: a date observed before the base gives a negative time.
double time_from_base(const TermStructureBase& base, Period own_lag, Frequency frequency, bool interpolated,
                      Date date, Period obs_lag, MissingDayCounterText missing);

}  // namespace kestrone
