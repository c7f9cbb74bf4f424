/*
 * Builds the curve from instantaneous forward rates at dated nodes. The constructor passes the
 * base class a callback that builds the record from dates and forwards. Only the count of the
 * forwards is checked, never their values. `discount_impl` integrates the interpolated forward
 * from the reference date up to t, then carries the last node's rate on beyond the final node.
 */
#include "termstructures/yields/forwardcurve.hpp"

#include <cmath>
#include <utility>

#include "errors.hpp"

namespace kestrone {

namespace {

// One node is enough: the curve then has maximum time 0 and discounts at its
// one rate when extrapolating.
template <class Interpolator>
InterpolatedCurve<Interpolator> forward_curve_record(std::vector<Date> dates, std::vector<double> forwards,
                                                     const DayCounter& day_counter) {
    KS_REQUIRE(!dates.empty(), "not enough input dates given");
    KS_REQUIRE(forwards.size() == dates.size(), "dates/data count mismatch");
    std::vector<double> times = InterpolatedCurve<Interpolator>::times_from_dates(dates, dates[0], day_counter);
    InterpolatedCurve<Interpolator> curve(std::move(times), std::move(forwards), Interpolator{}, std::move(dates));
    curve.setup_interpolation();
    return curve;
}

}  // namespace

template <class Interpolator>
InterpolatedForwardCurve<Interpolator>::InterpolatedForwardCurve(std::vector<Date> dates,
                                                                 std::vector<double> forwards,
                                                                 DayCounter day_counter,
                                                                 std::optional<Calendar> calendar)
    : InterpolatedYieldCurve<Interpolator>(std::move(dates), day_counter, std::move(calendar),
                                           [&](std::vector<Date> nodes) {
                                               return forward_curve_record<Interpolator>(
                                                   std::move(nodes), std::move(forwards), day_counter);
                                           }) {}

template <class Interpolator>
double InterpolatedForwardCurve<Interpolator>::discount_impl(double t) const {
    // Returning early avoids 0/0 in the division by t below.
    if (t == 0.0) return 1.0;
    const auto& interpolation = this->curve().interpolation();
    const std::vector<double>& times = this->curve().times();
    KS_STOP_UNLESS(!times.empty(), "the constructor requires at least one node");
    const double t_n = times.back();
    // The integral of the forward from the reference date to t.
    const double integral = t <= t_n ? interpolation.primitive(t)
                                     : interpolation.primitive(t_n) + (t - t_n) * this->curve().data().back();
    // Through the zero rate, as the other curves form their factors.
    return std::exp((-integral / t) * t);
}

// Only the backward-flat interpolator is compiled, matching the header's extern declaration.
template class InterpolatedForwardCurve<BackwardFlat>;

}  // namespace kestrone
