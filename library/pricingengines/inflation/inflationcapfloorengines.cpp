#include "pricingengines/inflation/inflationcapfloorengines.hpp"

#include <any>
#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "errors.hpp"
#include "null.hpp"
#include "termstructures/inflation/inflationtermstructure.hpp"

namespace kestrone {

YoYInflationCapFloorEngine::YoYInflationCapFloorEngine(std::shared_ptr<YoYInflationIndex> index,
                                                       YoYOptionletVolatilityHandle volatility,
                                                       Handle<YieldTermStructure> nominal_curve,
                                                       YoYOptionletDistribution distribution)
    : index_(std::move(index)),
      volatility_(std::move(volatility)),
      nominal_curve_(std::move(nominal_curve)),
      distribution_(distribution) {
    KS_STOP_UNLESS(index_ != nullptr, "a year-on-year cap/floor engine needs an index");
    index_->observable().register_observer(observer());
    volatility_.register_observer(observer());
    nominal_curve_.register_observer(observer());
}

std::shared_ptr<YoYInflationCapFloorEngine> YoYInflationCapFloorEngine::black(
    std::shared_ptr<YoYInflationIndex> index, YoYOptionletVolatilityHandle volatility,
    Handle<YieldTermStructure> nominal_curve) {
    return std::make_shared<YoYInflationCapFloorEngine>(std::move(index), std::move(volatility),
                                                        std::move(nominal_curve), YoYOptionletDistribution::Black);
}

std::shared_ptr<YoYInflationCapFloorEngine> YoYInflationCapFloorEngine::unit_displaced(
    std::shared_ptr<YoYInflationIndex> index, YoYOptionletVolatilityHandle volatility,
    Handle<YieldTermStructure> nominal_curve) {
    return std::make_shared<YoYInflationCapFloorEngine>(std::move(index), std::move(volatility),
                                                        std::move(nominal_curve),
                                                        YoYOptionletDistribution::UnitDisplaced);
}

std::shared_ptr<YoYInflationCapFloorEngine> YoYInflationCapFloorEngine::bachelier(
    std::shared_ptr<YoYInflationIndex> index, YoYOptionletVolatilityHandle volatility,
    Handle<YieldTermStructure> nominal_curve) {
    return std::make_shared<YoYInflationCapFloorEngine>(std::move(index), std::move(volatility),
                                                        std::move(nominal_curve),
                                                        YoYOptionletDistribution::Bachelier);
}

void YoYInflationCapFloorEngine::calculate() {
    static const std::string prices_key = "optionletsPrice";
    static const std::string forwards_key = "optionletsAtmForward";
    static const std::string std_devs_key = "optionletsStdDev";

    const std::shared_ptr<YieldTermStructure> nominal = nominal_curve_.current_link();
    const Date today = nominal->reference_date();
    const std::shared_ptr<YoYOptionletVolatilitySurface> surface = volatility_.current_link();
    const Date base = surface->base_date();
    // An unlinked index fails here, even for a leg whose fixings are all
    // published.
    const std::shared_ptr<YoYInflationTermStructure> curve = index_->curve().current_link();
    const Frequency frequency = index_->frequency();
    const bool plain_curve = curve->frequency() == frequency && curve->seasonality() == nullptr;
    const YoYInflationCapFloorArguments& a = arguments_;
    KS_REQUIRE(a.type.has_value(), "cap/floor type not set");
    const CapFloorType type = *a.type;
    const bool caps = uses_cap_rates(type);
    const bool floors = uses_floor_rates(type);

    const std::size_t n = a.start_dates.size();
    std::vector<double> values(n, 0.0);
    std::vector<double> forwards(n, 0.0);
    std::vector<double> std_devs(n, 0.0);
    const Period no_lag(0, TimeUnit::Days);
    double total = 0.0;
    // The index forecasts every period from the first one it forecasts on
    // (the one due once it is not stored, or any later one): past the
    // earliest period found forecast, no other needs asking.
    std::optional<Date> forecast_from;
    for (std::size_t i = 0; i < n; ++i) {
        const Date payment = a.payment_dates[i];
        if (payment <= today) continue;
        const Date fixing = a.fixing_dates[i];
        const double discount = a.nominals[i] * a.gearings[i] * nominal->discount_date(payment) * a.accrual_times[i];
        // The coupon's own fixing, read as the coupon reads it: the stored
        // rate once published, else the forecast off the index's curve.
        const YoYIndexObservation& observation = a.observations[i];
        double forward;
        bool forecast;
        if (observation.interpolation == CpiInterpolationType::Flat) {
            // `yoy_observation_reads_forecast` under Flat, the index asked
            // only until a forecast period is found: periods only move on
            // with the date, so a lagged date on or after one read from a
            // forecast period lies in a forecast one.
            forecast = forecast_from && observation.lagged >= *forecast_from;
            if (!forecast && index_->needs_forecast(observation.lagged)) {
                forecast = true;
                forecast_from = observation.lagged;
            }
            // A forecast is the index curve's rate of the period, as the
            // index reads it at the period's start. The curve rates any date
            // by its period, so on a curve of the index's periods without
            // seasonality (which may tell the days apart) the lagged date
            // reads the same rate without finding the start first.
            if (forecast)
                forward = plain_curve ? curve->yoy_rate_date(observation.lagged, false)
                                      : curve->yoy_rate_date(inflation_period(observation.lagged, frequency).first,
                                                             false);
            else
                forward = index_->lagged_fixing(observation.date, observation.lag, observation.interpolation);
        } else {
            forward = index_->lagged_fixing(observation.date, observation.lag, observation.interpolation);
            forecast = yoy_observation_reads_forecast(*index_, observation.date, observation.lagged,
                                                      observation.interpolation);
        }
        forwards[i] = forward;
        // A published fixing, or one on or before the surface's base date,
        // has no variance left: the optionlet is its discounted payoff.
        const bool to_fix = forecast && fixing > base;
        const auto optionlet = [&](OptionType option, double strike) {
            // The instrument sets a strike for every optionlet of the parts
            // its kind has; a block without one was not filled by it.
            if (is_null(strike)) [[unlikely]]
                KS_STOP("a {} optionlet without its strike", option == OptionType::Call ? "cap" : "floor");
            std_devs[i] = to_fix ? std::sqrt(surface->total_variance(fixing, strike, no_lag)) : 0.0;
            return yoy_optionlet_price(distribution_, option, strike, forward, std_devs[i], discount);
        };
        const double caplet = caps ? optionlet(OptionType::Call, a.cap_rates[i]) : 0.0;
        const double floorlet = floors ? optionlet(OptionType::Put, a.floor_rates[i]) : 0.0;
        const double value = caps ? caplet - floorlet : floorlet;
        values[i] = value;
        total += value;
    }

    results_.npv = total;
    results_.additional_results.insert_or_assign(prices_key, std::make_shared<const std::any>(std::move(values)));
    results_.additional_results.insert_or_assign(forwards_key, std::make_shared<const std::any>(std::move(forwards)));
    if (type != CapFloorType::Collar)
        results_.additional_results.insert_or_assign(std_devs_key,
                                                     std::make_shared<const std::any>(std::move(std_devs)));
}

}  // namespace kestrone
