#pragma once
// The yield curve given by instantaneous forward rates at dated nodes.
//
// The forward rate is backward-flat: on each interval between two nodes it is
// the later node's rate, so the rate given at the first node (the fixed
// reference date) enters no discount factor once there are two nodes. Past
// the last node its rate is held flat. Discount factors integrate the forward
// through the interpolation's tabulated primitive.

#include <optional>
#include <vector>

#include "math/interpolations/flat.hpp"
#include "termstructures/yields/interpolatedyieldcurve.hpp"
#include "time/calendar.hpp"

namespace kestrone {

template <class Interpolator>
class InterpolatedForwardCurve final : public InterpolatedYieldCurve<Interpolator> {
  public:
    // At least one date, strictly increasing, and one continuously
    // compounded forward rate per date.
    InterpolatedForwardCurve(std::vector<Date> dates, std::vector<double> forwards, DayCounter day_counter,
                             std::optional<Calendar> calendar = std::nullopt);

    double discount_impl(double t) const override;
    const YieldTermStructure* as_any() const override { return this; }
};

using ForwardCurve = InterpolatedForwardCurve<BackwardFlat>;

extern template class InterpolatedForwardCurve<BackwardFlat>;

}  // namespace kestrone
