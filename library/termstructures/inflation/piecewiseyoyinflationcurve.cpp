/*
 * Builds the fitted year-on-year curve, whose node 0 is fixed at the given base rate. `make`
 * checks the helpers before anything is built, constructs the curve under the private tag with
 * accuracy 1e-12, registers it with its helpers, and then checks its seasonality.
 */
#include "termstructures/inflation/piecewiseyoyinflationcurve.hpp"

#include <utility>

namespace kestrone {

PiecewiseYoYInflationCurve::PiecewiseYoYInflationCurve(Private, Date reference_date, Date base_date,
                                                       double base_yoy_rate, Frequency frequency,
                                                       DayCounter day_counter,
                                                       std::vector<std::shared_ptr<helper_type>> helpers,
                                                       std::shared_ptr<const Seasonality> seasonality)
    : PiecewiseInflationCurve(reference_date, base_date, frequency, std::move(day_counter), base_yoy_rate,
                              std::move(helpers), std::move(seasonality), default_accuracy) {}

std::shared_ptr<PiecewiseYoYInflationCurve> PiecewiseYoYInflationCurve::make(
    Date reference_date, Date base_date, double base_yoy_rate, Frequency frequency, DayCounter day_counter,
    std::vector<std::shared_ptr<helper_type>> helpers, std::shared_ptr<const Seasonality> seasonality) {
    check_helpers(helpers);
    auto curve = std::make_shared<PiecewiseYoYInflationCurve>(Private{}, reference_date, base_date, base_yoy_rate,
                                                              frequency, std::move(day_counter), std::move(helpers),
                                                              std::move(seasonality));
    // Registration uses `shared_from_this`, so it can only run once `make_shared` has returned,
    // never in the constructor.
    curve->register_with_helpers();
    // The base date is fixed, so one seasonality check at construction covers every fit.
    curve->check_seasonality();
    return curve;
}

}  // namespace kestrone
