/*
 * Holds the cold failure helpers behind the inline strike and volatility checks, and the
 * conversion from an option tenor to an option date.
 */
#include "termstructures/volatility/volatilitytermstructure.hpp"

#include "errors.hpp"

namespace kestrone {

namespace detail {

void fail_strike_not_finite(double strike) { KS_FAIL("strike ({}) must be finite", strike); }

void fail_strike_outside_domain(double strike, double min_strike, double max_strike) {
    KS_FAIL("strike ({}) is outside the curve domain [{},{}]", strike, min_strike, max_strike);
}

void fail_volatility_not_finite(double volatility) { KS_FAIL("volatility ({}) must be finite", volatility); }

}  // namespace detail

Date VolatilityTermStructure::option_date_from_tenor(Period option_tenor) const {
    const std::optional<Calendar>& cal = calendar();
    // The calendar is checked first, so reference_date() is never called on a structure that has
    // no calendar.
    KS_REQUIRE(cal.has_value(), "no calendar provided for this volatility term structure");
    // The final false turns end of month off.
    return cal->advance(reference_date(), option_tenor, business_day_convention(), false);
}

}  // namespace kestrone
