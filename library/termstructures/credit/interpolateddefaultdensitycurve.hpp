#pragma once
// The credit curve given by default densities (unconditional default
// probability per year) at node dates, linear or backward-flat in between.
// The survival probability is one minus the exact integral of the density,
// never below 0; the hazard rate is density over survival, and 0 once the
// survival probability has reached 0. Beyond the last node the last density
// is held.
//
// The first node date is the fixed reference date; the curve observes
// nothing and never changes.

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "math/interpolations/flat.hpp"
#include "math/interpolations/linear.hpp"
#include "termstructures/credit/defaulttermstructure.hpp"
#include "termstructures/interpolatedcurve.hpp"
#include "time/calendar.hpp"
#include "time/daycounter.hpp"

namespace kestrone {

// The survival probability over an interpolation of default densities whose
// first node is at time 0: max(1 - integral of the density from 0 to t, 0),
// the last node's density held beyond it, exactly 1 at t = 0. `t` must be
// >= 0.
template <class Interpolation>
double survival_from_default_densities(const Interpolation& densities, double t) {
    if (t == 0.0) return 1.0;
    const double last = densities.x().back();
    const double integral = t <= last ? densities.primitive(t)
                                      : densities.primitive(last) + (t - last) * densities.value(last);
    return std::max(1.0 - integral, 0.0);
}

// The default density at t >= 0 over such an interpolation: its value, the
// last node's density held beyond it.
template <class Interpolation>
double default_density_from_default_densities(const Interpolation& densities, double t) {
    return densities.value(std::min(t, densities.x().back()));
}

// Density over survival, and 0 once the survival probability is 0. Throws
// "negative time ({}) given" for a negative or non-finite time.
template <class Interpolation>
double hazard_rate_from_default_densities(const Interpolation& densities, double t) {
    if (!(t >= 0.0 && t < HUGE_VAL)) [[unlikely]]
        detail::fail_negative_time(t);
    const double survival = survival_from_default_densities(densities, t);
    if (survival == 0.0) return 0.0;
    return default_density_from_default_densities(densities, t) / survival;
}

template <class Interpolator>
class InterpolatedDefaultDensityCurve final : public DefaultProbabilityTermStructure {
  public:
    // Checks, in this order: "not enough input dates given" (fewer dates
    // than the interpolation needs), "dates/data count mismatch", "default
    // densities must be finite and nonnegative", "null curve date", then the
    // date order of the node times.
    InterpolatedDefaultDensityCurve(std::vector<Date> dates, std::vector<double> densities, DayCounter day_counter,
                                    std::optional<Calendar> calendar = {});

    Date max_date() const override { return curve_.dates().back(); }
    double max_time() const override { return curve_.times().back(); }

    double survival_probability_impl(double t) const override {
        return survival_from_default_densities(curve_.interpolation(), t);
    }
    double default_density_impl(double t) const override {
        return default_density_from_default_densities(curve_.interpolation(), t);
    }
    // Throws "negative time ({}) given" for a negative or non-finite time;
    // no maximum applies.
    double hazard_rate_impl(double t) const override {
        return hazard_rate_from_default_densities(curve_.interpolation(), t);
    }
    const DefaultProbabilityTermStructure* as_any() const override { return this; }

    const std::vector<Date>& dates() const noexcept { return curve_.dates(); }
    const std::vector<double>& times() const noexcept { return curve_.times(); }
    const std::vector<double>& default_densities() const noexcept { return curve_.data(); }
    // (date, density) in node order.
    std::vector<std::pair<Date, double>> nodes() const;
    const InterpolatedCurve<Interpolator>& curve() const noexcept { return curve_; }

  private:
    InterpolatedCurve<Interpolator> curve_;
};

extern template class InterpolatedDefaultDensityCurve<BackwardFlat>;
extern template class InterpolatedDefaultDensityCurve<Linear>;

}  // namespace kestrone
