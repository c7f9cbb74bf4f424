#pragma once
// The yield curve given by continuously compounded zero rates at dated nodes.
//
// Rates quoted in another compounding are converted to continuous compounding
// once, at construction. The first node date is the fixed reference date.
// Past the last node the instantaneous forward of the last node is held flat,
// so the extrapolated branch joins the interpolated one continuously in the
// zero rate and in the forward rate.

#include <optional>
#include <vector>

#include "interestrate.hpp"
#include "math/interpolations/cubic.hpp"
#include "math/interpolations/linear.hpp"
#include "termstructures/yields/interpolatedyieldcurve.hpp"
#include "time/calendar.hpp"

namespace kestrone {

template <class Interpolator>
class InterpolatedZeroCurve final : public InterpolatedYieldCurve<Interpolator> {
  public:
    // At least two strictly increasing dates and one rate per date.
    InterpolatedZeroCurve(std::vector<Date> dates, std::vector<double> yields, DayCounter day_counter,
                          std::optional<Calendar> calendar = std::nullopt,
                          Compounding compounding = Compounding::Continuous,
                          Frequency frequency = Frequency::Annual);

    double discount_impl(double t) const override;
};

using ZeroCurve = InterpolatedZeroCurve<Linear>;
using CubicZeroCurve = InterpolatedZeroCurve<Cubic>;

extern template class InterpolatedZeroCurve<Linear>;
extern template class InterpolatedZeroCurve<Cubic>;

}  // namespace kestrone
