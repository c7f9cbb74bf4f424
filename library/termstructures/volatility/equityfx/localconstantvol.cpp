/*
 * Builds the constant local volatility: the number goes into a new quote of its own, and the
 * maximum time is computed once from the reference date.
 */
#include "termstructures/volatility/equityfx/localconstantvol.hpp"

#include <optional>
#include <utility>

#include "quotes/simplequote.hpp"

namespace kestrone {

LocalConstantVol::LocalConstantVol(Date reference_date, double volatility, DayCounter day_counter)
    : LocalVolTermStructure(
          TermStructureBase::with_reference_date(reference_date, std::nullopt, std::move(day_counter))),
      volatility_(quote_handle_from_value(volatility)),
      max_time_(time_from_reference(Date::max_date())) {}

}  // namespace kestrone
