/*
 * Builds default-density curves. density_record validates the inputs, turns the node dates into
 * times from the first date and sets up the interpolation. The constructor gives the base record
 * that first date as its fixed reference date. Only the backward-flat and linear versions are
 * instantiated.
 */
#include "termstructures/credit/interpolateddefaultdensitycurve.hpp"

#include <cmath>

#include "errors.hpp"

namespace kestrone {

namespace {

template <class Interpolator>
InterpolatedCurve<Interpolator> density_record(std::vector<Date> dates, std::vector<double> densities,
                                               const DayCounter& day_counter) {
    // The emptiness test comes first so that dates[0] below is never read from an empty vector.
    // required_points is the interpolator's own minimum.
    KS_REQUIRE(!dates.empty() && dates.size() >= Interpolator::required_points, "not enough input dates given");
    KS_REQUIRE(densities.size() == dates.size(), "dates/data count mismatch");
    for (const double d : densities)
        KS_REQUIRE(d >= 0.0 && d < HUGE_VAL, "default densities must be finite and nonnegative");
    for (const Date date : dates) KS_REQUIRE(!date.is_null(), "null curve date");
    // Times are measured from dates[0], so the first node sits at time 0, as the survival integral
    // helpers require.
    std::vector<double> times = InterpolatedCurve<Interpolator>::times_from_dates(dates, dates[0], day_counter);
    InterpolatedCurve<Interpolator> curve(std::move(times), std::move(densities), Interpolator{}, std::move(dates));
    curve.setup_interpolation();
    return curve;
}

}  // namespace

template <class Interpolator>
InterpolatedDefaultDensityCurve<Interpolator>::InterpolatedDefaultDensityCurve(std::vector<Date> dates,
                                                                               std::vector<double> densities,
                                                                               DayCounter day_counter,
                                                                               std::optional<Calendar> calendar)
    : DefaultProbabilityTermStructure(TermStructureBase::with_reference_date(
          dates.empty() ? Date() : dates.front(), std::move(calendar), day_counter)),
      curve_(density_record<Interpolator>(std::move(dates), std::move(densities), day_counter)) {}

template <class Interpolator>
std::vector<std::pair<Date, double>> InterpolatedDefaultDensityCurve<Interpolator>::nodes() const {
    return detail::dated_nodes(curve_.dates(), curve_.data());
}

// These two explicit instantiations match the extern declarations in the header.
template class InterpolatedDefaultDensityCurve<BackwardFlat>;
template class InterpolatedDefaultDensityCurve<Linear>;

}  // namespace kestrone
