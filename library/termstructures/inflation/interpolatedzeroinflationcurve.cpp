#include "termstructures/inflation/interpolatedzeroinflationcurve.hpp"

#include <cmath>
#include <optional>

#include "errors.hpp"

namespace kestrone {

namespace detail {

InterpolatedCurve<Linear> inflation_nodes(Date reference_date, std::vector<Date> dates, std::vector<double> rates,
                                          const DayCounter& day_counter, std::string_view rate_message,
                                          std::source_location where) {
    if (dates.size() < 2) kestrone::fail_at(where, "too few dates: {}", dates.size());
    if (rates.size() != dates.size())
        kestrone::fail_at(where, "indices/dates count mismatch: {} vs {}", rates.size(), dates.size());
    // The base node is exempt: its rate is the one observed up to the base
    // date, not a forecast.
    for (std::size_t i = 1; i < rates.size(); ++i)
        if (!(rates[i] > -1.0)) kestrone::fail_at(where, "{}", rate_message);
    std::vector<double> times = InterpolatedCurve<Linear>::times_from_dates(dates, reference_date, day_counter);
    InterpolatedCurve<Linear> nodes(std::move(times), std::move(rates), Linear{}, std::move(dates));
    nodes.setup_interpolation();
    return nodes;
}

std::vector<std::pair<Date, double>> inflation_node_pairs(const InterpolatedCurve<Linear>& nodes) {
    std::vector<std::pair<Date, double>> pairs;
    pairs.reserve(nodes.dates().size());
    for (std::size_t i = 0; i < nodes.dates().size(); ++i) pairs.emplace_back(nodes.dates()[i], nodes.data()[i]);
    return pairs;
}

}  // namespace detail

InterpolatedZeroInflationCurve::InterpolatedZeroInflationCurve(Date reference_date, std::vector<Date> dates,
                                                               std::vector<double> rates, Frequency frequency,
                                                               DayCounter day_counter,
                                                               std::shared_ptr<const Seasonality> seasonality)
    : ZeroInflationTermStructure(TermStructureBase::with_reference_date(reference_date, std::nullopt, day_counter),
                                 dates.empty() ? Date() : dates.front(), frequency, std::nullopt,
                                 std::move(seasonality)),
      nodes_(detail::inflation_nodes(reference_date, std::move(dates), std::move(rates), day_counter,
                                     "zero inflation data < -100 %", std::source_location::current())) {
    check_seasonality();
}

}  // namespace kestrone
