#include "termstructures/inflation/interpolatedyoyinflationcurve.hpp"

#include <optional>
#include <source_location>

namespace kestrone {

InterpolatedYoYInflationCurve::InterpolatedYoYInflationCurve(Date reference_date, std::vector<Date> dates,
                                                             std::vector<double> rates, Frequency frequency,
                                                             DayCounter day_counter,
                                                             std::shared_ptr<const Seasonality> seasonality)
    : YoYInflationTermStructure(TermStructureBase::with_reference_date(reference_date, std::nullopt, day_counter),
                                dates.empty() ? Date() : dates.front(), frequency,
                                rates.empty() ? std::nullopt : std::optional<double>(rates.front()),
                                std::move(seasonality)),
      nodes_(detail::inflation_nodes(reference_date, std::move(dates), std::move(rates), day_counter,
                                     "year-on-year inflation data < -100 %", std::source_location::current())) {
    check_seasonality();
}

}  // namespace kestrone
