/*
 * Builds the non-EUR Libor families through one checked factory. It rejects sub-day and day tenors
 * and the EUR currency. It then fixes on, and counts value dates on, the London exchange calendar,
 * and adjusts value dates and rolls maturities on London joined with the currency's centre. The
 * GBP, JPY and USD makers supply only the family name, settlement days, currency, centre and day
 * counter.
 */
#include "indexes/ibor/libor.hpp"

#include <utility>

#include "errors.hpp"
#include "time/calendars/japan.hpp"
#include "time/calendars/unitedkingdom.hpp"
#include "time/calendars/unitedstates.hpp"

namespace kestrone {

void Libor::require_date_unit(Period tenor) { KS_REQUIRE(is_date_unit(tenor.unit()), "invalid time units"); }

std::shared_ptr<IborIndex> Libor::make(std::string family_name, Period tenor, std::int32_t settlement_days,
                                       Currency currency, Calendar financial_centre, DayCounter day_counter,
                                       Handle<YieldTermStructure> forwarding, std::shared_ptr<Settings> settings) {
    require_date_unit(tenor);
    const Period normalized = IndexCore::normalized_tenor(tenor);
    KS_REQUIRE(normalized.unit() != TimeUnit::Days,
               "for daily tenors ({}) dedicated DailyTenor constructor must be used", normalized);
    // Currencies are compared by name. A EUR request must go through EurLibor, which counts value
    // days on TARGET rather than London.
    KS_REQUIRE(currency.name() != Currency::eur().name(), "for EUR Libor dedicated EurLibor constructor must be used");

    const Calendar london = calendars::united_kingdom(calendars::UnitedKingdomMarket::Exchange);
    Calendar joint = Calendar::joint({london, std::move(financial_centre)});
    const IborIndex::Rolling rolling = IborIndex::market_rolling(tenor.unit());
    // With custom_calendars false, value dates are counted on London (the fixing calendar) and the
    // joint calendar only adjusts them, so the London value calendar passed here is carried but
    // not read for counting.
    return std::make_shared<IborIndex>(std::move(family_name), tenor, settlement_days, std::move(currency), london,
                                       london, std::move(joint), false, rolling.convention, rolling.end_of_month,
                                       std::move(day_counter), std::move(forwarding), std::move(settings));
}

std::shared_ptr<IborIndex> GbpLibor::make(Period tenor, Handle<YieldTermStructure> forwarding,
                                          std::shared_ptr<Settings> settings) {
    // London is both the fixing calendar and the centre here, so the joint calendar combines
    // London with itself.
    return Libor::make("GBPLibor", tenor, 0, Currency::gbp(),
                       calendars::united_kingdom(calendars::UnitedKingdomMarket::Exchange),
                       DayCounter::actual365_fixed(), std::move(forwarding), std::move(settings));
}

std::shared_ptr<IborIndex> JpyLibor::make(Period tenor, Handle<YieldTermStructure> forwarding,
                                          std::shared_ptr<Settings> settings) {
    return Libor::make("JPYLibor", tenor, 2, Currency::jpy(), calendars::japan(), DayCounter::actual360(),
                       std::move(forwarding), std::move(settings));
}

std::shared_ptr<IborIndex> UsdLibor::make(Period tenor, Handle<YieldTermStructure> forwarding,
                                          std::shared_ptr<Settings> settings) {
    return Libor::make("USDLibor", tenor, 2, Currency::usd(),
                       calendars::united_states(calendars::UnitedStatesMarket::LiborImpact), DayCounter::actual360(),
                       std::move(forwarding), std::move(settings));
}

}  // namespace kestrone
