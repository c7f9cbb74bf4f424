/*
 * Builds a zero-rate curve from dated nodes and answers discount factors from it. The constructor
 * gives the yield-curve base the dates and a builder. The builder checks the nodes, converts each
 * quoted rate to continuous compounding and sets up the interpolation over year fractions from the
 * first date. `discount_impl` turns the zero rate at `t` into exp(-z t).
 */
#include "termstructures/yields/zerocurve.hpp"

#include <cmath>
#include <utility>

#include "errors.hpp"

namespace kestrone {

namespace {

// The node checks and the conversion to continuous compounding, in the order
// the constructor reports them; the interpolation is built last.
template <class Interpolator>
InterpolatedCurve<Interpolator> zero_curve_record(std::vector<Date> dates, std::vector<double> yields,
                                                  const DayCounter& day_counter, Compounding compounding,
                                                  Frequency frequency) {
    KS_REQUIRE(dates.size() >= 2, "not enough input dates given");
    KS_REQUIRE(yields.size() == dates.size(), "dates/data count mismatch");
    // Times are year fractions from the first date, so times[0] is 0.
    std::vector<double> times = InterpolatedCurve<Interpolator>::times_from_dates(dates, dates[0], day_counter);
    if (compounding != Compounding::Continuous) {
        for (std::size_t i = 0; i < yields.size(); ++i) {
            const InterestRate rate(yields[i], day_counter, compounding, frequency);
            // Node 0 sits at time 0, over which no rate can be implied: its
            // rate is converted over one day instead.
            const double t = i == 0 ? 1.0 / 365.0 : times[i];
            yields[i] = rate.equivalent_rate(Compounding::Continuous, Frequency::NoFrequency, t).rate();
        }
    }
    InterpolatedCurve<Interpolator> curve(std::move(times), std::move(yields), Interpolator{}, std::move(dates));
    curve.setup_interpolation();
    return curve;
}

}  // namespace

// The builder captures the constructor's parameters by reference and moves `yields` out, so it is
// valid only while the base constructor runs and can build only once.
template <class Interpolator>
InterpolatedZeroCurve<Interpolator>::InterpolatedZeroCurve(std::vector<Date> dates, std::vector<double> yields,
                                                           DayCounter day_counter,
                                                           std::optional<Calendar> calendar,
                                                           Compounding compounding, Frequency frequency)
    : InterpolatedYieldCurve<Interpolator>(std::move(dates), day_counter, std::move(calendar),
                                           [&](std::vector<Date> nodes) {
                                               return zero_curve_record<Interpolator>(
                                                   std::move(nodes), std::move(yields), day_counter, compounding,
                                                   frequency);
                                           }) {}

template <class Interpolator>
double InterpolatedZeroCurve<Interpolator>::discount_impl(double t) const {
    // Zero time is answered directly, so the interpolation and the division by t below never see t
    // = 0.
    if (t == 0.0) return 1.0;
    const auto& interpolation = this->curve().interpolation();
    const std::vector<double>& times = this->curve().times();
    KS_STOP_UNLESS(!times.empty(), "construction rejected empty dates");
    const double t_n = times.back();
    double z;
    if (t <= t_n) {
        z = interpolation.value(t);
    } else {
        // The instantaneous forward at the last node, held flat beyond it.
        const double z_n = this->curve().data().back();
        // f is d(z t)/dt = z + t z' at t_n; e.g. t_n = 2, z_n = 0.03 and z'(t_n) = 0.005 give f =
        // 0.04, and t = 4 then gives z = (2 * 0.04 + 0.06) / 4 = 0.035.
        const double f = interpolation.derivative(t_n) * t_n + z_n;
        z = ((t - t_n) * f + z_n * t_n) / t;
    }
    return std::exp(t * (-z));
}

// Explicit instantiations matching the `extern template` declarations in the header.
template class InterpolatedZeroCurve<Linear>;
template class InterpolatedZeroCurve<Cubic>;

}  // namespace kestrone
