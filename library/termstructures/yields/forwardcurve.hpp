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
#include "termstructures/interpolatedcurve.hpp"
#include "termstructures/yieldtermstructure.hpp"
#include "time/calendar.hpp"

namespace kestrone {

template <class Interpolator>
class InterpolatedForwardCurve final : public YieldTermStructure {
  public:
    // At least one date, strictly increasing, and one continuously
    // compounded forward rate per date.
    InterpolatedForwardCurve(std::vector<Date> dates, std::vector<double> forwards, DayCounter day_counter,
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
    // Instantaneous forward rates, continuously compounded.
    const std::vector<double>& data() const noexcept { return curve_.data(); }
    const InterpolatedCurve<Interpolator>& curve() const noexcept { return curve_; }

  private:
    std::vector<Date> dates_;
    InterpolatedCurve<Interpolator> curve_;
    // The maximum time is the last node time (no explicit maximum date, and a
    // reference date that does not fail).
    bool fixed_max_time_;
};

using ForwardCurve = InterpolatedForwardCurve<BackwardFlat>;

extern template class InterpolatedForwardCurve<BackwardFlat>;

}  // namespace kestrone
