#pragma once
// The yield curve given by discount factors at dated nodes.
//
// The first node date is the fixed reference date and its discount factor is
// exactly 1. Log-linear interpolation gives piecewise-constant forward rates
// between the nodes; past the last node the instantaneous forward of the last
// node is held flat.

#include <optional>
#include <vector>

#include "math/interpolations/cubic.hpp"
#include "math/interpolations/loglinear.hpp"
#include "termstructures/yields/interpolatedyieldcurve.hpp"
#include "time/calendar.hpp"

namespace kestrone {

template <class Interpolator>
class InterpolatedDiscountCurve final : public InterpolatedYieldCurve<Interpolator> {
  public:
    // At least two strictly increasing dates and one discount factor per
    // date: exactly 1 on the first, positive on the others.
    InterpolatedDiscountCurve(std::vector<Date> dates, std::vector<double> discounts, DayCounter day_counter,
                              std::optional<Calendar> calendar = std::nullopt);

    double discount_impl(double t) const override;
    const YieldTermStructure* as_any() const override { return this; }
};

using DiscountCurve = InterpolatedDiscountCurve<LogLinear>;
using CubicDiscountCurve = InterpolatedDiscountCurve<Cubic>;

extern template class InterpolatedDiscountCurve<LogLinear>;
extern template class InterpolatedDiscountCurve<Cubic>;

}  // namespace kestrone
