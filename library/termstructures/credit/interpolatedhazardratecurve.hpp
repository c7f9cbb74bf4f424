#pragma once
// The credit curve given by hazard rates at node dates, backward-flat in
// between: on (t[i-1], t[i]] the hazard rate is h[i], so the hazard rate is a
// right-continuous step function and the survival probability is exp of
// minus its exact integral. With two or more nodes the first node's rate is
// the rate reported at time 0 only and enters no survival probability.
// Beyond the last node the last rate is held.
//
// The first node date is the fixed reference date; the curve observes
// nothing and never changes.

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "math/interpolations/flat.hpp"
#include "termstructures/credit/defaulttermstructure.hpp"
#include "termstructures/interpolatedcurve.hpp"
#include "time/daycounter.hpp"

namespace kestrone {

// The survival probability over an interpolation of hazard rates whose
// first node is at time 0: exp(-integral of the rate from 0 to t), the last
// node's rate held beyond it, exactly 1 at t = 0. `t` must be >= 0.
template <class Interpolation>
double survival_from_hazard_rates(const Interpolation& hazard_rates, double t) {
    if (t == 0.0) return 1.0;
    const double last = hazard_rates.x().back();
    if (t <= last) return std::exp(-hazard_rates.primitive(t));
    return std::exp(-(hazard_rates.primitive(last) + (t - last) * hazard_rates.value(last)));
}

// The hazard rate at t >= 0 over such an interpolation: its value, the last
// node's rate held beyond it.
template <class Interpolation>
double hazard_rate_from_hazard_rates(const Interpolation& hazard_rates, double t) {
    return hazard_rates.value(std::min(t, hazard_rates.x().back()));
}

class InterpolatedHazardRateCurve final : public DefaultProbabilityTermStructure {
  public:
    // Checks, in this order: "not enough input dates given" (no dates),
    // "dates/data count mismatch", "negative hazard rate" (a rate not >= 0,
    // NaN included), then the date order of the node times.
    InterpolatedHazardRateCurve(std::vector<Date> dates, std::vector<double> hazard_rates, DayCounter day_counter);

    Date max_date() const override { return curve_.dates().back(); }
    double max_time() const override { return curve_.times().back(); }

    double survival_probability_impl(double t) const override {
        return survival_from_hazard_rates(curve_.interpolation(), t);
    }
    double default_density_impl(double t) const override {
        return hazard_rate_impl(t) * survival_probability_impl(t);
    }
    double hazard_rate_impl(double t) const override {
        return hazard_rate_from_hazard_rates(curve_.interpolation(), t);
    }
    const DefaultProbabilityTermStructure* as_any() const override { return this; }

    const std::vector<Date>& dates() const noexcept { return curve_.dates(); }
    const std::vector<double>& times() const noexcept { return curve_.times(); }
    const std::vector<double>& hazard_rates() const noexcept { return curve_.data(); }
    // (date, hazard rate) in node order.
    std::vector<std::pair<Date, double>> nodes() const;
    const InterpolatedCurve<BackwardFlat>& curve() const noexcept { return curve_; }

  private:
    InterpolatedCurve<BackwardFlat> curve_;
};

}  // namespace kestrone
