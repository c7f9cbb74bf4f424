/*
 * Builds the flat Black volatility from a reference date, optional calendar, value and day
 * counter, wrapping the value in a new quote.
 */
#include "termstructures/volatility/equityfx/blackconstantvol.hpp"

#include <utility>

#include "quotes/simplequote.hpp"

namespace kestrone {

// The base is initialized first, so max_time_ can be computed here once, from the reference date,
// as the time of the largest date.
BlackConstantVol::BlackConstantVol(Date reference_date, std::optional<Calendar> calendar, double volatility,
                                   DayCounter day_counter)
    : BlackVolTermStructure(
          TermStructureBase::with_reference_date(reference_date, std::move(calendar), std::move(day_counter))),
      volatility_(quote_handle_from_value(volatility)),
      max_time_(time_from_reference(Date::max_date())) {}

}  // namespace kestrone
