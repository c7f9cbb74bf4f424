/*
 * Validates and builds the linear node record behind both curves given by nodes, and instantiates
 * their shared base for the zero and year-on-year interfaces. The constructor first hands the
 * interface the first date as base date and, when asked, the first rate as base rate.
 * `inflation_nodes` then checks counts and rates, turns dates into times from the reference date
 * and sets up the interpolation. Each concrete curve checks its seasonality in its own constructor
 * afterwards.
 */
#include "termstructures/inflation/interpolatedzeroinflationcurve.hpp"

#include <cstddef>

#include "errors.hpp"

namespace kestrone {

namespace {

InterpolatedCurve<Linear> inflation_nodes(Date reference_date, std::vector<Date> dates, std::vector<double> rates,
                                          const DayCounter& day_counter, std::string_view rate_message,
                                          std::source_location where) {
    // Both count failures are raised at `where`, so they point at the concrete curve's constructor
    // rather than at this helper.
    if (dates.size() < 2) fail_at(where, "too few dates: {}", dates.size());
    if (rates.size() != dates.size())
        fail_at(where, "indices/dates count mismatch: {} vs {}", rates.size(), dates.size());
    // The base node is exempt: its rate is the one observed up to the base
    // date, not a forecast.
    for (std::size_t i = 1; i < rates.size(); ++i)
        if (!(rates[i] > -1.0)) fail_at(where, "{}", rate_message);
    // Times are measured from the reference date, not the first date. A base date before the
    // reference date therefore gives a negative first time.
    std::vector<double> times = InterpolatedCurve<Linear>::times_from_dates(dates, reference_date, day_counter);
    InterpolatedCurve<Linear> nodes(std::move(times), std::move(rates), Linear{}, std::move(dates));
    // The interpolation is set up here once; nothing later rebuilds it, since only the seasonality
    // can change.
    nodes.setup_interpolation();
    return nodes;
}

}  // namespace

// The base class is built before `nodes_`, so the `empty()` guards keep `front()` off empty
// vectors. `inflation_nodes` then rejects that input with "too few dates".
template <class Interface>
InterpolatedInflationCurve<Interface>::InterpolatedInflationCurve(
    Date reference_date, std::vector<Date> dates, std::vector<double> rates, Frequency frequency,
    DayCounter day_counter, std::shared_ptr<const Seasonality> seasonality, bool publishes_base_rate,
    std::string_view rate_message, std::source_location where)
    : Interface(TermStructureBase::with_reference_date(reference_date, std::nullopt, day_counter),
                dates.empty() ? Date() : dates.front(), frequency,
                publishes_base_rate && !rates.empty() ? std::optional<double>(rates.front()) : std::nullopt,
                std::move(seasonality)),
      nodes_(inflation_nodes(reference_date, std::move(dates), std::move(rates), day_counter, rate_message, where)) {
}

template <class Interface>
std::vector<std::pair<Date, double>> InterpolatedInflationCurve<Interface>::nodes() const {
    std::vector<std::pair<Date, double>> pairs;
    pairs.reserve(nodes_.dates().size());
    // Dates and rates share an index, since the construction checks forced equal counts.
    for (std::size_t i = 0; i < nodes_.dates().size(); ++i) pairs.emplace_back(nodes_.dates()[i], nodes_.data()[i]);
    return pairs;
}

// These explicit instantiations match the `extern` declarations in the header, so the template
// bodies are compiled only here.
template class InterpolatedInflationCurve<ZeroInflationTermStructure>;
template class InterpolatedInflationCurve<YoYInflationTermStructure>;

InterpolatedZeroInflationCurve::InterpolatedZeroInflationCurve(Date reference_date, std::vector<Date> dates,
                                                               std::vector<double> rates, Frequency frequency,
                                                               DayCounter day_counter,
                                                               std::shared_ptr<const Seasonality> seasonality)
    : InterpolatedInflationCurve(reference_date, std::move(dates), std::move(rates), frequency,
                                 std::move(day_counter), std::move(seasonality), false,
                                 "zero inflation data < -100 %", std::source_location::current()) {
    check_seasonality();
}

}  // namespace kestrone
