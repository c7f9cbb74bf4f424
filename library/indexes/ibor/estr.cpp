/*
 * Builds the euro short-term rate as an overnight index: family "ESTR", EUR, one-day tenor, no
 * fixing days, TARGET, Following without end-of-month, Actual/360, with no argument checked.
 */
#include "indexes/ibor/estr.hpp"

#include <utility>

#include "time/calendars/target.hpp"

namespace kestrone {

std::shared_ptr<OvernightIndex> Estr::make(Handle<YieldTermStructure> forwarding, std::shared_ptr<Settings> settings) {
    return std::make_shared<OvernightIndex>("ESTR", Period(1, TimeUnit::Days), 0, Currency::eur(), calendars::target(),
                                            BusinessDayConvention::Following, false, DayCounter::actual360(),
                                            std::move(forwarding), std::move(settings));
}

}  // namespace kestrone
