/*
 * Builds SOFR as an overnight index: family "SOFR", USD, the US SOFR calendar for fixing, value
 * and maturity dates, a one-day tenor, no fixing days, Following, and Actual/360.
 */
#include "indexes/ibor/sofr.hpp"

#include <utility>

#include "time/calendars/unitedstates.hpp"

namespace kestrone {

std::shared_ptr<OvernightIndex> Sofr::make(Handle<YieldTermStructure> forwarding, std::shared_ptr<Settings> settings) {
    return std::make_shared<OvernightIndex>("SOFR", Period(1, TimeUnit::Days), 0, Currency::usd(),
                                            calendars::united_states(calendars::UnitedStatesMarket::SOFR),
                                            BusinessDayConvention::Following, false, DayCounter::actual360(),
                                            std::move(forwarding), std::move(settings));
}

}  // namespace kestrone
