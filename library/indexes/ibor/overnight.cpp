/*
 * Builds the ESTR, Eonia and SOFR overnight indexes through one shared helper. The helper fixes
 * everything except name, currency and calendar: a one-day tenor, no fixing days, Following
 * without end-of-month, and Actual/360.
 */
#include "indexes/ibor/overnight.hpp"

#include <string>
#include <utility>

#include "time/calendars/target.hpp"
#include "time/calendars/unitedstates.hpp"

namespace kestrone {

namespace {

// No argument is checked, so an empty forwarding handle is accepted here; forecasting fails later
// if the handle is still empty then.
std::shared_ptr<OvernightIndex> overnight(std::string family_name, Currency currency, Calendar calendar,
                                          Handle<YieldTermStructure> forwarding, std::shared_ptr<Settings> settings) {
    // The short constructor makes the fixing, value and maturity calendars one calendar, without
    // custom counting.
    return std::make_shared<OvernightIndex>(std::move(family_name), Period(1, TimeUnit::Days), 0, std::move(currency),
                                            std::move(calendar), BusinessDayConvention::Following, false,
                                            DayCounter::actual360(), std::move(forwarding), std::move(settings));
}

}  // namespace

std::shared_ptr<OvernightIndex> Estr::make(Handle<YieldTermStructure> forwarding, std::shared_ptr<Settings> settings) {
    return overnight("ESTR", Currency::eur(), calendars::target(), std::move(forwarding), std::move(settings));
}

std::shared_ptr<OvernightIndex> Eonia::make(Handle<YieldTermStructure> forwarding, std::shared_ptr<Settings> settings) {
    return overnight("Eonia", Currency::eur(), calendars::target(), std::move(forwarding), std::move(settings));
}

std::shared_ptr<OvernightIndex> Sofr::make(Handle<YieldTermStructure> forwarding, std::shared_ptr<Settings> settings) {
    return overnight("SOFR", Currency::usd(), calendars::united_states(calendars::UnitedStatesMarket::SOFR),
                     std::move(forwarding), std::move(settings));
}

}  // namespace kestrone
