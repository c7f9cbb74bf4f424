#pragma once
// The year-on-year inflation curve given by nodes: one rate per date (the
// inflation over the year ending at the date), with the node layout,
// interpolation and continuation of the zero curve given by nodes
// (interpolatedzeroinflationcurve.hpp). Its first rate is the base rate it
// publishes, whatever its value.

#include <memory>
#include <vector>

#include "termstructures/inflation/interpolatedzeroinflationcurve.hpp"

namespace kestrone {

class InterpolatedYoYInflationCurve final : public InterpolatedInflationCurve<YoYInflationTermStructure> {
  public:
    // The node checks ("year-on-year inflation data < -100 %"), then the
    // seasonality's consistency.
    InterpolatedYoYInflationCurve(Date reference_date, std::vector<Date> dates, std::vector<double> rates,
                                  Frequency frequency, DayCounter day_counter,
                                  std::shared_ptr<const Seasonality> seasonality = nullptr);

    double yoy_rate_impl(double t) const override { return node_rate(t); }
};

}  // namespace kestrone
