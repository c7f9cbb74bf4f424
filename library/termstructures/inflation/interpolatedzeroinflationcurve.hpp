#pragma once
// The inflation curves given by nodes: a list of dates and one inflation
// rate per date, linear in rate against time, and continued past the last
// node along the last segment's slope. The zero curve holds annually
// compounded zero inflation rates; its year-on-year twin
// (interpolatedyoyinflationcurve.hpp) is the same curve over year-on-year
// rates, whose first rate it publishes as its base rate.
//
// The first node date is the curve's base date, not its reference date:
// node times are year fractions from the separately passed reference date,
// so the first is negative when the base date comes first. Built complete;
// only the seasonality can change afterwards.

#include <memory>
#include <optional>
#include <source_location>
#include <string_view>
#include <utility>
#include <vector>

#include "termstructures/inflation/inflationtermstructure.hpp"
#include "termstructures/inflation/seasonality.hpp"
#include "time/daycounter.hpp"

namespace kestrone {

// What the two curves given by nodes share, over their interface
// (`ZeroInflationTermStructure` or `YoYInflationTermStructure`).
template <class Interface>
class InterpolatedInflationCurve : public Interface {
  public:
    Date max_date() const final { return nodes_.dates().back(); }
    double max_time() const final { return nodes_.times().back(); }

    const std::vector<Date>& dates() const noexcept { return nodes_.dates(); }
    const std::vector<double>& times() const noexcept { return nodes_.times(); }
    const std::vector<double>& rates() const noexcept { return nodes_.data(); }
    // (date, rate) in node order.
    std::vector<std::pair<Date, double>> nodes() const;

  protected:
    // Checks, in this order: fewer than two dates ("too few dates: {}"),
    // counts ("indices/dates count mismatch: {} vs {}", rates then dates),
    // every rate after the first above -100 % and not NaN (`rate_message`),
    // the node times (sorted dates at distinct times), then the
    // interpolation's own checks (a non-finite rate). The curve's own
    // failures carry the location `where`. The seasonality is tested by the
    // finished curve.
    InterpolatedInflationCurve(Date reference_date, std::vector<Date> dates, std::vector<double> rates,
                               Frequency frequency, DayCounter day_counter,
                               std::shared_ptr<const Seasonality> seasonality, bool publishes_base_rate,
                               std::string_view rate_message, std::source_location where);

    double node_rate(double t) const { return continued_inflation_rate(nodes_, t); }

  private:
    InterpolatedCurve<Linear> nodes_;
};

extern template class InterpolatedInflationCurve<ZeroInflationTermStructure>;
extern template class InterpolatedInflationCurve<YoYInflationTermStructure>;

class InterpolatedZeroInflationCurve final : public InterpolatedInflationCurve<ZeroInflationTermStructure> {
  public:
    // The node checks ("zero inflation data < -100 %"), then refuses a
    // seasonality inconsistent with the curve.
    InterpolatedZeroInflationCurve(Date reference_date, std::vector<Date> dates, std::vector<double> rates,
                                   Frequency frequency, DayCounter day_counter,
                                   std::shared_ptr<const Seasonality> seasonality = nullptr);

    double zero_rate_impl(double t) const override { return node_rate(t); }
};

}  // namespace kestrone
