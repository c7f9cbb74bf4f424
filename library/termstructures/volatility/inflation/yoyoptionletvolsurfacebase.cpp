#include "termstructures/volatility/inflation/yoyoptionletvolsurfacebase.hpp"

#include "errors.hpp"
#include "indexes/inflationindex.hpp"

namespace kestrone {

Date observed_date(Date date, Period lag, Frequency frequency, bool interpolated) {
    const Date lagged = date - lag;
    return interpolated ? lagged : inflation_period(lagged, frequency).first;
}

Date volatility_base_date(const TermStructureBase& base, Period own_lag, Frequency frequency, bool interpolated) {
    return observed_date(base.reference_date(), own_lag, frequency, interpolated);
}

double time_from_base(const TermStructureBase& base, Period own_lag, Frequency frequency, bool interpolated,
                      Date date, Period obs_lag, MissingDayCounterText missing) {
    const Date observed = observed_date(date, obs_lag, frequency, interpolated);
    if (missing == MissingDayCounterText::VolatilitySurface && !base.day_counter_opt())
        KS_FAIL("day counter not provided for this volatility surface");
    // Otherwise the record reports a missing day counter in its own words.
    const DayCounter& day_counter = base.day_counter();
    return day_counter.year_fraction(volatility_base_date(base, own_lag, frequency, interpolated), observed);
}

}  // namespace kestrone
