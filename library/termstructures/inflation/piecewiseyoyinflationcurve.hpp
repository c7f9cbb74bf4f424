#pragma once
// The year-on-year inflation curve fitted to quoted year-on-year inflation
// swaps: node 0 on the given base date at the given base rate, never solved,
// one node per helper pillar after it. See piecewisezeroinflationcurve.hpp
// for the fit, its laziness and its failures.

#include <memory>
#include <vector>

#include "termstructures/inflation/piecewisezeroinflationcurve.hpp"

namespace kestrone {

class PiecewiseYoYInflationCurve final
    : public PiecewiseInflationCurve<YoYInflationTermStructure, YoYInflationTraits> {
    struct Private {};

  public:
    using helper_type = BootstrapHelper<YoYInflationTermStructure>;

    // The solver's accuracy.
    static constexpr double default_accuracy = 1e-12;

    // Refuses an empty helper list ("no bootstrap helpers given") and a
    // seasonality inconsistent with the curve.
    static std::shared_ptr<PiecewiseYoYInflationCurve> make(Date reference_date, Date base_date, double base_yoy_rate,
                                                            Frequency frequency, DayCounter day_counter,
                                                            std::vector<std::shared_ptr<helper_type>> helpers,
                                                            std::shared_ptr<const Seasonality> seasonality = nullptr);

    // For `make` only.
    PiecewiseYoYInflationCurve(Private, Date reference_date, Date base_date, double base_yoy_rate,
                               Frequency frequency, DayCounter day_counter,
                               std::vector<std::shared_ptr<helper_type>> helpers,
                               std::shared_ptr<const Seasonality> seasonality);

    double yoy_rate_impl(double t) const override { return node_rate(t); }
};

}  // namespace kestrone
