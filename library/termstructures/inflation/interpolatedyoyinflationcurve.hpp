#pragma once
// The year-on-year inflation curve given by nodes: one rate per date (the
// inflation over the year ending at the date), with the node layout,
// interpolation and continuation of the zero curve given by nodes
// (interpolatedzeroinflationcurve.hpp). Its first rate is the base rate it
// publishes, whatever its value.

#include <memory>
#include <utility>
#include <vector>

#include "termstructures/inflation/interpolatedzeroinflationcurve.hpp"

namespace kestrone {

class InterpolatedYoYInflationCurve final : public YoYInflationTermStructure {
  public:
    // The node checks of `detail::inflation_nodes` ("year-on-year inflation
    // data < -100 %"), then the seasonality's consistency.
    InterpolatedYoYInflationCurve(Date reference_date, std::vector<Date> dates, std::vector<double> rates,
                                  Frequency frequency, DayCounter day_counter,
                                  std::shared_ptr<const Seasonality> seasonality = nullptr);

    Date max_date() const override { return nodes_.dates().back(); }
    double max_time() const override { return nodes_.times().back(); }
    double yoy_rate_impl(double t) const override { return continued_inflation_rate(nodes_, t); }

    const std::vector<Date>& dates() const noexcept { return nodes_.dates(); }
    const std::vector<double>& times() const noexcept { return nodes_.times(); }
    const std::vector<double>& rates() const noexcept { return nodes_.data(); }
    std::vector<std::pair<Date, double>> nodes() const { return detail::inflation_node_pairs(nodes_); }

  private:
    InterpolatedCurve<Linear> nodes_;
};

}  // namespace kestrone
