/*
 * Shifts dates by the index's fixing days on its fixing calendar, and answers a fixing either from
 * the curve forecast or from a fixing stored in the settings, chosen by comparing the fixing date
 * with the evaluation date.
 */
#include "indexes/interestrateindex.hpp"

#include <optional>

#include "errors.hpp"

namespace kestrone {

Date InterestRateIndex::fixing_date(Date value_date) const {
    return fixing_calendar().advance(value_date, -fixing_days(), TimeUnit::Days, BusinessDayConvention::Following,
                                     false);
}

Date InterestRateIndex::value_date(Date fixing_date) const {
    KS_REQUIRE(fixing_calendar().is_business_day(fixing_date), "{} is not a valid fixing date",
               fixing_date.diagnostic());
    return fixing_calendar().advance(fixing_date, fixing_days(), TimeUnit::Days, BusinessDayConvention::Following,
                                     false);
}

double InterestRateIndex::fixing(Date fixing_date, bool forecast_todays_fixing) const {
    const IndexCore& c = core();
    KS_REQUIRE(c.fixing_calendar().is_business_day(fixing_date), "Fixing date {} is not valid",
               fixing_date.diagnostic());
    const Settings& settings = *c.settings();
    const std::optional<Date> today = settings.evaluation_date();
    KS_REQUIRE(today.has_value(), "no evaluation date set: an index fixing needs a reference date");

    // Future dates are always forecast; today is forecast up front only when asked, so otherwise a
    // stored fixing for today wins.
    if (fixing_date > *today || (fixing_date == *today && forecast_todays_fixing))
        return forecast_fixing(fixing_date);
    const std::optional<double> stored = settings.fixing(c.fixings_key(), fixing_date);
    if (stored) return *stored;
    // Reached only without a stored fixing: a past date always fails here, and today fails only
    // when the settings treat today's fixings as historic.
    KS_REQUIRE(fixing_date == *today && !settings.todays_fixings_historic(), "Missing {} fixing for {}", c.name(),
               fixing_date.diagnostic());
    return forecast_fixing(fixing_date);
}

}  // namespace kestrone
