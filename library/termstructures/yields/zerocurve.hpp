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
#include "termstructures/interpolatedcurve.hpp"
#include "termstructures/yieldtermstructure.hpp"
#include "time/calendar.hpp"

namespace kestrone {

template <class Interpolator>
class InterpolatedZeroCurve final : public YieldTermStructure {
  public:
    // At least two strictly increasing dates and one rate per date.
    InterpolatedZeroCurve(std::vector<Date> dates, std::vector<double> yields, DayCounter day_counter,
                          std::optional<Calendar> calendar = std::nullopt,
                          Compounding compounding = Compounding::Continuous,
                          Frequency frequency = Frequency::Annual);

    // The explicit maximum date if set, else the last node date.
    Date max_date() const override;
    // The last node time, the same year fraction the provided form computes.
    double max_time() const override {
        return fixed_max_time_ ? curve_.times().back() : YieldTermStructure::max_time();
    }
    double discount_impl(double t) const override;

    const std::vector<Date>& dates() const noexcept { return dates_; }
    const std::vector<double>& times() const noexcept { return curve_.times(); }
    // Continuously compounded zero rates.
    const std::vector<double>& data() const noexcept { return curve_.data(); }
    const InterpolatedCurve<Interpolator>& curve() const noexcept { return curve_; }

  private:
    std::vector<Date> dates_;
    InterpolatedCurve<Interpolator> curve_;
    // The maximum time is the last node time (no explicit maximum date, and a
    // reference date that does not fail).
    bool fixed_max_time_;
};

using ZeroCurve = InterpolatedZeroCurve<Linear>;
using CubicZeroCurve = InterpolatedZeroCurve<Cubic>;

extern template class InterpolatedZeroCurve<Linear>;
extern template class InterpolatedZeroCurve<Cubic>;

}  // namespace kestrone
