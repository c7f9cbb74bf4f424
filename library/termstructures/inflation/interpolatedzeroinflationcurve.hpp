#pragma once
// The zero inflation curve given by nodes: a list of dates and one annually
// compounded zero inflation rate per date, linear in rate against time, and
// continued past the last node along the last segment's slope.
//
// The first node date is the curve's base date, not its reference date:
// node times are year fractions from the separately passed reference date,
// so the first is negative when the base date comes first. Built complete;
// only the seasonality can change afterwards.

#include <memory>
#include <source_location>
#include <string_view>
#include <utility>
#include <vector>

#include "termstructures/inflation/inflationtermstructure.hpp"
#include "termstructures/inflation/seasonality.hpp"
#include "time/daycounter.hpp"

namespace kestrone {

namespace detail {

// The node record of a curve given by inflation rates, checked in this
// order: fewer than two dates ("too few dates: {}"), counts ("indices/dates
// count mismatch: {} vs {}", rates then dates), every rate after the first
// above -100 % and not NaN (`rate_message`), the node times (sorted dates at
// distinct times), then the interpolation's own checks (a non-finite rate).
// The curve's own failures carry the location `where`.
InterpolatedCurve<Linear> inflation_nodes(Date reference_date, std::vector<Date> dates, std::vector<double> rates,
                                          const DayCounter& day_counter, std::string_view rate_message,
                                          std::source_location where);

// (date, rate) in node order.
std::vector<std::pair<Date, double>> inflation_node_pairs(const InterpolatedCurve<Linear>& nodes);

}  // namespace detail

class InterpolatedZeroInflationCurve final : public ZeroInflationTermStructure {
  public:
    // Throws the node checks of `detail::inflation_nodes` ("zero inflation
    // data < -100 %"), then refuses a seasonality inconsistent with the
    // curve.
    InterpolatedZeroInflationCurve(Date reference_date, std::vector<Date> dates, std::vector<double> rates,
                                   Frequency frequency, DayCounter day_counter,
                                   std::shared_ptr<const Seasonality> seasonality = nullptr);

    Date max_date() const override { return nodes_.dates().back(); }
    double max_time() const override { return nodes_.times().back(); }
    double zero_rate_impl(double t) const override { return continued_inflation_rate(nodes_, t); }

    const std::vector<Date>& dates() const noexcept { return nodes_.dates(); }
    const std::vector<double>& times() const noexcept { return nodes_.times(); }
    const std::vector<double>& rates() const noexcept { return nodes_.data(); }
    std::vector<std::pair<Date, double>> nodes() const { return detail::inflation_node_pairs(nodes_); }

  private:
    InterpolatedCurve<Linear> nodes_;
};

}  // namespace kestrone
