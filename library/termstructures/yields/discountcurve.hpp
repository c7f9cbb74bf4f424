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
#include "termstructures/interpolatedcurve.hpp"
#include "termstructures/yieldtermstructure.hpp"
#include "time/calendar.hpp"

namespace kestrone {

template <class Interpolator>
class InterpolatedDiscountCurve final : public YieldTermStructure {
  public:
    // At least two strictly increasing dates and one discount factor per
    // date: exactly 1 on the first, positive on the others.
    InterpolatedDiscountCurve(std::vector<Date> dates, std::vector<double> discounts, DayCounter day_counter,
                              std::optional<Calendar> calendar = std::nullopt);

    // The explicit maximum date if set, else the last node date.
    Date max_date() const override;
    // The last node time, the same year fraction the provided form computes.
    double max_time() const override {
        return fixed_max_time_ ? curve_.times().back() : YieldTermStructure::max_time();
    }
    double discount_impl(double t) const override;
    const YieldTermStructure* as_any() const override { return this; }

    const std::vector<Date>& dates() const noexcept { return dates_; }
    const std::vector<double>& times() const noexcept { return curve_.times(); }
    // Discount factors.
    const std::vector<double>& data() const noexcept { return curve_.data(); }
    const InterpolatedCurve<Interpolator>& curve() const noexcept { return curve_; }

  private:
    std::vector<Date> dates_;
    InterpolatedCurve<Interpolator> curve_;
    // The maximum time is the last node time (no explicit maximum date, and a
    // reference date that does not fail).
    bool fixed_max_time_;
};

using DiscountCurve = InterpolatedDiscountCurve<LogLinear>;
using CubicDiscountCurve = InterpolatedDiscountCurve<Cubic>;

extern template class InterpolatedDiscountCurve<LogLinear>;
extern template class InterpolatedDiscountCurve<Cubic>;

}  // namespace kestrone
