/*
 * Builds the yield curve from discount factors at dated nodes. The constructor hands the base
 * class the dates and a callback that checks the discounts against them, turns the dates into
 * times and sets up the interpolation, capturing the discounts and day counter by reference.
 * `discount_impl` then reads the finished record: it interpolates up to the last node time and
 * extrapolates exponentially beyond it.
 */
#include "termstructures/yields/discountcurve.hpp"

#include <cmath>
#include <utility>

#include "errors.hpp"

namespace kestrone {

namespace {

// The discount checks come before the date checks, so a list wrong in both
// ways reports the discount; the interpolation is built last.
template <class Interpolator>
InterpolatedCurve<Interpolator> discount_curve_record(std::vector<Date> dates, std::vector<double> discounts,
                                                      const DayCounter& day_counter) {
    KS_REQUIRE(dates.size() >= 2, "not enough input dates given");
    KS_REQUIRE(discounts.size() == dates.size(), "dates/data count mismatch");
    // The check uses exact equality, so a first factor of 0.9999999 is rejected.
    KS_REQUIRE(discounts[0] == 1.0,
               "the first discount must be == 1.0 to flag the corresponding date as reference date");
    // Starts at 1 because the first factor is already pinned to 1; zero fails here as well as
    // negatives.
    for (std::size_t i = 1; i < discounts.size(); ++i) KS_REQUIRE(discounts[i] > 0.0, "negative discount");
    // Times are measured from the first date, so the first time is 0.
    std::vector<double> times = InterpolatedCurve<Interpolator>::times_from_dates(dates, dates[0], day_counter);
    InterpolatedCurve<Interpolator> curve(std::move(times), std::move(discounts), Interpolator{}, std::move(dates));
    curve.setup_interpolation();
    return curve;
}

}  // namespace

template <class Interpolator>
InterpolatedDiscountCurve<Interpolator>::InterpolatedDiscountCurve(std::vector<Date> dates,
                                                                   std::vector<double> discounts,
                                                                   DayCounter day_counter,
                                                                   std::optional<Calendar> calendar)
    : InterpolatedYieldCurve<Interpolator>(std::move(dates), day_counter, std::move(calendar),
                                           [&](std::vector<Date> nodes) {
                                               return discount_curve_record<Interpolator>(
                                                   std::move(nodes), std::move(discounts), day_counter);
                                           }) {}

template <class Interpolator>
double InterpolatedDiscountCurve<Interpolator>::discount_impl(double t) const {
    const auto& interpolation = this->curve().interpolation();
    const std::vector<double>& times = this->curve().times();
    KS_STOP_UNLESS(!times.empty(), "the constructor requires nodes");
    const double t_n = times.back();
    // The last node itself, t equal to t_n, still takes the interpolated value.
    if (t <= t_n) return interpolation.value(t);
    // g / d_n is minus the instantaneous forward at the last node, held flat.
    const double d_n = this->curve().data().back();
    // Example: d_n = 0.8 and slope g = -0.04 give a forward of 0.05, so at t = t_n + 2 the factor
    // is 0.8 * exp(-0.1), about 0.7239.
    const double g = interpolation.derivative(t_n);
    return d_n * std::exp((t - t_n) * (g / d_n));
}

// These match the extern declarations in the header; other interpolators have no compiled members.
template class InterpolatedDiscountCurve<LogLinear>;
template class InterpolatedDiscountCurve<Cubic>;

}  // namespace kestrone
