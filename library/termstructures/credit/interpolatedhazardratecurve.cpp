/*
 * Builds the backward-flat hazard-rate curve. hazard_rate_record validates the rates, converts the
 * node dates to times from the first date and sets up the interpolation. The constructor takes
 * that first date as the fixed reference date.
 */
#include "termstructures/credit/interpolatedhazardratecurve.hpp"

#include <optional>

#include "errors.hpp"

namespace kestrone {

namespace {

InterpolatedCurve<BackwardFlat> hazard_rate_record(std::vector<Date> dates, std::vector<double> hazard_rates,
                                                   const DayCounter& day_counter) {
    // One date is enough here, whereas the density curve also demands the interpolator's minimum
    // count.
    KS_REQUIRE(!dates.empty(), "not enough input dates given");
    KS_REQUIRE(hazard_rates.size() == dates.size(), "dates/data count mismatch");
    // Only the sign is checked, so an infinite rate passes and a NaN fails because the comparison
    // is false.
    for (const double h : hazard_rates) KS_REQUIRE(h >= 0.0, "negative hazard rate");
    // Measuring from dates[0] puts the first node at time 0, which survival_from_hazard_rates
    // assumes.
    std::vector<double> times = InterpolatedCurve<BackwardFlat>::times_from_dates(dates, dates[0], day_counter);
    InterpolatedCurve<BackwardFlat> curve(std::move(times), std::move(hazard_rates), BackwardFlat{},
                                          std::move(dates));
    curve.setup_interpolation();
    return curve;
}

}  // namespace

InterpolatedHazardRateCurve::InterpolatedHazardRateCurve(std::vector<Date> dates, std::vector<double> hazard_rates,
                                                         DayCounter day_counter)
    : DefaultProbabilityTermStructure(TermStructureBase::with_reference_date(
          dates.empty() ? Date() : dates.front(), std::nullopt, day_counter)),
      curve_(hazard_rate_record(std::move(dates), std::move(hazard_rates), day_counter)) {}

std::vector<std::pair<Date, double>> InterpolatedHazardRateCurve::nodes() const {
    return detail::dated_nodes(curve_.dates(), curve_.data());
}

}  // namespace kestrone
