/*
 * Builds the year-on-year curve given by nodes through the shared node-curve base. It passes
 * `true` so that the first rate becomes the published base rate, then checks the seasonality
 * against the finished curve.
 */
#include "termstructures/inflation/interpolatedyoyinflationcurve.hpp"

#include <source_location>
#include <utility>

namespace kestrone {

InterpolatedYoYInflationCurve::InterpolatedYoYInflationCurve(Date reference_date, std::vector<Date> dates,
                                                             std::vector<double> rates, Frequency frequency,
                                                             DayCounter day_counter,
                                                             std::shared_ptr<const Seasonality> seasonality)
    : InterpolatedInflationCurve(reference_date, std::move(dates), std::move(rates), frequency,
                                 std::move(day_counter), std::move(seasonality), true,
                                 "year-on-year inflation data < -100 %", std::source_location::current()) {
    // This runs after the base constructor, so the nodes it tests against already exist.
    check_seasonality();
}

}  // namespace kestrone
