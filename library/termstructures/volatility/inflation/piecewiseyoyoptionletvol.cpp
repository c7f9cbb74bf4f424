/*
 * Builds the bootstrapped curve and answers its queries. `make` validates the helpers and seeds
 * the record with the base volatility. It then wires each helper to the curve in two ways: a weak
 * back-reference that the bootstrap prices against, and an observer registration that marks the
 * curve stale. Every query goes through `calculate`, which runs `perform_calculations` and so the
 * iterative bootstrap over `nodes_`; `volatility` then reads the linear interpolation of those
 * nodes. Only `max_date` swallows a failed fit, so it can still report a range.
 */
#include "termstructures/volatility/inflation/piecewiseyoyoptionletvol.hpp"

#include <utility>

#include "errors.hpp"
#include "termstructures/bootstraptraits.hpp"
#include "termstructures/iterativebootstrap.hpp"
#include "termstructures/volatility/inflation/interpolatedyoyoptionletvol.hpp"

namespace kestrone {

std::shared_ptr<PiecewiseYoYOptionletVolatilityCurve> PiecewiseYoYOptionletVolatilityCurve::make(
    std::uint32_t settlement_days, Calendar calendar, BusinessDayConvention business_day_convention,
    DayCounter day_counter, Period observation_lag, Frequency frequency, bool index_is_interpolated,
    double min_strike, double max_strike, double base_volatility, std::vector<std::shared_ptr<helper_type>> helpers,
    std::shared_ptr<Settings> settings) {
    // Checked before anything is built, so a bad list creates no curve and registers nothing.
    KS_REQUIRE(!helpers.empty(), "no bootstrap helpers given");
    for (std::size_t i = 0; i < helpers.size(); ++i)
        KS_REQUIRE(helpers[i] != nullptr, "bootstrap helper {} is null", i);
    YoYOptionletVolatilitySurfaceBase record(observation_lag, frequency, index_is_interpolated,
                                             business_day_convention);
    record.set_base_level(base_volatility);
    auto curve = std::make_shared<PiecewiseYoYOptionletVolatilityCurve>(
        Private{},
        TermStructureBase::moving(settlement_days, std::move(calendar), std::move(day_counter), std::move(settings)),
        record, min_strike, max_strike, std::move(helpers));
    // Type-erased and weak so that the helpers never own the curve, which already owns them; a
    // strong pointer here would keep both alive for good.
    const std::weak_ptr<const void> weak = curve;
    for (const std::shared_ptr<helper_type>& helper : curve->helpers_) {
        helper->register_curve(weak);
        // A helper's notification, such as a quote change, now marks the curve stale.
        helper->observable().register_observer(curve);
    }
    // The record forgets its reference date before it tells the curve.
    curve->base().observable().register_observer(curve);
    return curve;
}

PiecewiseYoYOptionletVolatilityCurve::PiecewiseYoYOptionletVolatilityCurve(
    Private, TermStructureBase base, YoYOptionletVolatilitySurfaceBase record, double min_strike, double max_strike,
    std::vector<std::shared_ptr<helper_type>> helpers)
    : YoYOptionletVolatilitySurface(std::move(base)),
      LazyObject(/*always_forward=*/true, /*defers_when_busy=*/true),
      record_(record),
      min_strike_(min_strike),
      max_strike_(max_strike),
      helpers_(std::move(helpers)) {}

std::shared_ptr<Observer> PiecewiseYoYOptionletVolatilityCurve::observer() const {
    // Valid only for a curve owned by a shared pointer, which `make` guarantees; the cast drops
    // const because registration needs a mutable observer.
    return std::const_pointer_cast<PiecewiseYoYOptionletVolatilityCurve>(shared_from_this());
}

std::shared_ptr<YoYOptionletVolatilitySurface> PiecewiseYoYOptionletVolatilityCurve::upgrade_self() const {
    // Empty once the last owner has gone, which is then reported as an error instead of being
    // dereferenced.
    std::shared_ptr<const PiecewiseYoYOptionletVolatilityCurve> self = weak_from_this().lock();
    if (!self) KS_FAIL("curve dropped before bootstrap");
    return std::const_pointer_cast<PiecewiseYoYOptionletVolatilityCurve>(std::move(self));
}

void PiecewiseYoYOptionletVolatilityCurve::perform_calculations() const {
    IterativeBootstrap::calculate<YoYOptionletVolatilityTraits>(*this, options_);
}

Date PiecewiseYoYOptionletVolatilityCurve::max_date() const {
    try {
        calculate();
    } catch (const KestroneError&) {
        // Reported by the other queries; the layout it may have left still
        // tells the range.
    }
    try {
        // An empty layout, before any fit has laid out nodes, gives the reference date itself.
        if (nodes_.times().empty()) return reference_date();
        return yoy_optionlet_curve_max_date(reference_date(), *calendar(), record_.business_day_convention(),
                                            nodes_.times().back());
    } catch (const KestroneError&) {
        // Reached when reading the reference date or computing the rounded date throws.
        return Date();
    }
}

Date PiecewiseYoYOptionletVolatilityCurve::base_date() const {
    // Inside the fit the curve counts as calculated: no second fit starts.
    calculate();
    return record_.base_date(base());
}

double PiecewiseYoYOptionletVolatilityCurve::volatility(Date exercise_date, double strike, Period obs_lag) const {
    const Date observed = record_.observed_date(exercise_date, obs_lag);
    // Checked before the fit, so an out-of-range query fails without starting a bootstrap.
    record_.check_range(*this, observed, strike, min_strike_, max_strike_);
    const double t = time_from_reference(observed);
    base().note_read(t);
    calculate();
    // Guards the read below when calculate returned without leaving an interpolation behind.
    if (!nodes_.has_interpolation()) [[unlikely]]
        detail::fail_no_interpolation();
    return nodes_.interpolation().value(t);
}

std::vector<Date> PiecewiseYoYOptionletVolatilityCurve::dates() const {
    calculate();
    return nodes_.dates();
}

std::vector<double> PiecewiseYoYOptionletVolatilityCurve::volatilities() const {
    calculate();
    return nodes_.data();
}

}  // namespace kestrone
