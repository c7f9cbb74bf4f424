/*
 * Defines the piecewise curve's members and instantiates each supported combination. `make` checks
 * the helpers, then registers the curve with each one as a curve it belongs to and as an observer
 * of its observable. It does the same for the global bootstrap's additional helpers. Queries call
 * `calculate`, which runs `perform_calculations`, and that hands the curve and its settings to the
 * bootstrap. `max_date` and `max_time` still read the last grid after a failed run. `upgrade_self`
 * gives the bootstrap a shared reference to the curve.
 */
#include "termstructures/yields/piecewiseyieldcurve.hpp"

#include <utility>

#include "errors.hpp"
#include "termstructures/iterativebootstrap.hpp"

namespace kestrone {

namespace {

// The failure path is kept out of line so the success path of `upgrade_self` stays short.
[[noreturn, gnu::cold]] void fail_curve_dropped() { KS_FAIL("curve dropped before bootstrap"); }

}  // namespace

template <class Quantity, class Interpolator, class Bootstrap>
std::shared_ptr<PiecewiseYieldCurve<Quantity, Interpolator, Bootstrap>>
PiecewiseYieldCurve<Quantity, Interpolator, Bootstrap>::make(Date reference_date,
                                                            std::vector<std::shared_ptr<RateHelper>> helpers,
                                                            DayCounter day_counter, settings_type bootstrap) {
    // The interpolation is default-constructed, so any interpolation settings take their defaults.
    return make(reference_date, std::move(helpers), std::move(day_counter), Interpolator{}, std::move(bootstrap));
}

template <class Quantity, class Interpolator, class Bootstrap>
std::shared_ptr<PiecewiseYieldCurve<Quantity, Interpolator, Bootstrap>>
PiecewiseYieldCurve<Quantity, Interpolator, Bootstrap>::make(Date reference_date,
                                                            std::vector<std::shared_ptr<RateHelper>> helpers,
                                                            DayCounter day_counter, Interpolator interpolator,
                                                            settings_type bootstrap) {
    // Both checks run before the curve is built, so a refused list leaves no curve and no
    // registration. A null helper is reported by its position, for example "bootstrap helper 2 is
    // null".
    KS_REQUIRE(!helpers.empty(), "no bootstrap helpers given");
    for (std::size_t i = 0; i < helpers.size(); ++i)
        KS_REQUIRE(helpers[i] != nullptr, "bootstrap helper {} is null", i);
    auto curve = std::make_shared<PiecewiseYieldCurve>(Private{}, reference_date, std::move(helpers),
                                                       std::move(day_counter), std::move(interpolator),
                                                       std::move(bootstrap));
    // A helper given twice is registered twice in its list of curves, and
    // the curve once with its observable.
    const std::weak_ptr<const void> self = curve;
    for (const std::shared_ptr<RateHelper>& helper : curve->helpers_) {
        helper->register_curve(self);
        helper->observable().register_observer(curve);
    }
    // Every additional helper is null-checked before any of them registers; the plain helpers
    // above are already registered by then.
    if (const auto* additional = detail::additional_helpers_of(curve->bootstrap_)) {
        for (std::size_t i = 0; i < additional->size(); ++i)
            KS_REQUIRE((*additional)[i] != nullptr, "additional bootstrap helper {} is null", i);
        // Every additional helper records the curve before any of their observables gets the curve
        // as an observer.
        for (const std::shared_ptr<RateHelper>& helper : *additional) helper->register_curve(self);
        for (const std::shared_ptr<RateHelper>& helper : *additional) helper->observable().register_observer(curve);
    }
    return curve;
}

template <class Quantity, class Interpolator, class Bootstrap>
PiecewiseYieldCurve<Quantity, Interpolator, Bootstrap>::PiecewiseYieldCurve(
    Private, Date reference_date, std::vector<std::shared_ptr<RateHelper>> helpers, DayCounter day_counter,
    Interpolator interpolator, settings_type bootstrap)
    : YieldTermStructure(TermStructureBase::with_reference_date(reference_date, std::nullopt, std::move(day_counter))),
      LazyObject(/*always_forward=*/true, /*defers_when_busy=*/true),
      helpers_(std::move(helpers)),
      bootstrap_(std::move(bootstrap)),
      nodes_(std::move(interpolator)) {}

template <class Quantity, class Interpolator, class Bootstrap>
std::shared_ptr<Observer> PiecewiseYieldCurve<Quantity, Interpolator, Bootstrap>::observer() const {
    // The curve exists only behind the pointer from `make`, so `shared_from_this` has an owner.
    // The cast drops the const that this method carries.
    return std::const_pointer_cast<PiecewiseYieldCurve>(this->shared_from_this());
}

template <class Quantity, class Interpolator, class Bootstrap>
void PiecewiseYieldCurve<Quantity, Interpolator, Bootstrap>::register_with_dependencies(
    const std::shared_ptr<Observer>& observer) const {
    // This repeats the registrations that `make` performs for the curve itself, for another
    // observer.
    for (const std::shared_ptr<RateHelper>& helper : helpers_) helper->observable().register_observer(observer);
    if (const auto* additional = detail::additional_helpers_of(bootstrap_))
        for (const std::shared_ptr<RateHelper>& helper : *additional) helper->observable().register_observer(observer);
}

template <class Quantity, class Interpolator, class Bootstrap>
Date PiecewiseYieldCurve<Quantity, Interpolator, Bootstrap>::max_date() const {
    // Only `KestroneError` is swallowed; any other exception leaves this method.
    try {
        calculate();
    } catch (const KestroneError&) {
        // The failure is reported by the other queries; the grid it may have
        // left still tells the range.
    }
    // Before any grid has been installed, the range ends at the reference date, which is time 0.
    return nodes_.max_date() ? *nodes_.max_date() : reference_date();
}

template <class Quantity, class Interpolator, class Bootstrap>
double PiecewiseYieldCurve<Quantity, Interpolator, Bootstrap>::max_time() const {
    // `max_date` is called only to bootstrap when needed; `grid_max_time` then reads the grid and
    // caches the time for its date.
    static_cast<void>(max_date());
    return grid_max_time();
}

template <class Quantity, class Interpolator, class Bootstrap>
std::vector<double> PiecewiseYieldCurve<Quantity, Interpolator, Bootstrap>::data() const {
    calculate();
    return nodes_.data();
}

template <class Quantity, class Interpolator, class Bootstrap>
std::vector<Date> PiecewiseYieldCurve<Quantity, Interpolator, Bootstrap>::dates() const {
    calculate();
    return nodes_.dates();
}

template <class Quantity, class Interpolator, class Bootstrap>
std::shared_ptr<YieldTermStructure> PiecewiseYieldCurve<Quantity, Interpolator, Bootstrap>::upgrade_self() const {
    // The lock fails once no `shared_ptr` owns the curve, for example while its last owner is
    // destroying it.
    std::shared_ptr<const PiecewiseYieldCurve> self = this->weak_from_this().lock();
    if (!self) fail_curve_dropped();
    return std::const_pointer_cast<PiecewiseYieldCurve>(std::move(self));
}

template <class Quantity, class Interpolator, class Bootstrap>
void PiecewiseYieldCurve<Quantity, Interpolator, Bootstrap>::perform_calculations() const {
    // `template` is needed because `calculate` is a member template of a dependent type.
    Bootstrap::template calculate<Quantity>(*this, bootstrap_);
}

// These match the `extern template` declarations in the header; a new combination needs both lines
// and an alias.
template class PiecewiseYieldCurve<Discount, LogLinear>;
template class PiecewiseYieldCurve<Discount, Linear>;
template class PiecewiseYieldCurve<Discount, Cubic>;
template class PiecewiseYieldCurve<ZeroYield, Linear>;
template class PiecewiseYieldCurve<ZeroYield, Cubic>;
template class PiecewiseYieldCurve<ForwardRate, Linear>;
template class PiecewiseYieldCurve<ForwardRate, BackwardFlat>;
template class PiecewiseYieldCurve<ForwardRate, ConvexMonotone>;
template class PiecewiseYieldCurve<ForwardRate, ConvexMonotone, LocalBootstrap>;
template class PiecewiseYieldCurve<Discount, LogLinear, GlobalBootstrap>;
template class PiecewiseYieldCurve<Discount, Linear, GlobalBootstrap>;

}  // namespace kestrone
