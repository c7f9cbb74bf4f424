/*
 * Bootstraps credit curves from default-probability helpers. make checks the helpers and links
 * each of them to the curve, and the lazy calculation runs the iterative bootstrap under the
 * curve's Traits and options_. Each primitive obtains its node interpolation through
 * interpolation(), which calculates first when needed, and each node accessor calls calculate()
 * too. The Traits type picks the formula set at compile time: hazard-rate traits use the
 * hazard-rate helpers, and default-density traits use the density ones.
 */
#include "termstructures/credit/piecewisedefaultcurve.hpp"

#include <optional>
#include <type_traits>

#include "errors.hpp"
#include "termstructures/bootstraptraits.hpp"
#include "termstructures/credit/interpolateddefaultdensitycurve.hpp"
#include "termstructures/credit/interpolatedhazardratecurve.hpp"
#include "termstructures/iterativebootstrap.hpp"

namespace kestrone {

namespace {

// This failure path is kept out of line and marked cold, so that upgrade_self stays small.
[[noreturn, gnu::cold]] void fail_curve_dropped() { KS_FAIL("curve dropped before bootstrap"); }

}  // namespace

template <class Traits, class Interpolator>
std::shared_ptr<PiecewiseDefaultProbabilityCurve<Traits, Interpolator>>
PiecewiseDefaultProbabilityCurve<Traits, Interpolator>::make(
    Date reference_date, std::vector<std::shared_ptr<DefaultProbabilityHelper>> helpers, DayCounter day_counter) {
    // All helpers are checked before any curve exists, and the error message names the index of
    // the first null helper.
    KS_REQUIRE(!helpers.empty(), "no bootstrap helpers given");
    for (std::size_t i = 0; i < helpers.size(); ++i)
        KS_REQUIRE(helpers[i] != nullptr, "bootstrap helper {} is null", i);
    // The Private tag limits construction to make, so every curve is owned by a shared_ptr, which
    // the weak self pointer, observer() and upgrade_self all rely on.
    auto curve = std::make_shared<PiecewiseDefaultProbabilityCurve>(Private{}, reference_date, std::move(helpers),
                                                                    std::move(day_counter));
    // A helper given twice is registered twice in its list of curves, and
    // the curve once with its observable.
    const std::weak_ptr<const void> self = curve;
    for (const std::shared_ptr<DefaultProbabilityHelper>& helper : curve->helpers_) {
        // Helpers receive only a weak pointer, so registering does not keep the curve alive.
        helper->register_curve(self);
        helper->observable().register_observer(curve);
    }
    return curve;
}

template <class Traits, class Interpolator>
PiecewiseDefaultProbabilityCurve<Traits, Interpolator>::PiecewiseDefaultProbabilityCurve(
    Private, Date reference_date, std::vector<std::shared_ptr<DefaultProbabilityHelper>> helpers,
    DayCounter day_counter)
    : DefaultProbabilityTermStructure(
          TermStructureBase::with_reference_date(reference_date, std::nullopt, std::move(day_counter))),
      LazyObject(/*always_forward=*/true, /*defers_when_busy=*/true),
      helpers_(std::move(helpers)) {}

template <class Traits, class Interpolator>
std::shared_ptr<Observer> PiecewiseDefaultProbabilityCurve<Traits, Interpolator>::observer() const {
    // The const_pointer_cast hands out an owning, mutable observer from a const method. This
    // relies on shared ownership, which make guarantees.
    return std::const_pointer_cast<PiecewiseDefaultProbabilityCurve>(this->shared_from_this());
}

template <class Traits, class Interpolator>
Date PiecewiseDefaultProbabilityCurve<Traits, Interpolator>::max_date() const {
    try {
        calculate();
    } catch (const KestroneError&) {
        // The failure is reported by the other queries; the grid it may have
        // left still tells the range.
    }
    // When the bootstrap left no grid, the reference date is reported as the largest date.
    return nodes_.max_date() ? *nodes_.max_date() : reference_date();
}

template <class Traits, class Interpolator>
const typename Interpolator::interpolation_type&
PiecewiseDefaultProbabilityCurve<Traits, Interpolator>::interpolation() const {
    // calculate() runs only when the lazy state is stale. If a failed bootstrap left no
    // interpolation, this throws instead of reading an empty one.
    if (!lazy_state().calculated) [[unlikely]]
        calculate();
    if (!nodes_.has_interpolation()) [[unlikely]]
        detail::fail_no_interpolation();
    return nodes_.interpolation();
}

template <class Traits, class Interpolator>
double PiecewiseDefaultProbabilityCurve<Traits, Interpolator>::survival_probability_impl(double t) const {
    // The formula set is fixed at compile time by Traits, so for each instantiation only one
    // branch is compiled.
    if constexpr (std::is_same_v<Traits, HazardRate>)
        return survival_from_hazard_rates(interpolation(), t);
    else
        return survival_from_default_densities(interpolation(), t);
}

template <class Traits, class Interpolator>
double PiecewiseDefaultProbabilityCurve<Traits, Interpolator>::default_density_impl(double t) const {
    if constexpr (std::is_same_v<Traits, HazardRate>) {
        // The interpolation is fetched once and serves both factors, so the density h(t) times
        // S(t) makes just one calculate check.
        const auto& rates = interpolation();
        return hazard_rate_from_hazard_rates(rates, t) * survival_from_hazard_rates(rates, t);
    } else {
        return default_density_from_default_densities(interpolation(), t);
    }
}

template <class Traits, class Interpolator>
double PiecewiseDefaultProbabilityCurve<Traits, Interpolator>::hazard_rate_impl(double t) const {
    if constexpr (std::is_same_v<Traits, HazardRate>)
        return hazard_rate_from_hazard_rates(interpolation(), t);
    else
        return hazard_rate_from_default_densities(interpolation(), t);
}

template <class Traits, class Interpolator>
std::vector<Date> PiecewiseDefaultProbabilityCurve<Traits, Interpolator>::dates() const {
    // Each node accessor recalculates when stale and returns a copy of the current nodes.
    calculate();
    return nodes_.dates();
}

template <class Traits, class Interpolator>
std::vector<double> PiecewiseDefaultProbabilityCurve<Traits, Interpolator>::times() const {
    calculate();
    return nodes_.times();
}

template <class Traits, class Interpolator>
std::vector<double> PiecewiseDefaultProbabilityCurve<Traits, Interpolator>::data() const {
    calculate();
    return nodes_.data();
}

template <class Traits, class Interpolator>
std::vector<std::pair<Date, double>> PiecewiseDefaultProbabilityCurve<Traits, Interpolator>::nodes() const {
    calculate();
    return detail::dated_nodes(nodes_.dates(), nodes_.data());
}

template <class Traits, class Interpolator>
std::shared_ptr<DefaultProbabilityTermStructure>
PiecewiseDefaultProbabilityCurve<Traits, Interpolator>::upgrade_self() const {
    // lock() yields null once no shared_ptr owns the curve; that case throws instead of handing
    // out a null pointer.
    std::shared_ptr<const PiecewiseDefaultProbabilityCurve> self = this->weak_from_this().lock();
    if (!self) fail_curve_dropped();
    return std::const_pointer_cast<PiecewiseDefaultProbabilityCurve>(std::move(self));
}

template <class Traits, class Interpolator>
void PiecewiseDefaultProbabilityCurve<Traits, Interpolator>::perform_calculations() const {
    // This is the step calculate() runs when the lazy state is stale; the bootstrap works on this
    // curve by its Traits and options_.
    IterativeBootstrap::calculate<Traits>(*this, options_);
}

// Hazard rates are built only backward-flat, while default densities get both the backward-flat
// and the linear interpolator.
template class PiecewiseDefaultProbabilityCurve<HazardRate, BackwardFlat>;
template class PiecewiseDefaultProbabilityCurve<DefaultDensity, BackwardFlat>;
template class PiecewiseDefaultProbabilityCurve<DefaultDensity, Linear>;

}  // namespace kestrone
