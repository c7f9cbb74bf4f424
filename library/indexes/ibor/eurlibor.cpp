/*
 * Builds EUR Libor as a custom-calendar index: fixings fall on days open in both London and
 * TARGET, while value days are counted and maturities rolled on TARGET, with two fixing days and
 * Actual/360.
 */
#include "indexes/ibor/eurlibor.hpp"

#include <utility>

#include "errors.hpp"
#include "indexes/ibor/libor.hpp"
#include "time/calendars/target.hpp"
#include "time/calendars/unitedkingdom.hpp"

namespace kestrone {

std::shared_ptr<IborIndex> EurLibor::make(Period tenor, Handle<YieldTermStructure> forwarding,
                                          std::shared_ptr<Settings> settings) {
    // Shares the Libor sub-day unit check.
    Libor::require_date_unit(tenor);
    const Period normalized = IndexCore::normalized_tenor(tenor);
    KS_REQUIRE(normalized.unit() != TimeUnit::Days,
               "for daily tenors ({}) dedicated DailyTenor constructor must be used", normalized);

    const Calendar target = calendars::target();
    // With custom calendars, a fixing date counted back on TARGET is moved Preceding onto this
    // joint calendar.
    Calendar fixing = Calendar::joint({calendars::united_kingdom(calendars::UnitedKingdomMarket::Exchange), target});
    const IborIndex::Rolling rolling = IborIndex::market_rolling(tenor.unit());
    return IborIndex::with_calendars("EURLibor", tenor, 2, Currency::eur(), std::move(fixing), target, target,
                                     rolling.convention, rolling.end_of_month, DayCounter::actual360(),
                                     std::move(forwarding), std::move(settings));
}

}  // namespace kestrone
